#pragma once

#include <QTimer>
#include <QWidget>

struct mpv_handle;
struct mpv_render_context;
class QLabel;
class QOpenGLWidget;
class QSlider;
class QToolButton;

namespace ovk {

// A video played by the media engine and drawn through its render interface
// into this widget (scaled by the device pixel ratio), with the desktop
// controls over its bottom edge: play or pause, volume, the position, a
// flexible space and full screen. The controls hide 3 s after the pointer
// stops. Only http(s) addresses and existing local files are opened. The
// picture is drawn by an OpenGL child made only for the `Screen` output.
class VideoView : public QWidget {
  Q_OBJECT

 public:
  // `Null` uses the engine's null video and audio outputs and draws nothing
  // (tests); a platform without OpenGL gets it in place of `Screen`.
  enum class Output { Screen, Null };
  static constexpr int kHideAfterMs = 3000;

  // Made with the output set here (`Screen` unless a test chose otherwise).
  static void setDefaultOutput(Output output);
  explicit VideoView(QWidget* parent = nullptr);
  ~VideoView() override;

  // Starts playing `location` (a local path when `local`); false, with
  // `errorOccurred`, for anything else or when the engine cannot start.
  bool open(const QString& location, bool local);
  // Resumes; at the end of the file it starts over.
  void play();
  void pause();
  bool isPlaying() const { return _playing; }
  bool isAtEnd() const { return _atEnd; }
  double position() const { return _position; }
  double duration() const { return _duration; }
  Output output() const { return _output; }
  // How many times a source was loaded (resizes and full screen never do).
  int loads() const { return _loads; }
  QWidget* controls() const { return _controls; }
  QToolButton* playButton() const { return _play; }
  QToolButton* fullScreenButton() const { return _fullScreen; }
  bool isViewFullScreen() const { return _viewFullScreen; }
  // The view's full-screen mode, which its button flips: the mark on the
  // button follows it, and a change is said with `fullScreenChanged`. The
  // window is the owner's to put in full screen, as only it knows what else
  // leaves full screen (a key, another viewer).
  void setViewFullScreen(bool on);

 Q_SIGNALS:
  void errorOccurred(const QString& message);
  void playingChanged(bool playing);
  void positionChanged(double seconds);
  void fullScreenChanged(bool on);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class VideoSurface;
  void initializeSurface(QOpenGLWidget* surface);
  void paintSurface(QOpenGLWidget* surface);
  bool ensureHandle();
  void loadPending();
  void drainEvents();
  void fail(const QString& message);
  void showControls();
  void placeControls();
  void syncControls();
  void releaseRenderContext();

  Output _output;
  mpv_handle* _mpv = nullptr;
  mpv_render_context* _render = nullptr;
  QOpenGLWidget* _surface = nullptr;
  QMetaObject::Connection _contextGone;
  QString _pending;  // opened before the render context was there
  bool _playing = false;
  bool _atEnd = false;
  double _position = 0;
  double _duration = 0;
  int _loads = 0;
  bool _viewFullScreen = false;
  QWidget* _controls = nullptr;
  QToolButton* _play = nullptr;
  QSlider* _volume = nullptr;
  QLabel* _time = nullptr;
  QSlider* _seek = nullptr;
  QToolButton* _fullScreen = nullptr;
  QTimer _hide;
};

}  // namespace ovk
