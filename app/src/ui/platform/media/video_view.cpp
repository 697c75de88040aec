/*
 * Plays video in a widget: a libmpv handle runs playback and an OpenGL child has libmpv's render
 * context paint the frames. `open` stores the source in `_pending`, and `loadPending` sends it
 * once a render context exists, or at once with the null output. Commands go out asynchronously;
 * their effects come back as property events, which `drainEvents` reads into the view's state
 * before refreshing the controls. Engine callbacks arrive on other threads, so they merely queue
 * work. The render context depends on both the handle and the OpenGL context and must be freed
 * before either goes.
 */
#include "ui/platform/media/video_view.h"

#include "ui/platform/media/mpv_engine.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPainter>
#include <QSlider>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <cmath>

namespace ovk {

namespace {

// Read when a view is constructed; a later change leaves existing views as they are, since
// `_output` is set in the constructor alone.
VideoView::Output gDefaultOutput = VideoView::Output::Screen;

// The render interface, beside the client calls of `MpvEngine::client()`.
struct RenderApi {
  decltype(mpv_render_context_create)* create = nullptr;
  decltype(mpv_render_context_render)* render = nullptr;
  decltype(mpv_render_context_free)* free = nullptr;
  decltype(mpv_render_context_set_update_callback)* setUpdate = nullptr;
};

// The early return stands before the static so that a call made too soon does not store null
// pointers for the whole run. Once the engine is loaded the lookup happens a single time, and a
// library lacking one of the functions gives null, which `ensureHandle` turns into an error.
const RenderApi* renderApi() {
  if (!MpvEngine::initialized()) return nullptr;
  static const RenderApi loaded = [] {
    RenderApi a;
    a.create = MpvEngine::function<decltype(mpv_render_context_create)>("mpv_render_context_create");
    a.render = MpvEngine::function<decltype(mpv_render_context_render)>("mpv_render_context_render");
    a.free = MpvEngine::function<decltype(mpv_render_context_free)>("mpv_render_context_free");
    a.setUpdate = MpvEngine::function<decltype(mpv_render_context_set_update_callback)>(
        "mpv_render_context_set_update_callback");
    return a;
  }();
  return loaded.create && loaded.render && loaded.free && loaded.setUpdate ? &loaded : nullptr;
}

const MpvClient* api() { return MpvEngine::client(); }

// Looks the name up in the context current on the calling thread, which is why the render context
// is created inside `initializeGL`, where Qt has made the surface's context current.
void* procAddress(void*, const char* name) {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

QString clock(double seconds) {
  const qint64 s = std::max<qint64>(0, static_cast<qint64>(seconds));
  return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QToolButton* controlButton(const QString& text, const QString& name) {
  auto* b = new QToolButton;
  b->setObjectName(name);
  b->setText(text);
  b->setAutoRaise(true);
  b->setCursor(Qt::PointingHandCursor);
  b->setStyleSheet(
      QStringLiteral("QToolButton { color: white; font-size: 18px; border: none; padding: 2px 6px; }"));
  return b;
}

// Drawn rather than a font glyph: the platform layer has no icon font. Four
// corner marks whose bends point out to enter full screen and in to leave it.
QIcon fullScreenIcon(bool on) {
  QPixmap pixmap(22, 22);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(QPen(Qt::white, 2));
  constexpr int kLow = 3, kHigh = 19, kArm = 6;
  for (const int x : {kLow, kHigh}) {
    for (const int y : {kLow, kHigh}) {
      const QPoint corner(x, y);
      const int inX = x == kLow ? kArm : -kArm;  // towards the middle
      const int inY = y == kLow ? kArm : -kArm;
      // For the corner (3, 3) the mark runs (9, 3), (3, 3), (3, 9) when off; when on, its bend
      // moves to (9, 9) and so points to the middle.
      const QPoint bend = on ? corner + QPoint(inX, inY) : corner;
      p.drawPolyline(QPolygon({corner + QPoint(inX, 0), bend, corner + QPoint(0, inY)}));
    }
  }
  p.end();  // the icon copies the pixmap: finish drawing first
  return QIcon(pixmap);
}

}  // namespace

// Where the engine draws: the view's only OpenGL part.
class VideoSurface final : public QOpenGLWidget {
 public:
  explicit VideoSurface(VideoView* view) : QOpenGLWidget(view), _view(view) {
    // Pointer events pass through to the view beneath, whose mouse tracking brings the controls
    // back.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  // Qt runs this again when the widget gets a new context, so `initializeSurface` has to cope with
  // a player that already exists.
  void initializeGL() override { _view->initializeSurface(this); }
  void paintGL() override { _view->paintSurface(this); }

 private:
  VideoView* _view;
};

void VideoView::setDefaultOutput(Output output) { gDefaultOutput = output; }

namespace {

// Whether the platform gives OpenGL contexts: without them (the offscreen
// platform, a desktop without drivers) Qt's backing store crashes composing
// an OpenGL child, so the view draws nothing instead.
bool platformHasOpenGL() {
  // The trial context is made once, for the first `Screen` view, and the answer holds for the
  // whole run.
  static const bool has = [] {
    QOpenGLContext context;
    return context.create();
  }();
  return has;
}

}  // namespace

VideoView::VideoView(QWidget* parent)
    : QWidget(parent),
      _output(gDefaultOutput == Output::Screen && !platformHasOpenGL() ? Output::Null : gDefaultOutput) {
  setObjectName(QStringLiteral("video-view"));
  setMouseTracking(true);
  setMinimumSize(160, 90);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#video-view { background: black; }"));
  // Made before the controls so that they stack above it. Without a surface there is no render
  // context, and `open` loads directly.
  if (_output == Output::Screen) _surface = new VideoSurface(this);

  _controls = new QWidget(this);
  _controls->setObjectName(QStringLiteral("video-controls"));
  _controls->setAttribute(Qt::WA_StyledBackground);
  _controls->setStyleSheet(
      QStringLiteral("#video-controls { background: rgba(0, 0, 0, 150); }"
                     "QLabel { color: white; font-size: 13px; }"));
  _seek = new QSlider(Qt::Horizontal);
  _seek->setObjectName(QStringLiteral("video-seek"));
  // The slider counts thousandths of the duration, so its range need not change from video to
  // video.
  _seek->setRange(0, 1000);
  // The volume slider wears the seek bar's colours.
  const QString sliderSheet = QStringLiteral(
      "QSlider::groove:horizontal { height: 4px; background: #223462; }"
      "QSlider::sub-page:horizontal { background: #95011B; }"
      "QSlider::handle:horizontal { background: #95011B; border: 2px solid #223462; width: 10px;"
      " margin: -5px 0; border-radius: 7px; }");
  _seek->setStyleSheet(sliderSheet);
  _play = controlButton(QStringLiteral("\u25B6"), QStringLiteral("video-play"));
  _volume = new QSlider(Qt::Horizontal);
  _volume->setObjectName(QStringLiteral("video-volume"));
  _volume->setRange(0, 100);
  _volume->setValue(100);
  _volume->setFixedWidth(90);
  _volume->setStyleSheet(sliderSheet);
  _time = new QLabel(QStringLiteral("0:00 / 0:00"));
  _time->setObjectName(QStringLiteral("video-time"));
  _fullScreen = controlButton(QString(), QStringLiteral("video-full-screen"));
  _fullScreen->setIcon(fullScreenIcon(false));
  _fullScreen->setIconSize(QSize(22, 22));
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(_play);
  row->addWidget(_volume);
  row->addSpacing(8);
  row->addWidget(_time);
  row->addStretch(1);
  row->addWidget(_fullScreen);
  auto* bar = new QVBoxLayout(_controls);
  bar->setContentsMargins(10, 4, 10, 4);
  bar->setSpacing(2);
  bar->addWidget(_seek);
  bar->addLayout(row);
  // Runs after the layouts have given the controls their parent, or `findChildren` would miss
  // them. A child may accept a pointer move and so keep it from the view; the filter sees it
  // first, and tracking makes moves arrive with no button held.
  for (QWidget* w : _controls->findChildren<QWidget*>()) {
    w->setMouseTracking(true);
    w->installEventFilter(this);
  }

  connect(_play, &QToolButton::clicked, this, [this] { _playing ? pause() : play(); });
  connect(_fullScreen, &QToolButton::clicked, this, [this] { setViewFullScreen(!_viewFullScreen); });
  connect(_volume, &QSlider::valueChanged, this, [this](int value) {
    if (_mpv) api()->setPropertyString(_mpv, "volume", QByteArray::number(value).constData());
  });
  // `sliderMoved` comes from the user's dragging and not from `setValue`, so the updates in
  // `syncControls` cause no seeks. With a duration of 200 s the value 250 sends "50.000"; without
  // a known duration there is nothing to scale by.
  connect(_seek, &QSlider::sliderMoved, this, [this](int value) {
    if (!_mpv || _duration <= 0) return;
    const QByteArray to = QByteArray::number(_duration * value / 1000.0, 'f', 3);
    const char* args[] = {"seek", to.constData(), "absolute", nullptr};
    api()->command(_mpv, MpvTag::kNoTag, args);
  });
  // Fires once per quiet spell; `showControls` restarts it, so the delay counts from the last
  // pointer activity.
  _hide.setSingleShot(true);
  _hide.setInterval(kHideAfterMs);
  connect(&_hide, &QTimer::timeout, _controls, &QWidget::hide);
  _hide.start();
}

VideoView::~VideoView() {
  // The surface's context dies in ~QWidget, after this object's own part: its
  // handler must not run on what is left of it.
  disconnect(_contextGone);
  // libmpv wants its render context freed before the player and with the OpenGL context current,
  // so this block comes first. `_render` is already null when the surface's context went earlier.
  if (_render && _surface) {
    _surface->makeCurrent();
    releaseRenderContext();
    _surface->doneCurrent();
  }
  if (_mpv) {
    api()->setWakeup(_mpv, nullptr, nullptr);  // no drain is queued for a dead view
    api()->destroy(_mpv);
  }
}

// The caller must have made the surface's context current. The callback is removed first so that
// the engine asks for no more repaints; the null `_render` then makes `paintSurface` clear to
// black and lets `initializeSurface` create a new context.
void VideoView::releaseRenderContext() {
  if (!_render) return;
  renderApi()->setUpdate(_render, nullptr, nullptr);
  renderApi()->free(_render);
  _render = nullptr;
}

// Makes the player on first need, from `open` or from the surface's start, and keeps it until the
// view is destroyed. A failed attempt leaves `_mpv` null, so the next call tries again.
bool VideoView::ensureHandle() {
  if (_mpv) return true;
  // Only plain web and file protocols are read; the view's own controls
  // replace the engine's.
  const bool null = _output == Output::Null;
  QString error;
  mpv_handle* mpv = MpvEngine::createPlayer(
      {
          {"osd-level", "0", false},
          {"keep-open", "yes"},
          // The list in brackets: a bare comma would end the option's value.
          {"demuxer-lavf-o", "protocol_whitelist=[file,http,https,tcp,tls,crypto]"},
          {"vo", null ? "null" : "libmpv"},
          {"ao", null ? "null" : "auto"},
          // A machine without a sound device still shows the picture.
          {"audio-fallback-to-null", "yes", false},
      },
      &error);
  // The render functions can be checked only now, since `createPlayer` may be what loads the
  // engine; the null output does without them. A player made in vain is destroyed here because
  // `_mpv` does not hold it yet.
  if (!mpv || (!null && !renderApi())) {
    if (mpv) api()->destroy(mpv);
    fail(mpv ? QStringLiteral("The media engine lacks its video interface.") : error);
    return false;
  }
  _mpv = mpv;
  // The tag comes back with a change and tells `drainEvents` which property it concerns. The
  // format fixes what the data points to, a `double` for DOUBLE and an `int` for FLAG, so a format
  // changed here needs its cast changed there.
  api()->observe(_mpv, MpvTag::kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
  api()->observe(_mpv, MpvTag::kDuration, "duration", MPV_FORMAT_DOUBLE);
  api()->observe(_mpv, MpvTag::kPause, "pause", MPV_FORMAT_FLAG);
  api()->observe(_mpv, MpvTag::kEndReached, "eof-reached", MPV_FORMAT_FLAG);
  api()->setWakeup(
      _mpv,
      [](void* self) {
        // libmpv may call this from any thread and forbids client API calls inside it, so the
        // reading is queued to the view's own thread.
        QMetaObject::invokeMethod(static_cast<VideoView*>(self), &VideoView::drainEvents,
                                  Qt::QueuedConnection);
      },
      this);
  return true;
}

// True means that the source was accepted, not that it plays: a file that fails to load is
// reported later, through `drainEvents`.
bool VideoView::open(const QString& location, bool local) {
  QString source;
  if (local) {
    // `isFile` turns away folders as well as missing paths.
    if (QFileInfo(location).isFile()) source = QFileInfo(location).absoluteFilePath();
  } else {
    const QUrl url(location);
    const QString scheme = url.scheme().toLower();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
      source = url.toString(QUrl::FullyEncoded);
  }
  if (source.isEmpty()) {
    fail(local ? QStringLiteral("The file was not found.")
               : QStringLiteral("This address cannot be played."));
    return false;
  }
  if (!ensureHandle()) return false;
  // A second `open` before the surface is ready replaces the first source, which is then not
  // loaded.
  _pending = source;
  // A drawn video waits for its render context, made when the view first shows.
  if (_output == Output::Null || _render) loadPending();
  return true;
}

void VideoView::loadPending() {
  if (_pending.isEmpty() || !_mpv) return;
  const QByteArray file = _pending.toUtf8();
  // Emptied as it is sent, so that a render context made anew after a move to another window does
  // not load the video again and restart it.
  _pending.clear();
  const char* args[] = {"loadfile", file.constData(), nullptr};
  api()->command(_mpv, MpvTag::kNoTag, args);
  // Pause belongs to the player, not to the file: without this a video opened after a pause would
  // start paused.
  api()->setPropertyString(_mpv, "pause", "no");
  ++_loads;
}

void VideoView::play() {
  if (!_mpv) return;
  // keep-open holds the last frame, paused, and unpausing there plays nothing:
  // play at the end starts over.
  if (_atEnd) {
    const char* args[] = {"seek", "0", "absolute", nullptr};
    api()->command(_mpv, MpvTag::kNoTag, args);
  }
  api()->setPropertyString(_mpv, "pause", "no");
}

// `_playing` is not touched here or in `play`. It changes when the engine reports its pause state
// to `drainEvents`, so the button follows the engine and not the request.
void VideoView::pause() {
  if (_mpv) api()->setPropertyString(_mpv, "pause", "yes");
}

void VideoView::setViewFullScreen(bool on) {
  // Lets the owner set the same mode again from its `fullScreenChanged` handler without a loop.
  if (on == _viewFullScreen) return;
  _viewFullScreen = on;
  _fullScreen->setIcon(fullScreenIcon(on));
  Q_EMIT fullScreenChanged(on);
}

void VideoView::fail(const QString& message) { Q_EMIT errorOccurred(message); }

void VideoView::drainEvents() {
  // One wake-up can stand for several events, so the queue is read until it is empty; a drain that
  // finds nothing just ends.
  while (_mpv) {
    // The zero timeout keeps the interface from blocking. The event and its data last only until
    // the next `waitEvent` on this handle, so values are copied out within the round.
    mpv_event* event = api()->waitEvent(_mpv, 0);
    if (!event || event->event_id == MPV_EVENT_NONE) break;
    if (event->event_id == MPV_EVENT_END_FILE) {
      const auto* end = static_cast<mpv_event_end_file*>(event->data);
      // A file that plays to its end or gives way to another load ends for a different reason and
      // raises no error.
      if (end && end->reason == MPV_END_FILE_REASON_ERROR)
        fail(QString::fromUtf8(api()->errorString(end->error)));
    } else if (event->event_id == MPV_EVENT_PROPERTY_CHANGE) {
      const auto* property = static_cast<mpv_event_property*>(event->data);
      // A property without a value at the moment comes with no data; the last known value then
      // stays.
      if (!property->data) continue;
      if (event->reply_userdata == MpvTag::kTimePos) {
        _position = *static_cast<double*>(property->data);
        Q_EMIT positionChanged(_position);
      } else if (event->reply_userdata == MpvTag::kDuration) {
        _duration = *static_cast<double*>(property->data);
      } else if (event->reply_userdata == MpvTag::kEndReached) {
        _atEnd = *static_cast<int*>(property->data) != 0;
      } else if (event->reply_userdata == MpvTag::kPause) {
        // The flag says "paused", so it is inverted; the signal goes out on a real change alone.
        const bool playing = *static_cast<int*>(property->data) == 0;
        if (playing != _playing) {
          _playing = playing;
          Q_EMIT playingChanged(playing);
        }
      }
      syncControls();
    }
  }
}

void VideoView::syncControls() {
  _play->setText(_playing ? QStringLiteral("\u275A\u275A") : QStringLiteral("\u25B6"));
  _time->setText(clock(_position) + QStringLiteral(" / ") + clock(_duration));
  // A bar being dragged is left alone, or playback would pull the handle from under the pointer.
  // At 30 s of 120 s the value is 250; a duration of 0 gives 0 and avoids the division.
  if (!_seek->isSliderDown())
    _seek->setValue(_duration > 0 ? static_cast<int>(std::lround(1000 * _position / _duration)) : 0);
}

// Runs with the surface's context current. The surface may start before `open` was called, so the
// player is made here if need be; a render context that still exists is kept.
void VideoView::initializeSurface(QOpenGLWidget* surface) {
  if (_output == Output::Null || _render || !ensureHandle()) return;
  mpv_opengl_init_params gl{procAddress, nullptr};
  // No advanced control: with it the engine waits on every update for an
  // answer from this thread and stalls before the first frame.
  mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
                               {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  if (renderApi()->create(&_render, _mpv, params) < 0) {
    _render = nullptr;
    fail(QStringLiteral("The video could not be drawn."));
    return;
  }
  // The callback comes from an engine thread, where rendering is not allowed, so it queues a
  // repaint and `paintSurface` draws the frame.
  renderApi()->setUpdate(
      _render,
      [](void* self) {
        QMetaObject::invokeMethod(static_cast<VideoView*>(self)->_surface, qOverload<>(&QWidget::update),
                                  Qt::QueuedConnection);
      },
      this);
  // The context goes with a move to another window; the engine keeps playing.
  disconnect(_contextGone);
  // At this signal the context still works, so what the engine made in it can be freed with it
  // current. The next `initializeGL` then finds `_render` null and builds a new one for the same
  // player.
  _contextGone = connect(surface->context(), &QOpenGLContext::aboutToBeDestroyed, this, [this, surface] {
    surface->makeCurrent();
    releaseRenderContext();
    surface->doneCurrent();
  });
  loadPending();
}

void VideoView::paintSurface(QOpenGLWidget* surface) {
  // Until the engine can draw, the surface is cleared to black, like the view around it.
  if (!_render) {
    QOpenGLFunctions* gl = surface->context()->functions();
    gl->glClearColor(0, 0, 0, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    return;
  }
  const qreal ratio = surface->devicePixelRatioF();
  // The target is the widget's own framebuffer, not framebuffer 0, and its size is in device
  // pixels: 640 by 360 at a ratio of 1.5 becomes 960 by 540.
  mpv_opengl_fbo fbo{static_cast<int>(surface->defaultFramebufferObject()),
                     static_cast<int>(surface->width() * ratio), static_cast<int>(surface->height() * ratio),
                     0};
  // OpenGL counts rows from the bottom; without the flip the picture would stand on its head.
  int flip = 1;
  mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                               {MPV_RENDER_PARAM_FLIP_Y, &flip},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  renderApi()->render(_render, params);
}

void VideoView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // No layout holds the surface or the control bar, so a resize places both by hand.
  if (_surface) _surface->setGeometry(rect());
  placeControls();
}

void VideoView::placeControls() {
  const int h = _controls->sizeHint().height();
  // The bar gets the height it asks for at the lower edge: in a view 360 high, a hint of 60 puts
  // its top at 300.
  _controls->setGeometry(0, height() - h, width(), h);
  _controls->raise();
}

void VideoView::mouseMoveEvent(QMouseEvent* event) {
  showControls();
  QWidget::mouseMoveEvent(event);
}

bool VideoView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress) showControls();
  // The filter just watches: the base result lets the event go on to the control.
  return QWidget::eventFilter(watched, event);
}

void VideoView::showControls() {
  _controls->show();
  placeControls();
  _hide.start();
}

}  // namespace ovk
