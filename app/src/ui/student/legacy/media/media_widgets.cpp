/*
 * Turns a file model into a video, PDF or audio view, and ties the window's full-screen state to
 * one shared flag. A viewer's constructor posts a lookup, the lookup coroutine resolves the
 * location, and show() then builds the view into the stack or an error label is raised over it.
 * VideoPlayer and PDFViewer both write the FullScreenProvider flag and follow it, while
 * FullScreenWindow is the part that moves the real window. Audio runs apart from this:
 * AudioMPlayer hands its player a source and PlayerWidget mirrors the state of the controls. The
 * coroutines hold their widget through a QPointer and test it after waiting, since the widget may
 * be gone by then.
 */
#include "ui/student/legacy/media/media_widgets.h"

#include "core/constants/settings.h"
#include "core/models/file_model.h"
#include "core/providers/full_screen_provider.h"
#include "core/services/file_service.h"
#include "core/services/pdf_js_assets.h"
#include "core/shared/helpers/file_type_helper.h"
#include "core/student/flows/legacy_audio_controls.h"
#include "ui/platform/media/video_view.h"
#include "ui/platform/webview/web_surface.h"
#include "ui/shared/components/style/theme.h"
#include "ui/student/shared/components/medium_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace ovk::student::legacy {

QLabel* viewerErrorLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QStringLiteral("viewer-error"));
  // Plain text keeps a message that contains angle brackets from being read as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  label->setFont(theme::textFont(24));
  label->setStyleSheet(theme::textSheet(theme::kRed));
  return label;
}

// ---- Lookup ----

FileLookupWidget::FileLookupWidget(std::shared_ptr<FileModel> file, QWidget* parent)
    : QWidget(parent), _file(std::move(file)), _stack(new QStackedLayout(this)) {
  // StackAll keeps every page visible at once, so an error is raised over the view instead of
  // replacing it as the current page.
  _stack->setStackingMode(QStackedLayout::StackAll);
  // Started on the next turn, when the subclass is complete.
  QTimer::singleShot(0, this, [this] { lookUp(this, _file); });
}

// Static, with its arguments taken by value, so the coroutine frame owns what it needs even if the
// widget dies during the wait. After the wait nothing of the widget is touched until self has been
// tested.
QCoro::Task<void> FileLookupWidget::lookUp(QPointer<FileLookupWidget> self, std::shared_ptr<FileModel> file) {
  // Lives in the coroutine frame, so it outlasts the wait on the lookup that was given it.
  const FileService service;
  auto finding = lookUpFile(service, std::move(file));
  ResultError<FileLocation> found = co_await std::move(finding);
  if (!self) co_return;
  if (found) {
    self->_location = found.value();
    self->show(found.value());
  } else {
    self->showError(found.error().title.value_or(somethingWentWrongText()));
  }
  // Comes after both outcomes, when the view or the error label is already in place. For a PDF the
  // page itself may still be loading at this point.
  Q_EMIT self->lookedUp();
}

// Makes the label on the first error and reuses it, so a later message replaces the earlier one.
// The raise is what makes it readable, as a view added to the stack stays visible too.
void FileLookupWidget::showError(const QString& text) {
  if (!_error) {
    _error = viewerErrorLabel(text);
    _stack->addWidget(_error);
  }
  _error->setText(text);
  _error->raise();
}

// ---- Video ----

VideoPlayer::VideoPlayer(LegacyContext context, std::shared_ptr<FileModel> file, QWidget* parent)
    : FileLookupWidget(std::move(file), parent), _context(std::move(context)) {
  setObjectName(QStringLiteral("video-player"));
  setStyleSheet(QStringLiteral("#video-player { background: black; }"));
  // A plain QWidget subclass does not paint a style sheet background without this attribute.
  setAttribute(Qt::WA_StyledBackground);
  // Escape or a PDF's button may change the flag: the view's button follows it.
  auto* rebuild = new Rebuild(this, [this] { syncFullScreen(); });
  rebuild->follow(_context.find<FullScreenProvider>());
}

// Pushes the flag into the view. Before show() there is no view and a change of the flag is passed
// over, which is why show() calls this itself. Without a provider the view counts as not full
// screen.
void VideoPlayer::syncFullScreen() {
  auto* full = _context.find<FullScreenProvider>();
  if (_view) _view->setViewFullScreen(full && full->isFullScreen());
}

void VideoPlayer::show(const FileLocation& location) {
  _view = new VideoView;
  stack()->addWidget(_view);
  connect(_view, &VideoView::errorOccurred, this, [this](const QString& message) { showError(message); });
  // Done before fullScreenChanged is connected, so taking over the current flag is not reported
  // back as a change made in the view.
  syncFullScreen();
  connect(_view, &VideoView::fullScreenChanged, this, [this](bool on) {
    auto* full = _context.find<FullScreenProvider>();
    // The comparison ends the loop between the two sides: a flag change reaches the view, the view
    // may report it, and the flag then already holds that value.
    if (full && full->isFullScreen() != on) full->setFullScreen(on);
  });
  // Opened last, so an error raised while opening already finds showError() connected.
  _view->open(location.text, location.local);
}

// ---- PDF ----

PDFViewer::PDFViewer(LegacyContext context, std::shared_ptr<FileModel> file, QWidget* parent)
    : FileLookupWidget(std::move(file), parent),
      _context(std::move(context)),
      _button(new QPushButton(this)) {
  setObjectName(QStringLiteral("pdf-viewer"));
  _button->setObjectName(QStringLiteral("pdf-full-screen"));
  _button->setFixedHeight(30);
  _button->setCursor(Qt::PointingHandCursor);
  _button->setFont(theme::textFont(14, QFont::Medium));
  _button->setStyleSheet(theme::filledButtonSheet(theme::kNavy, theme::kWhite, QStringLiteral("0 14px")));
  // Hidden until show() has a web view. The button is a direct child outside the stack's layout,
  // so syncButton() places it by hand.
  _button->hide();
  connect(_button, &QPushButton::clicked, this, &PDFViewer::toggleFullScreen);
  // Another viewer may change the flag: the label follows it.
  auto* rebuild = new Rebuild(this, [this] { syncButton(); });
  rebuild->follow(_context.find<FullScreenProvider>());
  syncButton();
}

WebSurface* PDFViewer::surface() const { return _view ? _view->surface() : nullptr; }

// Brings label, icon, place and stacking order up to date together, and is called again on a
// resize, a flag change and the end of loading.
void PDFViewer::syncButton() {
  auto* full = _context.find<FullScreenProvider>();
  const bool on = full && full->isFullScreen();
  _button->setText(on ? QStringLiteral("Exit Fullscreen") : QStringLiteral("Enter Fullscreen"));
  _button->setIcon(
      theme::icon(on ? QStringLiteral("fullscreen_exit") : QStringLiteral("fullscreen"), Qt::white, 18));
  // Must come before the move, because the two texts differ in width and the left edge is counted
  // from the button's own width.
  _button->adjustSize();
  // Keeps the right edge 8 pixels clear of the scroll bar: a viewer 800 wide with a button 150
  // wide gives x = 800 - 15 - 150 - 8 = 627.
  _button->move(width() - kScrollBarWidth - _button->width() - 8, 8);
  _button->raise();
}

void PDFViewer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  syncButton();
}

void PDFViewer::toggleFullScreen() {
  auto* full = _context.find<FullScreenProvider>();
  if (!full) return;
  // The legacy shell puts the window in and out of full screen with the flag.
  full->setFullScreen(!full->isFullScreen());
}

void PDFViewer::show(const FileLocation& location) {
  // A file with id 42 is named older-42, and one without an id older-0.
  const QString name = QStringLiteral("older-%1").arg(file()->id.value_or(0));
  const MediaSource source =
      location.local ? MediaSource::local(location.text, 0) : MediaSource::remote(location.text);
  // The copy is prepared while the web view starts.
  auto preparing = prepareMediumPage(source, MediumShape::pdfViewer, name);
  _view = new MediumView(Qt::white, this);
  stack()->addWidget(_view);
  // On this failure the button stays hidden and load() is not started, so the error label stands
  // alone.
  if (!_view->ensureSurface()) {
    showError(medium_text::kNoWebView);
    return;
  }
  // The button floats over the document from the start; the view was added above it.
  _button->show();
  syncButton();
  load(this, std::move(preparing));
}

// Waits for the prepared page, serves it, then loads it; a failure at one step shows its text and
// skips the rest. The view is tested along with the viewer after the first wait, since the
// QPointer to it can empty by itself.
QCoro::Task<void> PDFViewer::load(QPointer<PDFViewer> self, QCoro::Task<ResultError<MediumPage>> preparing) {
  ResultError<MediumPage> page = co_await std::move(preparing);
  if (!self || !self->_view) co_return;
  if (!page) {
    self->showError(page.error().title.value_or(somethingWentWrongText()));
    co_return;
  }
  // The returned optional is empty on success and holds the error text otherwise.
  if (const auto failed = self->_view->serve(page.value())) {
    self->showError(*failed);
    co_return;
  }
  auto loading = self->_view->load(page.value());
  const bool loaded = co_await std::move(loading);
  // Testing the viewer is enough here, because nothing below reads the view.
  if (!self) co_return;
  self->syncButton();
  if (!loaded) self->showError(medium_text::kPageDidNotLoad);
}

// ---- Audio ----

namespace {

QToolButton* audioButton(const QString& icon, const QString& key, const QColor& color) {
  auto* b = new QToolButton;
  // The key becomes the object name, which PlayerWidget::button() compares against.
  b->setObjectName(key);
  b->setIcon(theme::icon(icon, color, 40));
  b->setIconSize(QSize(40, 40));
  b->setAutoRaise(true);
  b->setCursor(Qt::PointingHandCursor);
  b->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
  return b;
}

QLabel* timeLabel(const QString& name) {
  auto* l = new QLabel;
  l->setObjectName(name);
  l->setFont(theme::textFont(12));
  l->setStyleSheet(theme::textSheet(0xFF707070));
  return l;
}

// QSlider counts in whole numbers while the controls use a fraction, so the range is cut into fine
// steps: 2500 stands for 0.25 of the length.
constexpr int kSliderSteps = 10000;

}  // namespace

PlayerWidget::PlayerWidget(AudioPlayer* player, QColor color, QWidget* parent)
    : QWidget(parent),
      _controls(new LegacyAudioControls(player, this)),
      _play(audioButton(QStringLiteral("play_circle_filled"), QStringLiteral("play_button"), color)),
      _pause(audioButton(QStringLiteral("pause_circle"), QStringLiteral("pause_button"), color)),
      _stop(audioButton(QStringLiteral("stop_circle"), QStringLiteral("stop_button"), color)),
      _slider(new QSlider(Qt::Horizontal)),
      _left(timeLabel(QStringLiteral("left-time"))),
      _right(timeLabel(QStringLiteral("right-time"))) {
  setObjectName(QStringLiteral("player-widget"));
  _slider->setObjectName(QStringLiteral("audio-slider"));
  _slider->setRange(0, kSliderSteps);
  _slider->setFixedHeight(12);
  _slider->setStyleSheet(
      QStringLiteral("QSlider::groove:horizontal { height: 2px; background: rgba(149, 1, 27, 60); }"
                     "QSlider::sub-page:horizontal { background: %1; }"
                     "QSlider::handle:horizontal { background: %1; width: 12px; margin: -5px 0;"
                     " border-radius: 6px; }")
          .arg(color.name()));
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->addStretch(1);
  buttons->addWidget(_play);
  buttons->addWidget(_pause);
  buttons->addWidget(_stop);
  buttons->addStretch(1);
  auto* times = new QHBoxLayout;
  times->setContentsMargins(0, 0, 0, 0);
  times->addWidget(_left);
  times->addStretch(1);
  times->addWidget(_right);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 0, 8, 0);
  layout->setSpacing(0);
  layout->addLayout(buttons);
  layout->addWidget(_slider);
  layout->addLayout(times);

  connect(_play, &QToolButton::clicked, _controls, &LegacyAudioControls::play);
  connect(_pause, &QToolButton::clicked, _controls, &LegacyAudioControls::pause);
  connect(_stop, &QToolButton::clicked, _controls, &LegacyAudioControls::stop);
  // sliderMoved comes from the user's drag and not from setValue(), so the position written by
  // sync() does not come back as a seek.
  connect(_slider, &QSlider::sliderMoved, _controls,
          [this](int value) { _controls->seekTo(static_cast<double>(value) / kSliderSteps); });
  connect(_controls, &LegacyAudioControls::changed, this, &PlayerWidget::sync);
  sync();
}

// Finds a button by object name among those now offered; a hidden one or an unknown key gives
// null. isVisibleTo() asks relative to this widget, so the answer holds even before the window is
// shown.
QToolButton* PlayerWidget::button(const QString& key) const {
  for (QToolButton* b : {_play, _pause, _stop})
    if (b->objectName() == key && b->isVisibleTo(this)) return b;
  return nullptr;
}

void PlayerWidget::sync() {
  _play->setVisible(_controls->showsPlay());
  _pause->setVisible(_controls->showsPause());
  _stop->setVisible(_controls->showsStop());
  // While the user holds the handle its position is left alone, or playback would pull it from
  // under the pointer. Otherwise the fraction is rounded to the nearest step, so 0.33336 becomes
  // 3334. The time texts are updated either way.
  if (!_slider->isSliderDown())
    _slider->setValue(static_cast<int>(std::lround(_controls->sliderValue() * kSliderSteps)));
  _left->setText(_controls->leftText());
  _right->setText(_controls->rightText());
}

AudioMPlayer::AudioMPlayer(std::shared_ptr<FileModel> file, const AudioPlayerMaker& makePlayer, QColor color,
                           QWidget* parent)
    : QWidget(parent), _player(makePlayer()) {
  setObjectName(QStringLiteral("audio-m-player"));
  // The made player becomes a child of this widget, while PlayerWidget merely borrows the pointer.
  _player->setParent(this);
  _player->setKeepSourceAfterEnd(true);
  _widget = new PlayerWidget(_player, std::move(color));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_widget);
  QTimer::singleShot(0, this, [this, file] { lookUp(this, file); });
}

// Qt would delete children in the order they were added, the player ahead of the buttons, so the
// widget is deleted by hand first.
AudioMPlayer::~AudioMPlayer() {
  // The buttons' object goes first, so the dying player tells it nothing.
  delete _widget;
  _player->dispose();
}

QCoro::Task<void> AudioMPlayer::lookUp(QPointer<AudioMPlayer> self, std::shared_ptr<FileModel> file) {
  const FileService service;
  auto finding = lookUpFile(service, std::move(file));
  ResultError<FileLocation> found = co_await std::move(finding);
  // A failed lookup ends silently: the player keeps no source and sourceSet is not emitted.
  if (!self || !found) co_return;
  const FileLocation& location = found.value();
  if (location.local) {
    self->_player->setFile(location.text);
  } else {
    self->_player->setUrl(QUrl(location.text));
  }
  Q_EMIT self->sourceSet();
}

// ---- Full screen ----

FullScreenWindow::FullScreenWindow(FullScreenProvider* flag, QWidget* host)
    : QObject(host), _flag(flag), _host(host), _escape(new QShortcut(QKeySequence(Qt::Key_Escape), host)) {
  // Anywhere in the window, the web view of a document included.
  _escape->setContext(Qt::WindowShortcut);
  // Off until sync() sees the flag set, so that Escape stays free for other uses of the window in
  // normal state.
  _escape->setEnabled(false);
  connect(_escape, &QShortcut::activated, this, [this] {
    if (_flag) _flag->setFullScreen(false);
  });
  auto* rebuild = new Rebuild(this, [this] { sync(); });
  rebuild->follow(flag);
  rebuild->request();  // once the host has its place in the window
}

// The window is restored first, which also empties _window, so a sync() set off by clearing the
// flag finds nothing left to undo.
FullScreenWindow::~FullScreenWindow() {
  restore();
  if (_flag && _flag->isFullScreen()) _flag->setFullScreen(false);
}

void FullScreenWindow::sync() {
  const bool on = _flag && _flag->isFullScreen();
  _escape->setEnabled(on);
  if (!on) {
    restore();
    return;
  }
  // A window already held means its earlier state is saved; saving again would overwrite it with
  // the state of the moment.
  if (_window || !_host) return;
  _window = _host->window();
  // The full-screen bit is left out of the saved state so that restore() does leave full screen. A
  // maximized window is saved as maximized, shown as maximized plus full screen, and goes back to
  // maximized.
  _before = _window->windowState() & ~Qt::WindowFullScreen;
  _window->setWindowState(_before | Qt::WindowFullScreen);
}

void FullScreenWindow::restore() {
  if (!_window) return;
  _window->setWindowState(_before);
  // Marks the restore as done, so later calls do not overwrite a window state the user has chosen
  // since.
  _window = nullptr;
}

// ---- Chooser ----

bool FileWidget::isPdf(const std::shared_ptr<FileModel>& file) {
  // A null file is not a PDF, so the constructor below takes the video branch for it.
  return file && FileTypeHelper::getFileTypeFromMimeType(file->mimeType) == QLatin1String("pdf");
}

FileWidget::FileWidget(LegacyContext context, std::shared_ptr<FileModel> file, std::function<void()> onShown,
                       QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("file-widget"));
  // Runs before the viewer exists, so the callback cannot count on finding one; an empty function
  // is skipped.
  if (onShown) onShown();
  if (isPdf(file)) {
    _viewer = new PDFViewer(std::move(context), std::move(file));
  } else {
    _viewer = new VideoPlayer(std::move(context), std::move(file));
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_viewer);
}

}  // namespace ovk::student::legacy
