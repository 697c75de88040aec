#pragma once

#include "core/student/flows/route_args.h"
#include "ui/student/screens/player/read_notes/read_notes_pane.h"
#include "ui/student/student_context.h"

#include <QWidget>

class QStackedLayout;

namespace ovk::student {

class LessonPlayerFlow;
class PlayerHeader;
class PlayerPane;
class PlayerSidebar;

// The lesson player: the header over the sidebar and the pane of the active
// lesson's kind (the standard pane, or the read-along pane for a narration).
// Its LessonPlayerFlow holds the state; the widgets are re-synced from it
// once per event-loop turn after it changes. Closing the screen re-sends the
// active lesson's last position.
class LessonPlayerScreen final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(LessonPlayerScreen)

 public:
  LessonPlayerScreen(StudentContext context, LessonPlayerArgs args, AudioPlayerFactory makePlayer,
                     QWidget* parent = nullptr);
  ~LessonPlayerScreen() override;

  LessonPlayerFlow* flow() const { return _flow; }
  PlayerHeader* header() const { return _header; }
  PlayerSidebar* sidebar() const { return _sidebar; }
  PlayerPane* pane() const { return _pane; }
  // The read-along pane while the active lesson is a read-along one.
  ReadNotesPane* readNotesPane() const { return _readNotes; }

 private:
  void scheduleSync();
  void sync();
  void openBrowser(const TopicLessonsArgs& args);
  PaneState paneState() const;

  StudentContext _context;
  AudioPlayerFactory _makePlayer;
  LessonPlayerFlow* _flow;
  PlayerHeader* _header;
  PlayerSidebar* _sidebar;
  QStackedLayout* _panes;
  PlayerPane* _pane;
  ReadNotesPane* _readNotes = nullptr;
  bool _syncScheduled = false;
};

}  // namespace ovk::student
