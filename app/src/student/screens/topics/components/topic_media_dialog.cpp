/*
 * Shows one lesson medium in a web view under a header with its kind, title and file name. Audio
 * goes into a generated page, a PDF into the viewer page, and other media are opened by their
 * address. A new medium passes through syncHeader and then loadIfNeeded, which starts a coroutine;
 * syncBody shows the ring, the error or the web view. The counter _load numbers the loads, and a
 * coroutine that wakes up with an old number stops without touching the pane. The web view and its
 * host mappings are kept from one medium to the next.
 */
#include "student/screens/topics/components/topic_media_dialog.h"

#include "constants/settings.h"
#include "platform/scope/app_env.h"
#include "platform/webview/web_surface.h"
#include "services/offline_media/media_resolver.h"
#include "services/pdf_js_assets.h"
#include "shared/components/buttons/busy_button.h"
#include "shared/components/page_parts.h"
#include "shared/components/style/elided_label.h"
#include "shared/components/style/icon_label.h"
#include "shared/components/style/theme.h"
#include "student/screens/topics/components/icon_badge.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace ovk::student {

namespace {

// Entries must be lower case and carry the dot, because endsWithOne lowers the text but not the
// entries: Song.MP3 matches .mp3.
constexpr std::array kAudioExtensions{".mp3", ".m4a", ".wav", ".aac", ".ogg", ".flac", ".opus"};
constexpr std::array kPdfExtensions{".pdf"};
constexpr int kBadgeRadius = 16;

const QString kNoAddress = QStringLiteral("No signed URL was returned for this asset.");
const QString kNotOffline = QStringLiteral("This asset isn't available offline yet.");
const QString kNoEngine = QStringLiteral("The media viewer is not available on this computer.");
const QString kNotWeb = QStringLiteral("This asset's address is not a web address.");

template <std::size_t N>
bool endsWithOne(const QString& text, const std::array<const char*, N>& extensions) {
  if (text.isEmpty()) return false;
  const QString lower = text.toLower();
  for (const char* e : extensions)
    if (lower.endsWith(QLatin1String(e))) return true;
  return false;
}

// The address's path, or the whole text when it does not parse.
QString pathOf(const QString& address) {
  // Taking the path drops the query, so a signed address ending in notes.pdf?sig=1 is still
  // recognised by .pdf.
  const QUrl url(address, QUrl::StrictMode);
  return url.isValid() && !url.path().isEmpty() ? url.path() : address;
}

template <std::size_t N>
bool matchesExt(const LessonMedia& media, const std::array<const char*, N>& extensions, bool pdf) {
  // Three hints are tried in turn: the address, the content type and the original file name. One
  // match is enough, and a content type that does not match rules nothing out; a file name ending
  // in .pdf still counts under a general binary type.
  if (media.signedUrl && endsWithOne(pathOf(*media.signedUrl), extensions)) return true;
  if (media.contentType && !media.contentType->isEmpty()) {
    const QString type = media.contentType->toLower();
    if (pdf ? type.contains(QLatin1String("pdf")) : type.startsWith(QLatin1String("audio/"))) return true;
  }
  return media.originalFilename && endsWithOne(*media.originalFilename, extensions);
}

// QUrl gives the scheme in lower case, so HTTPS passes as well. File and script addresses are
// refused, and so is a web scheme without a host.
bool isWebAddress(const QUrl& url) {
  return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) &&
         !url.host().isEmpty();
}

QString failureText(const ErrorModel& error) {
  if (error.message && !error.message->isEmpty()) return *error.message;
  return error.title.value_or(QStringLiteral("Something went wrong."));
}

}  // namespace

TopicMediaPane::TopicMediaPane(QString title, LessonMedia media, std::function<void()> onClose,
                               QString profileId, QWidget* parent)
    : QWidget(parent),
      _media(std::move(media)),
      _onClose(std::move(onClose)),
      _profileId(std::move(profileId)) {
  setObjectName(QStringLiteral("topic-media-pane"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QFrame(this);
  header->setObjectName(QStringLiteral("media-header"));
  header->setStyleSheet(QStringLiteral("#media-header { background: %1; border-bottom: 1px solid %2; }")
                            .arg(theme::css(theme::kPanelGrey), theme::css(theme::kCardBorder)));
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(8, 8, 16, 8);
  row->setSpacing(12);
  auto* back = new QToolButton(header);
  back->setObjectName(QStringLiteral("back-to-lessons"));
  back->setToolTip(QStringLiteral("Back to lessons"));
  back->setIcon(theme::icon(QStringLiteral("arrow_back"), theme::color(theme::kNavy), 22));
  back->setIconSize(QSize(22, 22));
  back->setCursor(Qt::PointingHandCursor);
  back->setStyleSheet(theme::iconButtonSheet(4));
  connect(back, &QToolButton::clicked, this, [this] {
    if (_onClose) _onClose();
  });
  row->addWidget(back);
  _kindIcon = new IconBadge(QStringLiteral("description"), theme::color(theme::kWhite),
                            theme::color(theme::kRed), 2 * kBadgeRadius, 18, header);
  _kindIcon->setObjectName(QStringLiteral("media-kind"));
  row->addWidget(_kindIcon);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  _caption = pageText(QString(), {11, QFont::DemiBold}, theme::kBlackMedium, header);
  QFont spaced = _caption->font();
  spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
  _caption->setFont(spaced);
  _title = new ElidedLabel(QString(), 1, header);
  _title->setObjectName(QStringLiteral("media-title"));
  _title->setFont(theme::font({15, QFont::DemiBold}));
  _title->setStyleSheet(theme::textSheet(theme::kNavy));
  _fileName = pageText(QString(), theme::text::kCaption, theme::kBlackMedium, header);
  _fileName->setObjectName(QStringLiteral("media-file-name"));
  texts->addWidget(_caption);
  texts->addWidget(_title);
  texts->addWidget(_fileName);
  row->addLayout(texts, 1);
  column->addWidget(header);

  _body = new QWidget(this);
  _body->setObjectName(QStringLiteral("media-body"));
  // Needed for the palette colour set in syncHeader to be painted; a plain child widget does not
  // fill its background by itself.
  _body->setAutoFillBackground(true);
  _stack = new QStackedLayout(_body);
  _ring = new QWidget(_body);
  auto* ringRow = new QHBoxLayout(_ring);
  BusyButton::Look white;
  white.fontSize = 12;
  // Fill and border are transparent, leaving the white content on the body's own ground.
  white.fill = theme::color(theme::kTransparent);
  white.content = theme::color(theme::kWhite);
  white.border = theme::color(theme::kTransparent);
  auto* ring = new BusyButton(white, _ring);
  ring->setObjectName(QStringLiteral("media-loading"));
  ring->setLoading(true);
  ringRow->addWidget(ring, 0, Qt::AlignCenter);
  _errorView = new QWidget(_body);
  _errorView->setObjectName(QStringLiteral("media-error"));
  auto* errorColumn = new QVBoxLayout(_errorView);
  errorColumn->addStretch(1);
  errorColumn->addWidget(new IconLabel(QStringLiteral("error"), theme::color(theme::kRed), 40, _errorView), 0,
                         Qt::AlignHCenter);
  auto* heading = pageText(QStringLiteral("Could not open this asset."), {16, QFont::DemiBold}, theme::kWhite,
                           _errorView);
  // syncBody looks the heading up by this name and uses the result without a null check, so both
  // spellings must change together.
  heading->setObjectName(QStringLiteral("media-error-heading"));
  errorColumn->addWidget(heading, 0, Qt::AlignHCenter);
  _errorText = pageText(QString(), theme::text::kCaption, theme::kWhite, _errorView);
  _errorText->setObjectName(QStringLiteral("media-error-text"));
  _errorText->setWordWrap(true);
  _errorText->setAlignment(Qt::AlignCenter);
  errorColumn->addWidget(_errorText);
  errorColumn->addStretch(1);
  _stack->addWidget(_ring);
  _stack->addWidget(_errorView);
  column->addWidget(_body, 1);

  // These two calls come last because they use the header widgets, the body and the stack built
  // above.
  syncHeader(title);
  loadIfNeeded();
}

// The counter has to move before dispose. While this destructor runs, a QPointer to the pane is
// not yet null, so the changed number is what tells a woken load to stop.
TopicMediaPane::~TopicMediaPane() {
  // A load the disposal wakes up finds itself stale.
  ++_load;
  if (_surface) _surface->dispose();
}

void TopicMediaPane::setMedia(QString title, LessonMedia media) {
  // The id decides whether the medium is new. With the same id only the title is taken over, so a
  // freshly signed address for the same medium does not interrupt playback.
  if (media.id == _media.id) {
    syncHeader(title);
    return;
  }
  _media = std::move(media);
  syncHeader(title);
  loadIfNeeded();
}

bool TopicMediaPane::isAudio(const LessonMedia& media) { return matchesExt(media, kAudioExtensions, false); }

bool TopicMediaPane::isPdf(const LessonMedia& media) { return matchesExt(media, kPdfExtensions, true); }

// Expects an absolute address or a name relative to the base address given to loadHtml. Quotes and
// angle brackets are percent-encoded to keep the address inside the src attribute: a"b.mp3 becomes
// a%22b.mp3. The text is filled in by a single arg call, which does not read such escapes as
// further place markers.
QString TopicMediaPane::audioHtml(const QString& address) {
  QString source = address;
  source.replace(QLatin1Char('"'), QStringLiteral("%22"));
  source.replace(QLatin1Char('<'), QStringLiteral("%3C"));
  source.replace(QLatin1Char('>'), QStringLiteral("%3E"));
  return QStringLiteral(
             "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
             "<style>html,body{margin:0;height:100%;background:#f5f5f7;}"
             "body{display:flex;flex-direction:column;align-items:center;justify-content:center;gap:32px;"
             "padding:32px 24px;box-sizing:border-box;font-family:sans-serif;}"
             ".disc{width:220px;height:220px;border-radius:50%;background:#1F3463;color:#fff;display:flex;"
             "align-items:center;justify-content:center;font-size:120px;line-height:1;"
             "box-shadow:0 8px 24px rgba(0,0,0,.25);flex:none;}"
             "audio{width:min(480px,92%);flex-shrink:0;}</style></head><body>"
             "<div class=\"disc\" aria-hidden=\"true\">&#9835;</div>"
             "<audio controls autoplay preload=\"metadata\" src=\"%1\"></audio>"
             "</body></html>")
      .arg(source);
}

// Cuts the query and fragment from addresses inside a message, since the query of a signed address
// carries its signature. The cut ends at white space, a quote or an angle bracket, so an address
// ending in a.pdf?sig=1 and followed by "failed" keeps a.pdf and the word after it. Text without
// one of the listed schemes is unchanged.
QString TopicMediaPane::withoutQueries(const QString& text) {
  static const QRegularExpression query(
      QStringLiteral("((?:https?|ovk-local)://[^\\s?#\"'<>]*)[?#][^\\s\"'<>]*"),
      QRegularExpression::CaseInsensitiveOption);
  QString out = text;
  out.replace(query, QStringLiteral("\\1"));
  return out;
}

void TopicMediaPane::syncHeader(const QString& title) {
  const bool audio = isAudio(_media);
  _kindIcon->setIcon(audio ? QStringLiteral("music_note") : QStringLiteral("description"));
  _caption->setText(audio ? QStringLiteral("AUDIO") : QStringLiteral("DOCUMENT"));
  _title->setFullText(title);
  const QString file = _media.originalFilename.value_or(QString());
  _fileName->setText(file);
  // Hidden rather than left blank, so the header keeps no empty line for a medium without a file
  // name.
  _fileName->setVisible(!file.isEmpty());
  QPalette ground = _body->palette();
  ground.setColor(QPalette::Window, theme::color(audio ? theme::kPanelGrey : theme::kDarkGrey));
  _body->setPalette(ground);
}

// Error texts reach the body through here, so a message from a failed download is shown without
// its query.
void TopicMediaPane::setError(const QString& text) {
  _error = withoutQueries(text);
  syncBody();
}

void TopicMediaPane::syncBody() {
  // The order is the priority: an error covers a web view that is ready, and the ring shows when
  // there is neither.
  if (_error) {
    _errorText->setText(*_error);
    // Dark text on the light audio body, white on the dark one.
    const QRgb ink = isAudio(_media) ? theme::kNavy : theme::kWhite;
    _errorText->setStyleSheet(theme::textSheet(ink));
    _errorView->findChild<QLabel*>(QStringLiteral("media-error-heading"))
        ->setStyleSheet(theme::textSheet(ink));
    _stack->setCurrentWidget(_errorView);
  } else if (_webviewReady && _surface) {
    _stack->setCurrentWidget(_surface);
  } else {
    _stack->setCurrentWidget(_ring);
  }
}

void TopicMediaPane::loadIfNeeded() {
  // An id alone is enough to go on, since the resolver may find a stored file for it; the pane
  // gives up here only when both address and id are missing.
  const bool hasUrl = _media.signedUrl && !_media.signedUrl->isEmpty();
  if (!hasUrl && _media.id.isEmpty()) {
    setError(kNoAddress);
    return;
  }
  if (_loadedMediaId && *_loadedMediaId == _media.id) return;
  // Taking a new number makes a load that is still waiting stale.
  const quint64 load = ++_load;
  syncBody();

  // The lambda captures nothing and takes its values as parameters, because a coroutine keeps
  // parameters in its own frame while captures would die with the temporary lambda. Up to the
  // first co_await it runs inside loadIfNeeded, so the pane is used without asking current().
  [](QPointer<TopicMediaPane> pane, LessonMedia media, QString profileId, quint64 load) -> QCoro::Task<void> {
    const auto current = [&] { return pane && pane->_load == load; };
    const MediaSource source = AppEnv::shared<MediaResolver>()->resolve(media.id, profileId, media.signedUrl);
    if (source.location.isEmpty()) {
      pane->setError(kNotOffline);
      co_return;
    }
    const QUrl remote(source.location, QUrl::StrictMode);
    // The web check is for remote sources alone; a local location is a file path and goes through
    // a virtual host instead.
    if (!source.isLocal() && !isWebAddress(remote)) {
      pane->setError(kNotWeb);
      co_return;
    }
    const bool audio = isAudio(media);
    // Audio wins when both match, as for a file named notes.pdf with the type audio/mpeg.
    const bool pdf = isPdf(media) && !audio;
    // The PDF is fetched or copied while the web view starts.
    std::optional<QCoro::Task<ResultError<QString>>> prepared;
    if (pdf) {
      prepared = source.isLocal() ? PdfJsAssets::instance().useLocalPdf(source.location, media.id)
                                  : PdfJsAssets::instance().downloadPdf(remote);
    }

    // Created for the first medium that gets this far and reused afterwards. A null result means
    // there is no web engine to show anything with.
    if (!pane->_surface) {
      WebSurface* surface = WebSurface::create(WebSurface::Kind::Local, pane->_body);
      if (!surface) {
        pane->setError(kNoEngine);
        co_return;
      }
      surface->initialize();
      surface->setBackgroundColor(Qt::transparent);
      pane->_surface = surface;
      pane->_stack->addWidget(surface);
    }
    // Set before the content has loaded, so from here the web view rather than the ring is what
    // syncBody shows when there is no error.
    pane->_webviewReady = true;
    pane->syncBody();

    // A local file is served under the local media host, from its own folder.
    const auto localAddress = [&]() -> std::optional<QString> {
      const QFileInfo file(source.location);
      if (!pane->_mediaHostMapped) {
        if (!pane->_surface->mapVirtualHost(settings().localMediaHost, file.absolutePath()))
          return std::nullopt;
        pane->_mediaHostMapped = true;
      }
      // The name becomes part of an address, so its special characters are encoded: "unit 1#a.mp3"
      // turns into unit%201%23a.mp3. Unencoded, the # would start a fragment and cut the name
      // short.
      return QString::fromLatin1(QUrl::toPercentEncoding(file.fileName()));
    };

    bool loaded = false;
    if (audio) {
      QUrl base;
      QString address = source.location;
      if (source.isLocal()) {
        const auto name = localAddress();
        if (!name) {
          pane->setError(kNotOffline);
          co_return;
        }
        // The page names a local file by its encoded name alone, which resolves against this base.
        // A remote address is absolute, and its base stays empty.
        base = QUrl(QStringLiteral("https://") + settings().localMediaHost + QLatin1Char('/'));
        address = *name;
      }
      QPointer<WebSurface> surface = pane->_surface;
      const QString html = audioHtml(address);
      loaded = co_await surface->loadHtml(html, base);
    } else if (pdf) {
      const auto extracted = co_await PdfJsAssets::instance().ensureExtracted();
      // During a wait the pane may be deleted or given another medium, so this is asked after the
      // wait and before the pane is touched again.
      if (!current()) co_return;
      if (!extracted.succeeded()) {
        pane->setError(failureText(extracted.error()));
        co_return;
      }
      if (!pane->_pdfHostMapped) {
        // Storing the result means that a refused mapping is tried again with the next PDF.
        pane->_pdfHostMapped = pane->_surface->mapVirtualHost(settings().pdfViewerHost, extracted.value());
      }
      // Started before the web view, this may be finished by now. It is awaited after the
      // extraction because the viewer address needs both the mapped viewer folder and the prepared
      // file.
      auto task = std::move(*prepared);
      const auto relative = co_await std::move(task);
      if (!current()) co_return;
      if (!relative.succeeded()) {
        pane->setError(failureText(relative.error()));
        co_return;
      }
      // The whole value is encoded, slashes included, because it stands in a query: a/b.pdf is
      // passed as a%2Fb.pdf.
      const QUrl viewer(QStringLiteral("https://") + settings().pdfViewerHost +
                        QStringLiteral("/viewer.html?file=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(relative.value())));
      QPointer<WebSurface> surface = pane->_surface;
      loaded = co_await surface->loadUrl(viewer);
    } else {
      // Media that are neither audio nor PDF get no page of their own; the web view opens the
      // remote address, or the local file under the media host.
      QUrl address = remote;
      if (source.isLocal()) {
        const auto name = localAddress();
        if (!name) {
          pane->setError(kNotOffline);
          co_return;
        }
        address = QUrl(QStringLiteral("https://") + settings().localMediaHost + QLatin1Char('/') + *name);
      }
      QPointer<WebSurface> surface = pane->_surface;
      loaded = co_await surface->loadUrl(address);
    }
    // One check serves the three branches above, each of which ends in a wait.
    if (!current()) co_return;
    if (!loaded) {
      pane->setError(QStringLiteral("The page could not be loaded."));
      co_return;
    }
    // Recorded after success alone, since loadIfNeeded skips a medium whose id stands here; a
    // failed load leaves the field as it was.
    pane->_loadedMediaId = media.id;
  }(this, _media, _profileId, load);
}

}  // namespace ovk::student
