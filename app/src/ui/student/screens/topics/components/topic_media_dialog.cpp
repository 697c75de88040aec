/*
 * Shows one lesson medium under a header, switching the body between a busy ring, an error text
 * and a web view. The constructor builds the widgets, then syncHeader and loadIfNeeded fill them;
 * setMedia repeats those two steps for a medium with another id. Loading is a coroutine that
 * resolves the source, prepares a page, starts the web view, then serves and loads the page. It
 * shares _load with the pane: each new load raises the number, and a coroutine that resumes with
 * an older one stops without touching the widgets.
 */
#include "ui/student/screens/topics/components/topic_media_dialog.h"

#include "core/platform/scope/app_env.h"
#include "core/services/offline_media/media_resolver.h"
#include "ui/shared/components/loaders/spinning_ring.h"
#include "ui/shared/components/page_parts.h"
#include "ui/shared/components/style/elided_label.h"
#include "ui/shared/components/style/icon_label.h"
#include "ui/shared/components/style/theme.h"
#include "ui/student/screens/topics/components/icon_badge.h"
#include "ui/student/shared/components/medium_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace ovk::student {

namespace {

// Entries are lower case and keep their dot, because endsWithOne lowers the text but not the
// extension.
constexpr std::array kAudioExtensions{".mp3", ".m4a", ".wav", ".aac", ".ogg", ".flac", ".opus"};
constexpr std::array kPdfExtensions{".pdf"};
constexpr int kBadgeRadius = 16;

const QString kNoAddress = QStringLiteral("No signed URL was returned for this asset.");
const QString kNotOffline = QStringLiteral("This asset isn't available offline yet.");

// Ignores the text's case, so "Song.MP3" matches ".mp3"; empty text matches nothing.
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
  // Dropping the query lets the extension be the end of the text: "/a/unit.pdf?sig=1" ends in "1",
  // its path in ".pdf".
  const QUrl url(address, QUrl::StrictMode);
  return url.isValid() && !url.path().isEmpty() ? url.path() : address;
}

// One hit among address path, content type and original file name is enough, so a wrong or absent
// extension in one can be made up for by another. Audio needs the type to begin with "audio/",
// while for a PDF "pdf" may stand anywhere in it, as in "application/x-pdf". A ".pdf" address with
// the type "audio/mpeg" therefore passes both tests, and callers ask isAudio first.
template <std::size_t N>
bool matchesExt(const LessonMedia& media, const std::array<const char*, N>& extensions, bool pdf) {
  if (media.signedUrl && endsWithOne(pathOf(*media.signedUrl), extensions)) return true;
  if (media.contentType && !media.contentType->isEmpty()) {
    const QString type = media.contentType->toLower();
    if (pdf ? type.contains(QLatin1String("pdf")) : type.startsWith(QLatin1String("audio/"))) return true;
  }
  return media.originalFilename && endsWithOne(*media.originalFilename, extensions);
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
  column->addWidget(buildHeader());
  column->addWidget(buildBody(), 1);

  // Both calls use widgets made by buildHeader and buildBody, whose pointers have no value before
  // that, so they must stay last.
  syncHeader(title);
  loadIfNeeded();
}

QWidget* TopicMediaPane::buildHeader() {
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
    // Calling an empty std::function would throw, so a pane without a close handler ignores the
    // press.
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
  _title = new ElidedLabel(QString(), 1, {15, QFont::DemiBold}, theme::kNavy, header);
  _title->setObjectName(QStringLiteral("media-title"));
  _fileName = pageText(QString(), theme::text::kCaption, theme::kBlackMedium, header);
  _fileName->setObjectName(QStringLiteral("media-file-name"));
  texts->addWidget(_caption);
  texts->addWidget(_title);
  texts->addWidget(_fileName);
  row->addLayout(texts, 1);
  return header;
}

QWidget* TopicMediaPane::buildBody() {
  _body = new QWidget(this);
  _body->setObjectName(QStringLiteral("media-body"));
  // The ground colour that syncHeader puts in the palette is painted only with this set.
  _body->setAutoFillBackground(true);
  _stack = new QStackedLayout(_body);
  _ring = new QWidget(_body);
  auto* ringRow = new QHBoxLayout(_ring);
  auto* ring = new SpinningRing(theme::color(theme::kWhite), kBusyRingSize, kBusyRingLine, _ring);
  ring->setObjectName(QStringLiteral("media-loading"));
  ringRow->addWidget(ring, 0, Qt::AlignCenter);
  // Needs _body as its parent and sets _errorView, so it runs between creating the one and
  // stacking the other.
  buildErrorView();
  _view = new MediumView(Qt::transparent, _body);
  // The first widget added to a stacked layout becomes the current one, so the ring shows until
  // syncBody picks another.
  _stack->addWidget(_ring);
  _stack->addWidget(_errorView);
  _stack->addWidget(_view);
  return _body;
}

void TopicMediaPane::buildErrorView() {
  _errorView = new QWidget(_body);
  _errorView->setObjectName(QStringLiteral("media-error"));
  auto* errorColumn = new QVBoxLayout(_errorView);
  errorColumn->addStretch(1);
  errorColumn->addWidget(new IconLabel(QStringLiteral("error"), theme::color(theme::kRed), 40, _errorView), 0,
                         Qt::AlignHCenter);
  auto* heading = pageText(QStringLiteral("Could not open this asset."), {16, QFont::DemiBold}, theme::kWhite,
                           _errorView);
  // syncBody looks the heading up by this name and uses the result unchecked, so the two strings
  // must stay equal.
  heading->setObjectName(QStringLiteral("media-error-heading"));
  errorColumn->addWidget(heading, 0, Qt::AlignHCenter);
  _errorText = pageText(QString(), theme::text::kCaption, theme::kWhite, _errorView);
  _errorText->setObjectName(QStringLiteral("media-error-text"));
  _errorText->setWordWrap(true);
  _errorText->setAlignment(Qt::AlignCenter);
  errorColumn->addWidget(_errorText);
  errorColumn->addStretch(1);
}

TopicMediaPane::~TopicMediaPane() {
  // A load the disposal wakes up finds itself stale.
  ++_load;
  // Deleted here rather than with the other children in the base destructor: the QPointer held by
  // a load is not cleared yet at this point, and _load can still be read for the stale check.
  delete _view;
}

WebSurface* TopicMediaPane::surface() const { return _view->surface(); }

void TopicMediaPane::setMedia(QString title, LessonMedia media) {
  // Sameness goes by id alone. With an equal id only the header is refreshed, and the medium held
  // so far stays, its address included.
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

void TopicMediaPane::syncHeader(const QString& title) {
  // Reads the type from _media, not from an argument, so setMedia has to store the new medium
  // before calling this.
  const bool audio = isAudio(_media);
  _kindIcon->setIcon(audio ? QStringLiteral("music_note") : QStringLiteral("description"));
  _caption->setText(audio ? QStringLiteral("AUDIO") : QStringLiteral("DOCUMENT"));
  _title->setFullText(title);
  const QString file = _media.originalFilename.value_or(QString());
  _fileName->setText(file);
  _fileName->setVisible(!file.isEmpty());
  QPalette ground = _body->palette();
  ground.setColor(QPalette::Window, theme::color(audio ? theme::kPanelGrey : theme::kDarkGrey));
  _body->setPalette(ground);
}

void TopicMediaPane::setError(const QString& text) {
  _error = withoutAddressQueries(text);
  syncBody();
}

// An error outranks the web view, and the web view outranks the ring. _webviewReady stays true
// once set, so the ring belongs to the first start of the web view only.
void TopicMediaPane::syncBody() {
  if (_error) {
    _errorText->setText(*_error);
    // Dark text on the light audio body, white on the dark one.
    const QRgb ink = isAudio(_media) ? theme::kNavy : theme::kWhite;
    _errorText->setStyleSheet(theme::textSheet(ink));
    _errorView->findChild<QLabel*>(QStringLiteral("media-error-heading"))
        ->setStyleSheet(theme::textSheet(ink));
    _stack->setCurrentWidget(_errorView);
  } else if (_webviewReady) {
    _stack->setCurrentWidget(_view);
  } else {
    _stack->setCurrentWidget(_ring);
  }
}

void TopicMediaPane::loadIfNeeded() {
  // An id without an address is still worth trying, since the resolver looks the medium up by id
  // and profile; only when both are missing is there nothing to resolve.
  const bool hasUrl = _media.signedUrl && !_media.signedUrl->isEmpty();
  if (!hasUrl && _media.id.isEmpty()) {
    setError(kNoAddress);
    return;
  }
  if (_loadedMediaId && *_loadedMediaId == _media.id) return;
  // Makes earlier loads stale. If load 1 is suspended when another medium raises _load to 2, its
  // check compares 2 with 1 on waking and it ends there.
  const quint64 load = ++_load;
  syncBody();

  // The lambda captures nothing and takes its data as parameters: those are copied into the
  // coroutine's frame, whereas captures would die with the temporary lambda at the end of this
  // statement, while the coroutine may still be suspended.
  [](QPointer<TopicMediaPane> pane, LessonMedia media, QString profileId, quint64 load) -> QCoro::Task<void> {
    // The pane is tested before its counter, as the pane may have been destroyed during a wait.
    const auto current = [&] { return pane && pane->_load == load; };
    const MediaSource source = AppEnv::shared<MediaResolver>()->resolve(media.id, profileId, media.signedUrl);
    if (source.location.isEmpty()) {
      pane->setError(kNotOffline);
      co_return;
    }
    // The page is prepared (a PDF fetched or copied) while the web view starts.
    auto preparing = isAudio(media) ? prepareMediumPage(source, MediumShape::mediaPage, media.id, &audioHtml)
                     : isPdf(media) ? prepareMediumPage(source, MediumShape::pdfViewer, media.id)
                                    : prepareMediumPage(source, MediumShape::ownAddress, media.id);
    if (!pane->_view->ensureSurface()) {
      pane->setError(medium_text::kNoWebView);
      co_return;
    }
    // Set before the page is ready, so the view replaces the ring while the preparation may still
    // be running.
    pane->_webviewReady = true;
    pane->syncBody();
    ResultError<MediumPage> page = co_await std::move(preparing);
    // The medium may have changed or the pane gone during the wait, so this check comes before any
    // use of the pane, for failures too: an old load's error must not cover a newer medium.
    if (!current()) co_return;
    if (!page) {
      pane->setError(mediumFailureText(page.error()));
      co_return;
    }
    // Serving comes before loading, and a returned text means that it failed, so the load is not
    // tried.
    if (const auto failed = pane->_view->serve(page.value())) {
      pane->setError(*failed);
      co_return;
    }
    auto loading = pane->_view->load(page.value());
    const bool loaded = co_await std::move(loading);
    if (!current()) co_return;
    if (!loaded) {
      pane->setError(medium_text::kPageDidNotLoad);
      co_return;
    }
    // Recorded only after a successful load, because loadIfNeeded takes a matching id to mean that
    // there is nothing left to do.
    pane->_loadedMediaId = media.id;
  }(this, _media, _profileId, load);
}

}  // namespace ovk::student
