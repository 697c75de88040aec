#pragma once

#include "core/platform/audio/audio_player.h"
#include "core/student/flows/legacy_file_lookup.h"
#include "core/student/flows/medium_page.h"
#include "ui/platform/webview/web_surface.h"
#include "ui/student/legacy/legacy_context.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QShortcut;
class QSlider;
class QStackedLayout;
class QToolButton;

namespace ovk {

class FullScreenProvider;
class LegacyAudioControls;
class VideoView;
struct FileModel;

namespace student {
class MediumView;
}

namespace student::legacy {

using AudioPlayerMaker = std::function<AudioPlayer*()>;

// The ground of the legacy media widgets: looks the file up once when made
// and shows nothing meanwhile, then the model's title in the accent red on a
// failure or whatever `show` builds for the location.
class FileLookupWidget : public QWidget {
  Q_OBJECT

 public:
  QLabel* errorLabel() const { return _error; }
  const std::optional<FileLocation>& location() const { return _location; }

 Q_SIGNALS:
  void lookedUp();

 protected:
  FileLookupWidget(std::shared_ptr<FileModel> file, QWidget* parent);
  virtual void show(const FileLocation& location) = 0;
  void showError(const QString& text);
  QStackedLayout* stack() const { return _stack; }
  const std::shared_ptr<FileModel>& file() const { return _file; }

 private:
  static QCoro::Task<void> lookUp(QPointer<FileLookupWidget> self, std::shared_ptr<FileModel> file);

  std::shared_ptr<FileModel> _file;
  QStackedLayout* _stack;
  QLabel* _error = nullptr;
  std::optional<FileLocation> _location;
};

// A video, or any file that is no PDF, in the media engine's video view. The
// source opens once, when the lookup ends; the view's full screen is the
// legacy screens' full screen, both ways.
class VideoPlayer final : public FileLookupWidget {
  Q_OBJECT

 public:
  VideoPlayer(LegacyContext context, std::shared_ptr<FileModel> file, QWidget* parent = nullptr);
  VideoView* view() const { return _view; }

 protected:
  void show(const FileLocation& location) override;

 private:
  void syncFullScreen();

  LegacyContext _context;
  VideoView* _view = nullptr;
};

// A PDF in the PDF.js viewer with the floating full-screen button.
class PDFViewer final : public FileLookupWidget {
  Q_OBJECT

 public:
  // The document's own scroll bar runs down the right edge; the full-screen
  // button keeps its margin of 8 from the bar, not over it.
  static constexpr int kScrollBarWidth = 15;

  PDFViewer(LegacyContext context, std::shared_ptr<FileModel> file, QWidget* parent = nullptr);
  QPushButton* fullScreenButton() const { return _button; }
  WebSurface* surface() const;

 protected:
  void show(const FileLocation& location) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  static QCoro::Task<void> load(QPointer<PDFViewer> self, QCoro::Task<ResultError<MediumPage>> preparing);
  void syncButton();
  void toggleFullScreen();

  LegacyContext _context;
  QPushButton* _button;
  QPointer<MediumView> _view;
};

// The legacy audio widget's buttons, slider and times over a player it does
// not own.
class PlayerWidget final : public QWidget {
  Q_OBJECT

 public:
  PlayerWidget(AudioPlayer* player, QColor color, QWidget* parent = nullptr);
  LegacyAudioControls* controls() const { return _controls; }
  QToolButton* button(const QString& key) const;
  QSlider* slider() const { return _slider; }
  QLabel* leftTime() const { return _left; }
  QLabel* rightTime() const { return _right; }

 private:
  void sync();

  LegacyAudioControls* _controls;
  QToolButton* _play;
  QToolButton* _pause;
  QToolButton* _stop;
  QSlider* _slider;
  QLabel* _left;
  QLabel* _right;
};

// The narration player: its own player, kept loaded after the end and never
// started by itself; no source (and no error shown) when the lookup fails.
class AudioMPlayer final : public QWidget {
  Q_OBJECT

 public:
  AudioMPlayer(std::shared_ptr<FileModel> file, const AudioPlayerMaker& makePlayer, QColor color,
               QWidget* parent = nullptr);
  ~AudioMPlayer() override;
  AudioPlayer* player() const { return _player; }
  PlayerWidget* playerWidget() const { return _widget; }

 Q_SIGNALS:
  void sourceSet();

 private:
  static QCoro::Task<void> lookUp(QPointer<AudioMPlayer> self, std::shared_ptr<FileModel> file);

  AudioPlayer* _player;
  PlayerWidget* _widget;
};

// PDF or video by the file's mime type; runs `onShown` each time it builds.
class FileWidget final : public QWidget {
  Q_OBJECT

 public:
  FileWidget(LegacyContext context, std::shared_ptr<FileModel> file, std::function<void()> onShown,
             QWidget* parent = nullptr);
  static bool isPdf(const std::shared_ptr<FileModel>& file);
  QWidget* viewer() const { return _viewer; }

 private:
  QWidget* _viewer;
};

// Keeps the window of the legacy pages with the full-screen flag: in full
// screen while the flag is set, back to the state it had before when the
// flag clears. Escape clears the flag. When the host goes away with the flag
// still set (the session ended, the app left the legacy pages), the flag is
// cleared and the window restored, so full screen never outlives the pages
// that lead out of it.
class FullScreenWindow final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(FullScreenWindow)

 public:
  FullScreenWindow(FullScreenProvider* flag, QWidget* host);
  ~FullScreenWindow() override;

 private:
  void sync();
  void restore();

  QPointer<FullScreenProvider> _flag;
  QPointer<QWidget> _host;
  QShortcut* _escape;
  QPointer<QWidget> _window;  // the window put in full screen, while it is
  Qt::WindowStates _before;
};

// The centred red error text of the legacy viewers.
QLabel* viewerErrorLabel(const QString& text, QWidget* parent = nullptr);

}  // namespace student::legacy
}  // namespace ovk
