#pragma once

#include "core/services/lesson_tracking_service.h"
#include "ui/shared/components/style/elided_label.h"
#include "ui/student/legacy/legacy_context.h"
#include "ui/student/legacy/media/media_widgets.h"

#include <QColor>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <memory>

namespace ovk {

class AppBarWidget;
struct FileModel;
namespace persisted {
struct Lesson;
}

namespace student::legacy {

// Navy text at a size on at most three lines, the last cut with an ellipsis
// when the text does not fit; the whole text is its tooltip.
class LabelWidget final : public ElidedLabel {
  Q_OBJECT
 public:
  LabelWidget(const QString& text, int fontSize, QWidget* parent = nullptr);
};

// Bold 20 on one line, cut with an ellipsis.
class ScreenTitleWidget final : public ElidedLabel {
  Q_OBJECT
 public:
  ScreenTitleWidget(const QString& text, QColor color, QWidget* parent = nullptr);
};

// The round red-to-black button with the white arrow.
class IconButtonWidget final : public QWidget {
  Q_OBJECT
 public:
  IconButtonWidget(std::function<void()> onTap, bool mirrored, QWidget* parent = nullptr);
  QToolButton* button() const { return _button; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QToolButton* _button;
};

// The lesson before or after the shown one, opened with the round button.
class NeighbourButtonsWidget final : public QWidget {
  Q_OBJECT
 public:
  enum class Side { Previous, Next };
  NeighbourButtonsWidget(LegacyContext context, std::shared_ptr<persisted::Lesson> lesson, Side side,
                         QWidget* parent = nullptr);
  IconButtonWidget* iconButton() const { return _icon; }
  std::shared_ptr<persisted::Lesson> lesson() const { return _lesson; }

 private:
  std::shared_ptr<persisted::Lesson> _lesson;
  IconButtonWidget* _icon;
};

// Previous at the left and Next at the right, each only when the lesson
// holder has that neighbour.
class FileViewerFooterWidget final : public QWidget {
  Q_OBJECT
 public:
  FileViewerFooterWidget(LegacyContext context, int height, QWidget* parent = nullptr);
  NeighbourButtonsWidget* previous() const { return _previous; }
  NeighbourButtonsWidget* next() const { return _next; }

 private:
  void sync();

  LegacyContext _context;
  QPointer<NeighbourButtonsWidget> _previous;
  QPointer<NeighbourButtonsWidget> _next;
};

// Bookmarks the lesson on this machine; disabled for a lesson without id.
class LessonBookmarkButton final : public QToolButton {
  Q_OBJECT
 public:
  LessonBookmarkButton(std::shared_ptr<persisted::Lesson> lesson, QColor color, QWidget* parent = nullptr);

 Q_SIGNALS:
  void bookmarked();

 private:
  static QCoro::Task<void> bookmark(QPointer<LessonBookmarkButton> self, qint64 lessonId,
                                    LessonTrackingService tracking);
  std::shared_ptr<persisted::Lesson> _lesson;
  LessonTrackingService _tracking;
};

// One file through the media widgets, reporting the viewing to the topic's
// progress when the lesson current at its making is a topic lesson.
class LessonFileViewerWidget final : public QWidget {
  Q_OBJECT
 public:
  LessonFileViewerWidget(LegacyContext context, std::shared_ptr<FileModel> file, QWidget* parent = nullptr);
  std::shared_ptr<persisted::Lesson> rememberedLesson() const { return _lesson; }
  FileWidget* fileWidget() const { return _fileWidget; }
  int progressCalls() const { return _progressCalls; }

 private:
  void onShown();

  LegacyContext _context;
  std::shared_ptr<persisted::Lesson> _lesson;
  FileWidget* _fileWidget = nullptr;
  int _progressCalls = 0;
};

// A topic's notes, quiz or syllabus under the app bar with its title.
class NotesViewWidget final : public QWidget {
  Q_OBJECT
 public:
  NotesViewWidget(LegacyContext context, const QString& title, std::shared_ptr<FileModel> file,
                  QWidget* parent = nullptr);
  QWidget* body() const { return _body; }

 private:
  QWidget* _body;
};

// The narration bar: title, the narration player between two dividers (when
// shown), the download, pause, bookmark and "Toggle Notes" buttons.
class AudioPlayerBar final : public QFrame {
  Q_OBJECT
 public:
  AudioPlayerBar(LegacyContext context, std::shared_ptr<FileModel> file,
                 std::shared_ptr<persisted::Lesson> lesson, bool showPlayer,
                 std::function<void()> onToggleNotes, const AudioPlayerMaker& makePlayer,
                 QWidget* parent = nullptr);
  AudioMPlayer* player() const { return _player; }
  QToolButton* toggleNotes() const { return _toggle; }

 private:
  AudioMPlayer* _player = nullptr;
  QToolButton* _toggle;
};

// The nested lesson shell: the current lesson's title, the routed page and
// the footer.
class LessonViewScreen final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kFooterHeight = 120;

  LessonViewScreen(LegacyContext context, QWidget* outlet, QWidget* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void sync();

  LegacyContext _context;
  QWidget* _ground;
  ScreenTitleWidget* _title = nullptr;
  QWidget* _outlet;
  FileViewerFooterWidget* _footer;
};

// The lesson page: records the lesson as opened, shows its title row or
// narration bar, its viewer and the footer (only the viewer in full screen).
class LessonShowScreen final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kFooterHeight = 150;

  LessonShowScreen(LegacyContext context, std::shared_ptr<persisted::Lesson> lesson,
                   AudioPlayerMaker makePlayer, QWidget* parent = nullptr);
  const std::shared_ptr<persisted::Lesson>& lesson() const { return _lesson; }
  LessonFileViewerWidget* viewer() const { return _viewer; }
  QWidget* titleRow() const { return _titleRow; }
  AudioPlayerBar* audioBar() const { return _audioBar; }
  FileViewerFooterWidget* footer() const { return _footer; }
  bool showsAudioNotes() const { return _showAudioNotes; }

 Q_SIGNALS:
  void started();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static QCoro::Task<void> start(QPointer<LessonShowScreen> self);
  void build();
  void place();

  LegacyContext _context;
  std::shared_ptr<persisted::Lesson> _lesson;
  AudioPlayerMaker _makePlayer;
  bool _showAudioNotes = true;
  bool _viewerShowsNotes = false;
  bool _builtFullScreen = false;
  AppBarWidget* _bar;
  QWidget* _ground;
  QPointer<QWidget> _titleRow;
  QPointer<AudioPlayerBar> _audioBar;
  QPointer<LessonFileViewerWidget> _viewer;
  QPointer<FileViewerFooterWidget> _footer;
};

}  // namespace student::legacy
}  // namespace ovk
