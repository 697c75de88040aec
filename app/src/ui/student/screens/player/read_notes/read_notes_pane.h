#pragma once

#include "core/student/flows/read_notes_flow.h"
#include "ui/student/screens/player/components/player_pane.h"
#include "ui/student/shared/components/downloads/download_job_dialog.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QStackedLayout;

namespace ovk {
class AudioPlayer;
}  // namespace ovk

namespace ovk::student {

class BottomNav;
class ReadNotesBody;
class ReadNotesHeader;

// Makes the native player of a read-along pane (tests hand in a fake).
using AudioPlayerFactory = std::function<AudioPlayer*()>;

// The player's pane for a lesson with a narration: the read-along header,
// the notes body (a spinner while the topic's lessons load) and the bottom
// navigation, over a ReadNotesFlow that plays the narration and reports it.
// The same pane serves consecutive read-along lessons.
class ReadNotesPane final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ReadNotesPane)

 public:
  ReadNotesPane(QString profileId, const AudioPlayerFactory& makePlayer, std::function<void()> onBack,
                std::function<void()> onToggleBookmark, ReadNotesFlow::Report onProgress,
                QWidget* parent = nullptr);

  void set(const PaneState& state);

  ReadNotesFlow* flow() const { return _flow; }
  ReadNotesHeader* header() const { return _header; }
  ReadNotesBody* body() const { return _body; }
  BottomNav* bottomNav() const { return _nav; }
  LessonDownloadDialog* downloadDialog() const { return _dialog; }

 private:
  void sync();

  QString _profileId;
  ReadNotesFlow* _flow;
  PaneState _state;
  ReadNotesHeader* _header;
  QStackedLayout* _middle;
  QWidget* _loader;
  ReadNotesBody* _body;
  BottomNav* _nav;
  QPointer<LessonDownloadDialog> _dialog;
};

}  // namespace ovk::student
