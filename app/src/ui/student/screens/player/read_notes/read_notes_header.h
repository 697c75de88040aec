#pragma once

#include <QFrame>

#include <chrono>
#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QSlider;
class QToolButton;

namespace ovk {
class ElidedLabel;
}  // namespace ovk

namespace ovk::student {

class BookmarkButton;

// The navy bar of the read-along pane: back, the lesson's name, the speed,
// play or pause, mute, the position slider (in milliseconds) with the time,
// the notes toggle, "Download lesson" and the bookmark. While the narration
// cannot play, its controls are off and the reason stands in place of the
// time.
class ReadNotesHeader final : public QFrame {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ReadNotesHeader)

 public:
  using Duration = std::chrono::milliseconds;

  struct Actions {
    std::function<void()> onBack, onTogglePlay, onCycleSpeed, onToggleMute, onToggleNotes, onDownload,
        onToggleBookmark;
    std::function<void(Duration)> onSeek;
  };
  struct State {
    QString title;
    bool playing = false;
    bool muted = false;
    double speed = 1.0;
    Duration position{0};
    Duration duration{0};
    std::optional<QString> audioError;  // shown in place of the time
    bool audioUnavailable = false;
    bool notesToggle = false;  // the toggle has an action
    bool notesOpen = false;
    bool hasNotes = false;
    bool download = false;  // the download has an action
    bool bookmarked = false;
    bool bookmarkBusy = false;
  };

  explicit ReadNotesHeader(Actions actions, QWidget* parent = nullptr);
  void set(const State& state);

  QToolButton* speedButton() const { return _speed; }
  QToolButton* playButton() const { return _play; }
  QToolButton* muteButton() const { return _mute; }
  QSlider* slider() const { return _slider; }
  ElidedLabel* timeLabel() const { return _time; }
  QToolButton* notesToggle() const { return _notes; }
  QToolButton* downloadButton() const { return _download; }
  BookmarkButton* bookmark() const { return _bookmark; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void addPlaybackControls(QHBoxLayout* row);
  // The narration's reason keeps its whole width while the name and the
  // slider can give way, then takes what the row leaves.
  void fitError();

  Actions _actions;
  ElidedLabel* _title;
  QToolButton* _speed;
  QToolButton* _play;
  QToolButton* _mute;
  QSlider* _slider;
  ElidedLabel* _time;
  QToolButton* _notes;
  QToolButton* _download;
  BookmarkButton* _bookmark;
  int _errorWidth = 0;  // the reason's whole width, 0 while the time shows
};

}  // namespace ovk::student
