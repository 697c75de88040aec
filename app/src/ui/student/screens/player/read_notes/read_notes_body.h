#pragma once

#include "core/models/lookups/lesson_media.h"

#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QStackedLayout;

namespace ovk::student {

class ExternalNoteCard;
class MediaRenderer;

// The notes area of the read-along pane: a dark panel with a spinner while
// the notes load, "No notes attached" without a note, a PDF note in the
// renderer (loaded at once, under the "Notes available" panel until the notes
// are opened), any other note on an ExternalNoteCard.
class ReadNotesBody final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ReadNotesBody)

 public:
  ReadNotesBody(QString profileId, std::function<void()> onToggleNotes, QWidget* parent = nullptr);

  void set(const std::optional<LessonNote>& note, bool notesOpen, bool loadingNotes);

  // What is shown: "loading", "none", "pdf" (with "pdf-covered" while
  // closed) or "external".
  QString shown() const;
  MediaRenderer* renderer() const { return _renderer; }
  ExternalNoteCard* externalCard() const { return _card; }
  QPushButton* overlayToggle() const { return _overlayToggle; }

  // The note as the renderer's notes medium.
  static LessonMedia mediumOf(const LessonNote& note);

 private:
  QString _profileId;
  QStackedLayout* _pages;
  QWidget* _loading;
  QWidget* _none;
  QWidget* _pdf;
  QWidget* _overlay;
  QPushButton* _overlayToggle;
  MediaRenderer* _renderer;
  QWidget* _externalPage;
  ExternalNoteCard* _card = nullptr;
};

}  // namespace ovk::student
