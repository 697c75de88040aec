/*
 * Shows one lesson medium in an embedded web view, or a loading, no-medium or error page in its
 * place. setMedia() records the medium and starts a load when needed; runLoad() resolves the
 * source, prepares a page and loads it across suspension points, and finishLoad() records the
 * outcome. The load number _load ties these together: a load whose number is no longer current
 * changes nothing. rebuild() then derives the visible page from the members, and progress messages
 * from the page go to the callback given last.
 */
#include "ui/student/screens/player/components/media_renderer.h"

#include "core/platform/scope/app_env.h"
#include "core/services/offline_media/media_resolver.h"
#include "ui/shared/components/loaders/default.h"
#include "ui/shared/components/style/icon_label.h"
#include "ui/shared/components/style/theme.h"
#include "ui/student/shared/components/medium_view.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace ovk::student {
namespace {

// The values are indices into _pages, so their order has to match the order in which the
// constructor adds the pages.
enum Page { kLoadingPage, kNoMediumPage, kErrorPage, kWebPage };

}  // namespace

MediaRenderer::MediaRenderer(QString profileId, QWidget* parent)
    : QWidget(parent), _profileId(std::move(profileId)), _resolver(AppEnv::shared<MediaResolver>()) {
  _pages = new QStackedLayout(this);
  _pages->setContentsMargins(0, 0, 0, 0);

  auto* loading = new QWidget(this);
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->addWidget(new DefaultLoaderWidget(loading), 0, Qt::AlignCenter);
  _pages->addWidget(loading);

  auto* noMedium = new QLabel(QStringLiteral("This lesson doesn't have a media asset yet."), this);
  noMedium->setAlignment(Qt::AlignCenter);
  noMedium->setWordWrap(true);
  noMedium->setFont(theme::font(theme::text::kBody));
  noMedium->setStyleSheet(theme::textSheet(theme::kWindowGrey));
  _pages->addWidget(noMedium);

  auto* errorPage = new QWidget(this);
  auto* errorColumn = new QVBoxLayout(errorPage);
  errorColumn->setSpacing(8);
  errorColumn->addStretch();
  errorColumn->addWidget(
      new IconLabel(QStringLiteral("error_outline"), theme::color(theme::kRed), 40, errorPage), 0,
      Qt::AlignHCenter);
  auto* heading = new QLabel(QStringLiteral("Could not start the media viewer."), errorPage);
  heading->setAlignment(Qt::AlignCenter);
  heading->setFont(theme::font(theme::text::kPanelHeading));
  heading->setStyleSheet(theme::textSheet(theme::kRed));
  errorColumn->addWidget(heading);
  _errorLabel = new QLabel(errorPage);
  _errorLabel->setAlignment(Qt::AlignCenter);
  _errorLabel->setWordWrap(true);
  _errorLabel->setFont(theme::font(theme::text::kCaption));
  _errorLabel->setStyleSheet(theme::textSheet(theme::kWindowGrey));
  // Keeps any markup in an error message from being rendered.
  _errorLabel->setTextFormat(Qt::PlainText);
  errorColumn->addWidget(_errorLabel);
  errorColumn->addStretch();
  _pages->addWidget(errorPage);

  _view = new MediumView(Qt::transparent, this);
  connect(_view, &MediumView::webMessageReceived, this, &MediaRenderer::handleWebMessage);
  _pages->addWidget(_view);

  rebuild();
}

MediaRenderer::~MediaRenderer() {
  // Loads waiting on the web view end once it is disposed (with the medium
  // view, a child) and this object is gone; the new load number makes them
  // stop as well.
  ++_load;
  // Deleted here while this object's members still exist; left to the QWidget destructor, it would
  // go after them.
  delete _view;
}

MediaRenderer::View MediaRenderer::view() const {
  switch (_pages->currentIndex()) {
    case kNoMediumPage:
      return View::NoMedium;
    case kErrorPage:
      return View::Error;
    case kWebPage:
      return View::Page;
    default:
      return View::Loading;
  }
}

QString MediaRenderer::errorText() const { return _error.value_or(QString()); }

void MediaRenderer::setMedia(std::optional<LessonMedia> media, MediaKind kind,
                             MediaProgressCallback onProgress) {
  // Replaced on every call, even when no new load follows, so reports reach the latest callback.
  _onProgress = std::move(onProgress);
  const auto key = std::make_pair(mediaSignature(media), kind);
  _media = std::move(media);
  _kind = kind;
  // An error is about the medium it was shown for; a lesson switch must not
  // keep showing the previous lesson's.
  if (_error && _errorSig != key.first) {
    _error.reset();
    _errorSig.reset();
  }
  const bool first = !_given;
  _given = true;
  if (first || _loaded != key) {
    // A load of the same medium already on its way gives the same page.
    if (_loading != key) loadCurrent();
  }
  rebuild();
}

void MediaRenderer::loadCurrent() {
  // Taking a new number makes earlier loads stale: once load 5 starts, load 4 stops at its next
  // comparison with _load.
  const quint64 load = ++_load;
  _loading = std::make_pair(mediaSignature(_media), _kind);
  if (!_media) {
    // The empty LessonMedia only fills the parameter. finishLoad() sees that _media is unset and
    // records a load without a signature.
    finishLoad(load, LessonMedia{}, _kind, std::nullopt);
    showBlankPage();
    return;
  }
  runLoad(this, load, *_media, _kind);
}

// The arguments are held by value and the renderer by QPointer, since the coroutine can resume
// after the caller's objects, or the renderer itself, are gone. It runs inside loadCurrent() up to
// its first co_await, so self needs no check before that.
QCoro::Task<void> MediaRenderer::runLoad(QPointer<MediaRenderer> self, quint64 load, LessonMedia media,
                                         MediaKind kind) {
  const MediaSource source = self->_resolver->resolve(media.id, self->_profileId, media.signedUrl);
  if (source.location.isEmpty()) {
    // Nothing to show: the view keeps what it showed.
    self->finishLoad(load, media, kind, std::nullopt);
    co_return;
  }
  // The page is prepared (a PDF fetched or copied) while the web view starts.
  auto preparing =
      kind == MediaKind::notes
          ? prepareMediumPage(source, MediumShape::pdfViewer, media.id)
          : prepareMediumPage(source, MediumShape::mediaPage, media.id,
                              [kind](const QUrl& address) { return buildPlayerPage(address, kind); });
  if (!self->ensureWebviewReady()) {
    self->finishLoad(load, media, kind, medium_text::kNoWebView);
    co_return;
  }
  ResultError<MediumPage> page = co_await std::move(preparing);
  // Needed after each co_await: the renderer may have been destroyed, or another load begun, in
  // the meantime.
  if (!self || self->_load != load) co_return;
  if (!page) {
    self->finishLoad(load, media, kind, mediumFailureText(page.error()));
    co_return;
  }
  if (const auto failed = self->_view->serve(page.value())) {
    self->finishLoad(load, media, kind, failed);
    co_return;
  }
  auto loading = self->_view->load(page.value());
  const bool shown = co_await std::move(loading);
  if (!self || self->_load != load) co_return;
  // An empty LoadResult means success; otherwise it carries the text to show.
  self->finishLoad(load, media, kind, shown ? LoadResult() : medium_text::kPageDidNotLoad);
}

bool MediaRenderer::ensureWebviewReady() {
  if (_webviewReady) return true;
  // Only success is remembered, so a later load tries again to make the surface.
  if (!_view->ensureSurface()) return false;
  _webviewReady = true;
  rebuild();
  return true;
}

void MediaRenderer::finishLoad(quint64 load, const LessonMedia& media, MediaKind kind, LoadResult result) {
  if (load != _load) return;
  const auto signature = _media ? mediaSignature(media) : std::nullopt;
  _loading.reset();
  if (result) {
    _error = withoutAddressQueries(*result);
    _errorSig = signature;
    showBlankPage();
  } else {
    _loaded = std::make_pair(signature, kind);
    // From here on, messages are read as reports about this medium.
    if (_media) _pageMediaId = media.id;
    if (_errorSig == signature) _error.reset();  // a retry of the same medium worked
  }
  rebuild();
}

void MediaRenderer::showBlankPage() {
  // The page of the medium shown before would go on playing unseen.
  _pageMediaId.clear();
  if (_webviewReady) _view->showBlank();
}

void MediaRenderer::handleWebMessage(const QVariant& message) {
  if (!_onProgress || _pageMediaId.isEmpty()) return;
  if (const auto report = readMediaMessage(message, _pageMediaId)) _onProgress(*report);
}

void MediaRenderer::rebuild() {
  // Black is for video; the no-medium text (kind none) stays on the page's own ground.
  const bool video = _kind == MediaKind::video;
  // With auto-fill off, the black palette left by an earlier video is not painted as this widget's
  // background.
  setAutoFillBackground(video);
  if (video) {
    QPalette black = palette();
    black.setColor(QPalette::Window, theme::color(theme::kBlack));
    setPalette(black);
  }
  _errorLabel->setText(_error.value_or(QString()));
  // The order of the tests is the priority: no medium comes before an error, and an error before
  // the web view. The loading page thus shows only until the web view is ready; later loads keep
  // the web page in front.
  Page page = kLoadingPage;
  if (_given && !_media)
    page = kNoMediumPage;
  else if (_error)
    page = kErrorPage;
  else if (_webviewReady)
    page = kWebPage;
  _pages->setCurrentIndex(page);
}

}  // namespace ovk::student
