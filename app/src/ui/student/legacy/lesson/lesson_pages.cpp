/*
 * Builds the pages on which a legacy lesson is opened, viewed and left for its neighbours.
 * LessonShowScreen makes a viewer with a title row or narration bar, then hands its lesson to the
 * LessonProvider; the footers follow that provider and offer the lessons before and after, whose
 * buttons push the lesson page again. LessonViewScreen frames a routed page with the same kind of
 * footer. Both screens place their parts by hand on a tiled ground, so they watch it for resizes,
 * and the coroutines hold their widget by QPointer, because it may be deleted while they wait.
 */
#include "ui/student/legacy/lesson/lesson_pages.h"

#include "core/models/file_model.h"
#include "core/models/lesson.h"
#include "core/providers/full_screen_provider.h"
#include "core/providers/lesson_provider.h"
#include "core/providers/lesson_tracking_provider.h"
#include "core/providers/topic_provider.h"
#include "ui/shared/components/app_bar/app_bar_widget.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/shared/components/style/theme.h"
#include "ui/shared/components/tiled_background.h"
#include "ui/student/shared/components/downloads/download_buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ovk::student::legacy {

namespace {

// The lesson pages' margin around their parts.
constexpr int kPageMargin = 10;

// A missing lesson and a lesson without a title both give an empty string, so callers need no
// check of their own.
QString titleOf(const std::shared_ptr<persisted::Lesson>& lesson) {
  return lesson && lesson->title ? *lesson->title : QString();
}

// The lesson media's kind for the title icon: video, audio, read notes or a document.
QString fileTypeIcon(const std::shared_ptr<persisted::Lesson>& lesson) {
  // The conditional yields a temporary, and binding it to a const reference keeps it alive until
  // the function returns.
  const auto& type = lesson && lesson->media ? lesson->media->fileType : nullptr;
  // A missing lesson, media, type or id counts as 0 and so gets the document icon of the default
  // case.
  switch (type && type->id ? *type->id : 0) {
    case 4:
      return QStringLiteral("ondemand_video");
    case 3:
      return QStringLiteral("audiotrack");
    case 2:
      return QStringLiteral("menu_book");
    default:
      return QStringLiteral("description");
  }
}

QFrame* pageDivider() {
  auto* line = new QFrame;
  // Only the width is fixed, so the row that takes the line decides its height.
  line->setFixedWidth(1);
  line->setStyleSheet(theme::fillSheet(theme::kWhite));
  return line;
}

}  // namespace

// ---- Small parts ----

LabelWidget::LabelWidget(const QString& text, int fontSize, QWidget* parent) : ElidedLabel(text, 3, parent) {
  setFont(theme::textFont(fontSize));
  setStyleSheet(theme::textSheet(theme::kNavy));
}

ScreenTitleWidget::ScreenTitleWidget(const QString& text, QColor color, QWidget* parent)
    : ElidedLabel(text, 1, parent) {
  setObjectName(QStringLiteral("screen-title"));
  setFont(theme::textFont(20, QFont::Bold));
  setStyleSheet(theme::textSheet(color.rgba()));
}

IconButtonWidget::IconButtonWidget(std::function<void()> onTap, bool mirrored, QWidget* parent)
    : QWidget(parent), _button(new QToolButton(this)) {
  setFixedSize(75, 75);
  QPixmap arrow = theme::iconPixmap(QStringLiteral("reply"), Qt::white, 44, devicePixelRatioF());
  // A negative x scale flips the arrow left to right, so one icon serves both directions; the Next
  // side asks for it.
  if (mirrored) arrow = arrow.transformed(QTransform().scale(-1, 1));
  _button->setObjectName(QStringLiteral("neighbour-button"));
  _button->setIcon(QIcon(arrow));
  _button->setIconSize(QSize(44, 44));
  _button->setAutoRaise(true);
  _button->setCursor(Qt::PointingHandCursor);
  _button->setStyleSheet(theme::iconButtonSheet());
  // The fixed size set above already applies, so rect() is 75 by 75 here and the button never
  // needs placing again.
  _button->setGeometry(rect());
  connect(_button, &QToolButton::clicked, this, [onTap = std::move(onTap)] {
    if (onTap) onTap();
  });
}

void IconButtonWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(rect().topLeft(), rect().bottomRight());
  // The same colour at 0 and 0.4 keeps the first 40 percent of the diagonal plain red; the fade to
  // black takes up the rest.
  g.setColorAt(0, QColor::fromRgba(theme::kDarkRed));
  g.setColorAt(0.4, QColor::fromRgba(theme::kDarkRed));
  g.setColorAt(1, Qt::black);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(rect());
}

NeighbourButtonsWidget::NeighbourButtonsWidget(LegacyContext context,
                                               std::shared_ptr<persisted::Lesson> lesson, Side side,
                                               QWidget* parent)
    : QWidget(parent), _lesson(std::move(lesson)) {
  const bool next = side == Side::Next;
  setObjectName(next ? QStringLiteral("next-buttons") : QStringLiteral("previous-buttons"));
  // The lambda holds its own copies of the context and the lesson. The lesson travels as the
  // route's extra, a std::any holding a shared_ptr to persisted::Lesson, so whoever unpacks it
  // must ask for exactly that type.
  _icon = new IconButtonWidget(
      [context, lesson = _lesson] { context.pushNamed(QStringLiteral("lesson-show-page"), {}, lesson); },
      next);
  auto* title = new LabelWidget(titleOf(_lesson), 20);
  title->setObjectName(QStringLiteral("neighbour-title"));
  title->setAlignment((next ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  auto* caption = new LabelWidget(next ? QStringLiteral("Next") : QStringLiteral("Previous"), 18);
  caption->setObjectName(QStringLiteral("neighbour-caption"));
  caption->setAlignment((next ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignBottom);
  // Drops the tooltip that LabelWidget gives its text, as the caption is a single short word.
  caption->setToolTip({});
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  if (next) {
    row->addWidget(title, 1);
    row->addWidget(_icon);
  } else {
    row->addWidget(_icon);
    row->addWidget(title, 1);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(row);
  layout->addWidget(caption);
}

FileViewerFooterWidget::FileViewerFooterWidget(LegacyContext context, int height, QWidget* parent)
    : QWidget(parent), _context(std::move(context)) {
  setObjectName(QStringLiteral("file-viewer-footer"));
  setFixedHeight(height);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(20);
  auto* rebuild = new Rebuild(this, [this] { sync(); });
  rebuild->follow(_context.find<LessonProvider>());
  sync();
}

// Compares the provider's neighbours with those shown, by pointer and not by content, and fills
// the row anew when they differ. A lesson loaded again as a new object therefore counts as a
// change.
void FileViewerFooterWidget::sync() {
  auto* lessons = _context.find<LessonProvider>();
  const auto before = lessons ? lessons->previousLesson() : nullptr;
  const auto after = lessons ? lessons->nextLesson() : nullptr;
  // The row is kept only if both sides exist and match. At the first lesson `before` is null and
  // so is _previous, the test fails, and the row is made again on each call.
  if (_previous && _previous->lesson() == before && _next && _next->lesson() == after) return;
  // Deleting also clears the QPointers, so a side that gets no new neighbour reads as null in
  // previous() and next().
  delete _previous;
  delete _next;
  // takeAt hands over ownership of the item, hence the delete. Without emptying the row, the
  // stretches of earlier calls would pile up and push the buttons out of place.
  auto* row = static_cast<QHBoxLayout*>(layout());
  while (row->count()) delete row->takeAt(0);
  if (before) {
    _previous = new NeighbourButtonsWidget(_context, before, NeighbourButtonsWidget::Side::Previous);
    row->addWidget(_previous, 1, Qt::AlignBottom);
  } else {
    // An empty side still takes its half of the width, so a lone Next stays in the right half and
    // a lone Previous in the left.
    row->addStretch(1);
  }
  if (after) {
    _next = new NeighbourButtonsWidget(_context, after, NeighbourButtonsWidget::Side::Next);
    row->addWidget(_next, 1, Qt::AlignBottom);
  } else {
    row->addStretch(1);
  }
}

// ---- Bookmark ----

LessonBookmarkButton::LessonBookmarkButton(std::shared_ptr<persisted::Lesson> lesson, QColor color,
                                           QWidget* parent)
    : QToolButton(parent), _lesson(std::move(lesson)) {
  setObjectName(QStringLiteral("bookmark-lesson"));
  setIcon(theme::icon(QStringLiteral("bookmark_add_outlined"), color, 28));
  setIconSize(QSize(28, 28));
  setMinimumSize(45, 45);
  setAutoRaise(true);
  setCursor(Qt::PointingHandCursor);
  setToolTip(QStringLiteral("Bookmark lesson"));
  setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
  // A lesson without an id has nothing to record the bookmark under.
  setEnabled(_lesson && _lesson->id);
  connect(this, &QToolButton::clicked, this, [this] {
    if (_lesson && _lesson->id) bookmark(this, *_lesson->id, _tracking);
  });
}

// Static, with everything it needs passed by value, so nothing in it depends on the button living
// on. The button may be deleted during the wait, and `self` is then null: the bookmark has been
// requested, but no message is shown and no signal sent.
QCoro::Task<void> LessonBookmarkButton::bookmark(QPointer<LessonBookmarkButton> self, qint64 lessonId,
                                                 LessonTrackingService tracking) {
  auto adding = tracking.addLessonTrack(lessonId, QString::fromLatin1(LessonTrackingService::kBookmark));
  co_await std::move(adding);
  if (!self) co_return;
  SnackBar::hideCurrent(self);
  SnackBar::show(self, QStringLiteral("Success"), QStringLiteral("Saved to bookmarks!"),
                 CustomSnackBarType::success(), std::chrono::seconds(5));
  Q_EMIT self->bookmarked();
}

// ---- Viewers ----

LessonFileViewerWidget::LessonFileViewerWidget(LegacyContext context, std::shared_ptr<FileModel> file,
                                               QWidget* parent)
    : QWidget(parent), _context(std::move(context)) {
  setObjectName(QStringLiteral("lesson-file-viewer"));
  auto* lessons = _context.find<LessonProvider>();
  // This is the provider's lesson, not one handed in by the page. The viewer made in the page's
  // constructor sees what was current before start() sets the page's lesson; a viewer made later
  // by the notes toggle sees the one current at that time.
  _lesson = lessons ? lessons->lesson() : nullptr;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Without a file there is only the error text: _fileWidget stays null and onShown() is never
  // connected, so no progress is reported.
  if (!file) {
    layout->addWidget(viewerErrorLabel(somethingWentWrongText()));
    return;
  }
  _fileWidget = new FileWidget(_context, std::move(file), [this] { onShown(); });
  layout->addWidget(_fileWidget);
}

// Runs whenever the file widget calls back. The counter goes up only after the checks have passed,
// so it counts the updates asked for, not the callbacks received.
void LessonFileViewerWidget::onShown() {
  if (!_lesson || _lesson->type != QStringLiteral("topic")) return;
  auto* topics = _context.find<TopicProvider>();
  if (!topics) return;
  ++_progressCalls;
  topics->updateProgress();  // not waited for
}

NotesViewWidget::NotesViewWidget(LegacyContext context, const QString& title, std::shared_ptr<FileModel> file,
                                 QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("notes-view"));
  auto* heading = new QLabel(title);
  heading->setObjectName(QStringLiteral("notes-title"));
  heading->setTextFormat(Qt::PlainText);
  heading->setFont(theme::textFont(16, QFont::Light));
  heading->setStyleSheet(theme::textSheet(theme::kWhite));
  auto* bar = new AppBarWidget(heading, context);
  // Chooses the body in order: no file gives the error text, a PDF the document viewer, and any
  // other kind of file the video player. The file is moved from only after isPdf() has looked at
  // it.
  if (!file) {
    _body = viewerErrorLabel(somethingWentWrongText());
  } else if (FileWidget::isPdf(file)) {
    _body = new PDFViewer(context, std::move(file));
  } else {
    _body = new VideoPlayer(context, std::move(file));
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(_body, 1);
}

AudioPlayerBar::AudioPlayerBar(LegacyContext context, std::shared_ptr<FileModel> file,
                               std::shared_ptr<persisted::Lesson> lesson, bool showPlayer,
                               std::function<void()> onToggleNotes, const AudioPlayerMaker& makePlayer,
                               QWidget* parent)
    : QFrame(parent) {
  setObjectName(QStringLiteral("audio-player-bar"));
  // The sheet is built from the object name, so the name has to be set first.
  setStyleSheet(theme::panelSheet(objectName(), theme::kNavy));
  const QColor red = QColor::fromRgba(theme::kDarkRed);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 6, 12, 6);
  row->addWidget(new ScreenTitleWidget(titleOf(lesson), Qt::white), 2);
  // _player stays null when no player is shown; LessonShowScreen::build() reads that to tell which
  // form of the bar it has.
  if (showPlayer) {
    row->addWidget(pageDivider());
    _player = new AudioMPlayer(file, makePlayer, red);
    row->addWidget(_player, 3);
    row->addWidget(pageDivider());
  } else {
    // Takes the same share of 3 as the player would, so the title and the buttons keep about the
    // same places in both forms.
    row->addStretch(3);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  // The scope is tested on its own as well, since the buttons take it by reference.
  if (AppScope* scope = context.scope; scope && context.hasDownloadQueues()) {
    buttons->addWidget(new LessonDownloadButton(*scope, lesson, theme::kDarkRed));
    buttons->addWidget(new PauseDownloadsButton(*scope, theme::kDarkRed));
  }
  buttons->addWidget(new LessonBookmarkButton(lesson, red));
  _toggle = new QToolButton;
  _toggle->setObjectName(QStringLiteral("toggle-notes"));
  _toggle->setIcon(theme::icon(QStringLiteral("notes"), red, 28));
  _toggle->setIconSize(QSize(28, 28));
  _toggle->setAutoRaise(true);
  _toggle->setToolTip(QStringLiteral("Toggle Notes"));
  _toggle->setCursor(Qt::PointingHandCursor);
  connect(_toggle, &QToolButton::clicked, this, [onToggleNotes = std::move(onToggleNotes)] {
    if (onToggleNotes) onToggleNotes();
  });
  buttons->addWidget(_toggle);
  buttons->addStretch(1);
  row->addLayout(buttons, 2);
}

// ---- Lesson view shell ----

LessonViewScreen::LessonViewScreen(LegacyContext context, QWidget* outlet, QWidget* parent)
    : QWidget(parent), _context(std::move(context)), _outlet(outlet) {
  setObjectName(QStringLiteral("lesson-view-shell"));
  auto* bar = new AppBarWidget(nullptr, _context);
  _ground = new TiledBackground;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(_ground, 1);
  // The outlet becomes a child of the ground but joins no layout; sync() gives it its place. The
  // footer is made after it and so lies above it where the two overlap.
  _outlet->setParent(_ground);
  _footer = new FileViewerFooterWidget(_context, kFooterHeight, _ground);
  // Installed once the footer exists, as a resize leads to sync(), which places the footer without
  // a null check.
  _ground->installEventFilter(this);
  auto* rebuild = new Rebuild(this, [this] { sync(); });
  rebuild->follow(_context.find<LessonProvider>());
  rebuild->follow(_context.find<TopicProvider>());
  sync();
}

// Serves both provider changes and resizes: the title is replaced only if its text changed, while
// the places are worked out on every call.
void LessonViewScreen::sync() {
  auto* lessons = _context.find<LessonProvider>();
  const QString title = titleOf(lessons ? lessons->lesson() : nullptr);
  // Compares the full text, since the text on display may have been cut with an ellipsis.
  if (!_title || _title->fullText() != title) {
    delete _title;
    _title = new ScreenTitleWidget(title, QColor::fromRgba(theme::kNavy), _ground);
    _title->setAlignment(Qt::AlignCenter);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    _title->show();
  }
  const int w = window()->width();
  const int h = window()->height();
  const int page = _ground->width();
  // Never below 0, because std::clamp needs its lower bound not to exceed the upper one; a ground
  // narrower than both margins would break that.
  const int inner = std::max(0, page - 2 * kPageMargin);
  _title->setGeometry(kPageMargin, kPageMargin, inner, 40);
  // In a window 1200 wide with a ground of 950, inner is 930 and the box is 1200 - 410 = 790 wide,
  // starting at (950 - 790) / 2 = 80. In a narrow window the width stops at 0.
  const int boxW = std::clamp(w - 410, 0, inner);
  _outlet->setGeometry((page - boxW) / 2, 105, boxW,
                       std::clamp(h - 300, 0, std::max(0, _ground->height() - 105)));
  // The footer keeps the lesson page's bottom margin, so its captions sit at the same place on both pages.
  const int footW = std::clamp(w - 370, 0, inner);
  _footer->setGeometry((page - footW) / 2, _ground->height() - kPageMargin - kFooterHeight, footW,
                       kFooterHeight);
}

// Placed when the ground has its size, which follows the page's own resize.
bool LessonViewScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _ground && event->type() == QEvent::Resize) sync();
  // The event is only observed, and the base class's answer lets the ground handle its resize as
  // usual.
  return QWidget::eventFilter(watched, event);
}

// ---- Lesson page ----

LessonShowScreen::LessonShowScreen(LegacyContext context, std::shared_ptr<persisted::Lesson> lesson,
                                   AudioPlayerMaker makePlayer, QWidget* parent)
    : QWidget(parent),
      _context(std::move(context)),
      _lesson(std::move(lesson)),
      _makePlayer(std::move(makePlayer)) {
  setObjectName(QStringLiteral("lesson-show-page"));
  _bar = new AppBarWidget(nullptr, _context);
  _ground = new TiledBackground;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(_bar);
  layout->addWidget(_ground, 1);
  _ground->installEventFilter(this);
  auto* rebuild = new Rebuild(this, [this] { build(); });
  // Entering or leaving full screen runs build() again, which keeps the viewer and remakes the
  // parts around it.
  rebuild->follow(_context.find<FullScreenProvider>());
  build();
  // After the first frame, as the viewer made above remembered the lesson current before.
  QTimer::singleShot(0, this, [this] { start(this); });
}

// Sets the current lesson, then updates the history, each step waiting for the one before. `self`
// needs no check at the start, as the timer is bound to the page and does not fire once it is
// gone; after each wait it may be null. A missing provider only skips its step, and started() is
// still emitted.
QCoro::Task<void> LessonShowScreen::start(QPointer<LessonShowScreen> self) {
  auto* lessons = self->_context.find<LessonProvider>();
  if (lessons) {
    auto setting = lessons->setLesson(self->_lesson);
    co_await std::move(setting);
  }
  if (!self) co_return;
  if (auto* tracking = self->_context.find<LessonTrackingProvider>()) {
    auto updating = tracking->updateHistory();
    co_await std::move(updating);
  }
  if (self) Q_EMIT self->started();
}

// Brings the parts in line with full screen and the notes toggle. It runs from the constructor, on
// full screen changes and after a toggle, so it must cope with parts that already exist.
void LessonShowScreen::build() {
  auto* full = _context.find<FullScreenProvider>();
  const bool fullScreen = full && full->isFullScreen();
  // The lesson is used without a check, here and in place(), so the page must be made with a
  // non-null one.
  const bool audioNotes = _lesson->audioNotes != nullptr;
  // _showAudioNotes starts as true, so a narrated lesson opens with its notes in the viewer and
  // the player in the bar. After a toggle the viewer takes the media itself and the bar loses its
  // player. Without notes the flag has no effect.
  const bool showNotes = audioNotes && _showAudioNotes;
  // The viewer is made anew only to show the other file: full screen keeps
  // it, so the document, the video or the narration's view goes on from
  // where it was, and its own control leads back out.
  if (!_viewer || _viewerShowsNotes != showNotes) {
    delete _viewer;
    _viewer = new LessonFileViewerWidget(_context, showNotes ? _lesson->audioNotes : _lesson->media, _ground);
    _viewerShowsNotes = showNotes;
    _viewer->show();
  }
  // Kept for place(), which also runs on resizes and must match the parts as built.
  _builtFullScreen = fullScreen;
  // Both are made anew on every call. In full screen they are not, and their QPointers stay null,
  // which place() relies on to skip them.
  delete _titleRow;
  delete _footer;
  if (audioNotes) {
    // Hidden rather than dropped in full screen: the narration plays on.
    if (!_audioBar || (_audioBar->player() != nullptr) != _showAudioNotes) {
      // Reached when there is no bar yet or when its player's presence no longer matches the flag;
      // a change of full screen alone leaves the bar as it is.
      delete _audioBar;
      _audioBar = new AudioPlayerBar(
          _context, _lesson->media, _lesson, _showAudioNotes,
          [this] {
            _showAudioNotes = !_showAudioNotes;
            // The rebuild waits for the event loop because build() deletes this bar, and with it
            // the button whose click is still being handled. Bound to the page, the timer is
            // dropped if the page goes first.
            QTimer::singleShot(0, this, [this] { build(); });
          },
          _makePlayer, _ground);
    }
    _audioBar->setVisible(!fullScreen);
  }
  if (!fullScreen) {
    // With audio notes the narration bar already carries the title and the same buttons.
    if (!audioNotes) {
      auto* row = new QWidget(_ground);
      row->setObjectName(QStringLiteral("lesson-title-row"));
      auto* h = new QHBoxLayout(row);
      h->setContentsMargins(0, 0, 0, 0);
      h->setSpacing(10);
      auto* icon = new QLabel;
      icon->setPixmap(
          theme::iconPixmap(fileTypeIcon(_lesson), QColor::fromRgba(theme::kNavy), 25, devicePixelRatioF()));
      h->addWidget(icon);
      auto* title = new ScreenTitleWidget(titleOf(_lesson), QColor::fromRgba(theme::kNavy));
      title->setObjectName(QStringLiteral("lesson-title"));
      // The title grows up to 600; past that the stretch after it takes the spare width and keeps
      // the buttons at the right edge.
      title->setMaximumWidth(600);
      h->addWidget(title, 1);
      h->addStretch();
      if (AppScope* scope = _context.scope; scope && _context.hasDownloadQueues()) {
        h->addWidget(new LessonDownloadButton(*scope, _lesson, theme::kNavy));
        h->addWidget(new PauseDownloadsButton(*scope, theme::kNavy));
      }
      h->addWidget(new LessonBookmarkButton(_lesson, QColor::fromRgba(theme::kNavy)));
      _titleRow = row;
      row->show();
    }
    _footer = new FileViewerFooterWidget(_context, kFooterHeight, _ground);
    _footer->show();
  }
  // New parts have no geometry yet, and no resize of the ground need follow a rebuild, so they are
  // placed at once.
  place();
}

void LessonShowScreen::place() {
  // In full screen the viewer covers the whole ground, without the page margin.
  if (_builtFullScreen) {
    if (_viewer) _viewer->setGeometry(_ground->rect());
    return;
  }
  const int w = window()->width();
  const int h = window()->height();
  // The parts are sized from the window but kept inside the page's margin,
  // beside the shell's sidebar.
  const QRect page = _ground->rect().adjusted(kPageMargin, kPageMargin, -kPageMargin, -kPageMargin);
  // Takes positions relative to the page's margin and cuts the size so that it ends inside the
  // page. With a 1200 by 800 window and a page of 930 by 680, the plain viewer at 15, 50 gets 810
  // by 560, as the limits of 915 and 630 are not reached.
  const auto inPage = [&page](int x, int y, int width, int height) {
    return QRect(page.x() + x, page.y() + y, std::clamp(width, 0, std::max(0, page.width() - x)),
                 std::clamp(height, 0, std::max(0, page.height() - y)));
  };
  const bool audioNotes = _lesson->audioNotes != nullptr;
  // The viewer's top depends on what stands above it, and it later limits the narration bar's
  // height, so it has to be settled before the bar is placed.
  int viewerTop = 50;
  if (_viewer) {
    if (!audioNotes) {
      _viewer->setGeometry(inPage(15, viewerTop, w - 390, h - 240));
    } else if (_showAudioNotes) {
      viewerTop = 95;
      _viewer->setGeometry(inPage(0, viewerTop, w - 375, h - 280));
    } else {
      viewerTop = 70;
      _viewer->setGeometry(inPage(0, viewerTop, w - 375, h - 250));
    }
  }
  if (_titleRow) _titleRow->setGeometry(inPage(0, 0, w - 354, 45));
  // isVisibleTo() asks whether the bar would show along with the ground, so it is already true
  // while the page itself is not yet on screen. The bar's height stops 8 short of the viewer: at
  // most 87 with the player, 62 without.
  if (_audioBar && _audioBar->isVisibleTo(_ground))
    _audioBar->setGeometry(inPage(0, 0, w - 374, std::min(_audioBar->sizeHint().height(), viewerTop - 8)));
  if (_footer) _footer->setGeometry(inPage(0, page.height() - kFooterHeight, w - 370, kFooterHeight));
  // The footer's empty top band lies under the viewer's bottom edge; the
  // viewer stays on top, so the video's controls there take the clicks.
  if (_viewer) _viewer->raise();
}

// Placed when the ground has its size, which follows the page's own resize.
bool LessonShowScreen::eventFilter(QObject* watched, QEvent* event) {
  // Covers resizes only; build() calls place() itself when the parts change.
  if (watched == _ground && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}

}  // namespace ovk::student::legacy
