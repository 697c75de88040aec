#pragma once

#include "core/models/lookups/lesson_media.h"

#include <QFrame>

class QLabel;
class QPushButton;

namespace ovk {
class IconLabel;
class SpinningRing;
}  // namespace ovk

namespace ovk::student {

class ExternalNoteFlow;

// A note that cannot be previewed: an icon by its type, its name, a line on
// opening it elsewhere, the last failure in maroon and "Open note" (shown as
// "Opening…" and disabled while it opens).
class ExternalNoteCard final : public QFrame {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ExternalNoteCard)

 public:
  ExternalNoteCard(LessonNote note, QString profileId, QWidget* parent = nullptr);

  const LessonNote& note() const;
  IconLabel* icon() const { return _icon; }
  QLabel* error() const { return _error; }
  QPushButton* openButton() const { return _open; }
  ExternalNoteFlow* flow() const { return _flow; }

 private:
  void sync();

  ExternalNoteFlow* _flow;
  IconLabel* _icon;
  QLabel* _error;
  QPushButton* _open;
  SpinningRing* _ring;
};

}  // namespace ovk::student
