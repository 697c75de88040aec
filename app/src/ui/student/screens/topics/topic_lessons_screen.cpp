/*
 * Builds the topic-lessons page once, then redraws it from the flow. The constructor lays out the
 * header, sidebar and main pane; after that each change the flow signals, and each new filter,
 * runs sync(), which refreshes the chips and rebuilds the lists. User actions go to the flow
 * rather than to the widgets, so data travels one way: flow, then sync, then widgets. Sidebar and
 * Main hold the widget pointers that the build methods fill and the sync methods use, so building
 * must come first. The lists make their rows on demand, reading the flow again at that moment.
 */
#include "ui/student/screens/topics/topic_lessons_screen.h"

#include "ui/shared/components/lazy_grid.h"
#include "ui/shared/components/page_parts.h"
#include "ui/shared/components/style/elided_label.h"
#include "ui/shared/components/style/icon_label.h"
#include "ui/shared/components/style/theme.h"
#include "ui/shared/components/tiled_background.h"
#include "ui/student/screens/home/components/home_header.h"
#include "ui/student/screens/home/components/page_parts.h"
#include "ui/student/screens/topics/components/icon_badge.h"
#include "ui/student/screens/topics/components/level_menu_button.h"
#include "ui/student/screens/topics/components/topic_download_button.h"
#include "ui/student/screens/topics/components/topic_media_dialog.h"
#include "ui/student/screens/topics/components/topic_row.h"
#include "ui/student/screens/topics/components/unit_dropdown.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace ovk::student::curriculum {

namespace {

constexpr int kBadge = 38;
constexpr int kDiamond = 8;
constexpr int kChipHeight = 32;
constexpr theme::TextStyle kChipStyle{13, QFont::Medium};
// Heavier than kChipStyle, so its text runs wider; buildFilterChips measures each chip with this
// style.
constexpr theme::TextStyle kChipChosenStyle{13, QFont::DemiBold};

// A small red square turned 45 degrees: the mark of an AI variant.
class AiDiamond final : public QWidget {
 public:
  explicit AiDiamond(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ai-diamond"));
    // A square of side 8 turned 45 degrees is about 11.3 across its corners, so 12 pixels hold it
    // uncut.
    setFixedSize(kDiamond + 4, kDiamond + 4);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the centre before the turn, so the square rotates about its own middle
    // and not about the widget's corner.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(45);
    painter.fillRect(QRectF(-kDiamond / 2.0, -kDiamond / 2.0, kDiamond, kDiamond), theme::color(theme::kRed));
  }
};

// The filter group in one row: where the pane is too narrow for every chip at
// its width, the group scrolls sideways instead of squeezing the chips.
class FilterStrip final : public QScrollArea {
 public:
  FilterStrip(QWidget* group, QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("filter-strip"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Maximum lets the strip shrink below its hint when the bar is short of room, but not grow
    // past the chips.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setWidget(group);
    viewport()->setAutoFillBackground(false);
    // The bar takes room below the chips only while it shows.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateGeometry(); });
  }
  // The scroll bar's height is part of the hint, because with a fixed vertical policy the hint is
  // the height the strip gets.
  QSize sizeHint() const override {
    const QSize group = widget()->sizeHint();
    return {group.width(), group.height() + barHeight()};
  }
  // Two chip heights, 64 pixels, is as narrow as the strip asks to be; a group narrower than that
  // asks only for its own width.
  QSize minimumSizeHint() const override {
    return {std::min(widget()->sizeHint().width(), 2 * kChipHeight), sizeHint().height()};
  }

 private:
  // Goes by the bar's range, not its visibility: a maximum above 0 means the chips overflow the
  // viewport. The rangeChanged connection has the layout ask again when this answer may change.
  int barHeight() const {
    return horizontalScrollBar()->maximum() > 0 ? horizontalScrollBar()->sizeHint().height() : 0;
  }
};

QLabel* note(const QString& value, const QString& name, QWidget* parent) {
  auto* label = pageText(value, theme::text::kBody, theme::kBlackMedium, parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  return label;
}

// The box fills whatever room its layout cell gives, while the child keeps its own size in the
// middle, 24 pixels clear above and below.
QWidget* centred(QWidget* child, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 24, 0, 24);
  layout->addWidget(child, 0, Qt::AlignCenter);
  return box;
}

// A lesson as the grid shows it: the red badge with its primary icon, the
// name on up to two lines and the AI mark.
class LessonCard final : public QWidget {
 public:
  // The lesson is read only while the card is built; the tap goes through `onTap`, which has to
  // carry whatever it needs of the lesson itself.
  LessonCard(const catalogue::Lesson& lesson, std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("lesson-card"));
    setProperty("lessonId", lesson.id);
    setFixedHeight(TopicLessonsScreen::kCardHeight);
    setCursor(Qt::PointingHandCursor);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 2);
    shadow->setColor(theme::color(theme::withAlpha(theme::kBlack, 40)));
    setGraphicsEffect(shadow);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(11, 0, 14, 0);
    row->setSpacing(12);
    auto* badge = new IconBadge(TopicLessonsScreen::primaryIcon(lesson), theme::color(theme::kWhite),
                                theme::color(theme::kRed), kBadge, 20, this);
    badge->setObjectName(QStringLiteral("lesson-icon"));
    row->addWidget(badge);
    auto* name = new ElidedLabel(lesson.name, 2, this);
    name->setObjectName(QStringLiteral("lesson-name"));
    name->setFont(theme::font({14, QFont::DemiBold}));
    name->setStyleSheet(theme::textSheet(theme::kNavy));
    // The stretch gives the name all spare width, which pushes the AI mark to the right edge.
    row->addWidget(name, 1);
    if (TopicLessonsScreen::hasAiVariant(lesson)) row->addWidget(new AiDiamond(this));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, height());
    ground.setColorAt(0, theme::color(theme::kWhite));
    ground.setColorAt(1, theme::color(theme::kCardBorder));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), theme::kCardRadius, theme::kCardRadius);
    painter.fillPath(shape, ground);
  }
  // A plain QWidget ignores a press, which would pass it on to the parents; the card accepts it
  // and acts on the release instead.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  // A tap counts only if the left button comes up inside the card, so dragging off the card before
  // letting go cancels it. An empty callback is skipped.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
  }

 private:
  std::function<void()> _onTap;
};

}  // namespace

// ---- filters ----

QString MediaFilters::label(MediaFilter filter) {
  // An AI filter shares its label with the plain one, so the text alone can't tell them apart;
  // aiMark() says which chips get the diamond. The switch has no default, which lets a compiler
  // warn when a new filter is left out.
  switch (filter) {
    case MediaFilter::all:
      return QStringLiteral("All");
    case MediaFilter::video:
      return QStringLiteral("Video");
    case MediaFilter::videoAi:
      return QStringLiteral("Video");
    case MediaFilter::audio:
      return QStringLiteral("Audio");
    case MediaFilter::audioAi:
      return QStringLiteral("Audio");
    case MediaFilter::notes:
      return QStringLiteral("Notes");
    case MediaFilter::notesAi:
      return QStringLiteral("Notes");
  }
  return {};
}

bool MediaFilters::aiMark(MediaFilter filter) {
  return filter == MediaFilter::videoAi || filter == MediaFilter::audioAi || filter == MediaFilter::notesAi;
}

// Plain and AI variants are tested apart: a lesson with only AI audio passes `audioAi` and `all`,
// but not `audio`.
bool MediaFilters::passes(MediaFilter filter, const catalogue::Lesson& lesson) {
  switch (filter) {
    case MediaFilter::all:
      return true;
    case MediaFilter::video:
      return lesson.hasVideo();
    case MediaFilter::videoAi:
      return lesson.hasVideoAi();
    case MediaFilter::audio:
      return lesson.hasAudio();
    case MediaFilter::audioAi:
      return lesson.hasAudioAi();
    case MediaFilter::notes:
      return lesson.hasNotes();
    case MediaFilter::notesAi:
      return lesson.hasNotesAi();
  }
  return false;
}

// Returns copies in their original order. `all` skips the test and hands back the whole list.
std::vector<catalogue::Lesson> MediaFilters::apply(MediaFilter filter,
                                                   const std::vector<catalogue::Lesson>& lessons) {
  if (filter == MediaFilter::all) return lessons;
  std::vector<catalogue::Lesson> out;
  std::copy_if(lessons.begin(), lessons.end(), std::back_inserter(out),
               [filter](const catalogue::Lesson& l) { return passes(filter, l); });
  return out;
}

// ---- the page's parts ----

struct TopicLessonsScreen::Sidebar {
  QFrame* frame;
  LevelMenuButton* levels;
  UnitDropdown* units;
  TopicDownloadButton* download;
  QVBoxLayout* topics;  // the ring, the empty text or the scrolling list
  // A QPointer turns null by itself once the grid is destroyed, so a stale list can't be asked for
  // its position.
  QPointer<LazyGrid> list;
  // Compared with the flow's topicsLoad(): equal numbers mean the same topics are being drawn
  // again, so the scroll place still fits.
  quint64 listLoad = 0;  // the topics load the list shows
};

struct TopicLessonsScreen::Main {
  // Holds the lessons pane for good and, while a medium is open, the media pane as a second page.
  QStackedLayout* stack;
  QWidget* lessonsPane;
  QPushButton* notes;
  QPushButton* syllabus;
  // In MediaFilters::kOrder; each chip carries its filter in the "filter" property.
  std::vector<QPushButton*> chips;
  QVBoxLayout* body;
  QPointer<LazyGrid> grid;
  // What the grid shows: a grid made again for the same keeps its place.
  QString gridTopic;
  MediaFilter gridFilter = MediaFilter::all;
  // The flow's lessonsCache() when the grid was made. Together with the topic and the filter it
  // decides whether the old scroll place still applies.
  quint64 gridCache = 0;
  // Null while no medium is open; syncTopicMedia() makes the pane and lets it go.
  QPointer<TopicMediaPane> media;
};

namespace {

// The sheet names the disabled state too, so an inactive chip shows these greys and not the
// style's own disabled look. The radius is half the chip's height, 32 / 2 = 16, which makes the
// ends round.
QString redChipSheet(bool active) {
  const QRgb fill = active ? theme::kRed : theme::kChipGrey;
  const QRgb text = active ? theme::kWhite : theme::withAlpha(theme::kBlack, 222);
  return QStringLiteral(
             "QPushButton, QPushButton:disabled { background: %1; color: %2; border: none;"
             " border-radius: %3px; padding: 0 14px; }")
      .arg(theme::css(fill), theme::css(text))
      .arg(kChipHeight / 2);
}

// Sets only what stays the same for the chip's life; colour, icon and enabled state come from
// styleRedChip() on each sync.
QPushButton* redActionChip(const QString& label, const QString& name, QWidget* parent) {
  auto* chip = new QPushButton(label, parent);
  chip->setObjectName(name);
  chip->setFixedHeight(kChipHeight);
  chip->setFont(theme::font({13, QFont::DemiBold}));
  chip->setCursor(Qt::PointingHandCursor);
  return chip;
}

// Active and enabled go together, so a greyed chip can't be clicked. The icon is made anew each
// time because its colour must follow the text.
void styleRedChip(QPushButton* chip, bool active) {
  chip->setEnabled(active);
  const QRgb text = active ? theme::kWhite : theme::withAlpha(theme::kBlack, 222);
  chip->setIcon(theme::icon(QStringLiteral("bookmark"), theme::color(text), 16));
  chip->setStyleSheet(redChipSheet(active));
}

}  // namespace

// The order matters: the flow exists first because the build methods read its args, and the
// widgets exist before the first sync, which uses their pointers unchecked.
TopicLessonsScreen::TopicLessonsScreen(StudentContext context, TopicLessonsArgs args, QWidget* parent)
    : QWidget(parent),
      _context(std::move(context)),
      _flow(new TopicLessonsFlow(std::move(args), this)),
      _sidebar(std::make_unique<Sidebar>()),
      _main(std::make_unique<Main>()) {
  setObjectName(QStringLiteral("topic-lessons"));
  fillWhite(this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // A reference into the flow's args. The home action below captures `card` by value, so that
  // lambda holds its own copy.
  const ProfileCard& card = _flow->args().profileCard;
  column->addWidget(
      new HomeHeader(_context, card,
                     {QStringLiteral(" • "), true, [this] { goBack(); }, [this] { reloadPage(); },
                      [this, card] { _context.go(QStringLiteral("/student-home"), card); }},
                     this));
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  column->addLayout(row, 1);

  row->addWidget(buildSidebar());
  row->addWidget(buildMainPane(), 1);

  // Connected before start(), so a change signalled while the flow starts already reaches the
  // page.
  connect(_flow, &TopicLessonsFlow::changed, this, &TopicLessonsScreen::sync);
  connect(_flow, &TopicLessonsFlow::browserRequested, this, &TopicLessonsScreen::openBrowser);
  _flow->start();
  // Draws the first state even if start() signalled nothing.
  sync();
}

// Defined here, where Sidebar and Main are complete types; in the header the unique_ptrs could not
// delete them.
TopicLessonsScreen::~TopicLessonsScreen() = default;

// Fills every pointer of Sidebar but `list`. The topics layout stays empty until syncSidebar()
// puts something in it.
QWidget* TopicLessonsScreen::buildSidebar() {
  auto* side = new QFrame(this);
  _sidebar->frame = side;
  side->setObjectName(QStringLiteral("topics-sidebar"));
  side->setFixedWidth(kSidebarWidth);
  side->setStyleSheet(QStringLiteral("#topics-sidebar { background: %1; border-right: 1px solid %2; }")
                          .arg(theme::css(theme::kPanelGrey), theme::css(theme::kCardBorder)));
  auto* sideColumn = new QVBoxLayout(side);
  sideColumn->setContentsMargins(14, 12, 12, 12);
  sideColumn->setSpacing(10);
  auto* levelRow = new QHBoxLayout;
  auto* levelName = new ElidedLabel(_flow->args().level.name, 1, side);
  levelName->setObjectName(QStringLiteral("level-name"));
  levelName->setFont(theme::font({16, QFont::Bold}));
  levelName->setStyleSheet(theme::textSheet(theme::kNavy));
  levelRow->addWidget(levelName, 1);
  _sidebar->levels = new LevelMenuButton([this](const ProgramLevel& level) { onLevelChanged(level); }, side);
  levelRow->addWidget(_sidebar->levels);
  sideColumn->addLayout(levelRow);
  auto* unitRow = new QHBoxLayout;
  unitRow->setSpacing(6);
  _sidebar->units = new UnitDropdown([this](const Unit& unit) { selectUnit(unit); }, side);
  unitRow->addWidget(_sidebar->units, 1);
  _sidebar->download = new TopicDownloadButton(_flow->args().profileCard.profile.id, side);
  unitRow->addWidget(_sidebar->download);
  sideColumn->addLayout(unitRow);
  _sidebar->topics = new QVBoxLayout;
  sideColumn->addLayout(_sidebar->topics, 1);
  return side;
}

// The lessons pane, or the topic's medium in its place.
QWidget* TopicLessonsScreen::buildMainPane() {
  auto* main = new QWidget(this);
  main->setObjectName(QStringLiteral("main-pane"));
  _main->stack = new QStackedLayout(main);
  auto* lessons = new TiledBackground(TiledBackground::kLightOpacity, main);
  lessons->setObjectName(QStringLiteral("lessons-pane"));
  _main->lessonsPane = lessons;
  auto* lessonsColumn = new QVBoxLayout(lessons);
  lessonsColumn->setContentsMargins(20, 16, 20, 16);
  lessonsColumn->setSpacing(16);
  lessonsColumn->addLayout(buildFilterBar(lessons));
  _main->body = new QVBoxLayout;
  lessonsColumn->addLayout(_main->body, 1);
  // The first widget added to a stacked layout becomes the current one, so the page opens on the
  // lessons.
  _main->stack->addWidget(lessons);
  return main;
}

// "Notes" and "Syllabus", then the media filter's chips.
QHBoxLayout* TopicLessonsScreen::buildFilterBar(QWidget* lessons) {
  auto* bar = new QHBoxLayout;
  bar->setSpacing(10);
  _main->notes = redActionChip(QStringLiteral("Notes"), QStringLiteral("notes-chip"), lessons);
  _main->syllabus = redActionChip(QStringLiteral("Syllabus"), QStringLiteral("syllabus-chip"), lessons);
  // The topic is looked up at the click, not when connecting, so one connection serves whichever
  // topic is selected by then. With no topic or no such medium the click does nothing.
  connect(_main->notes, &QPushButton::clicked, this, [this] {
    if (const auto& topic = _flow->selectedTopic())
      if (const auto media = topic->notesMedia()) openTopicMedia(*media);
  });
  connect(_main->syllabus, &QPushButton::clicked, this, [this] {
    if (const auto& topic = _flow->selectedTopic())
      if (const auto media = topic->syllabusMedia()) openTopicMedia(*media);
  });
  bar->addWidget(_main->notes, 0, Qt::AlignTop);
  bar->addWidget(_main->syllabus, 0, Qt::AlignTop);
  bar->addStretch(1);
  // The strip takes the chip group over as its scrolled widget, although the group was first made
  // a child of the pane.
  bar->addWidget(new FilterStrip(buildFilterChips(lessons), lessons), 0, Qt::AlignTop);
  return bar;
}

QFrame* TopicLessonsScreen::buildFilterChips(QWidget* lessons) {
  auto* group = new QFrame(lessons);
  group->setObjectName(QStringLiteral("filter-group"));
  group->setStyleSheet(
      QStringLiteral("#filter-group { background: %1; border: 1px solid %2; border-radius: 8px; }")
          .arg(theme::css(theme::kWhite), theme::css(theme::kCardBorder)));
  auto* chips = new QHBoxLayout(group);
  chips->setContentsMargins(1, 1, 1, 1);
  chips->setSpacing(0);
  // Every chip but the first is preceded by a one-pixel line, so 7 filters give 7 chips and 6
  // dividers.
  for (MediaFilter filter : MediaFilters::kOrder) {
    if (filter != MediaFilter::all) {
      auto* line = new QFrame(group);
      line->setFixedWidth(1);
      line->setStyleSheet(theme::fillSheet(theme::kCardBorder));
      chips->addWidget(line);
    }
    auto* chip = new QPushButton(group);
    chip->setObjectName(QStringLiteral("filter-chip"));
    // syncChips() reads this number back to find the chosen chip, so the two casts must match.
    chip->setProperty("filter", static_cast<int>(filter));
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFixedHeight(kChipHeight);
    auto* inner = new QHBoxLayout(chip);
    inner->setContentsMargins(12, 0, 12, 0);
    inner->setSpacing(4);
    auto* label = pageText(MediaFilters::label(filter), kChipStyle, theme::kNavy, chip);
    label->setObjectName(QStringLiteral("chip-label"));
    // The label lies over the button and would otherwise take the mouse; this lets hover and
    // clicks reach the chip.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(label);
    if (MediaFilters::aiMark(filter)) inner->addWidget(new AiDiamond(chip));
    // Wide enough for the chosen chip's heavier label.
    label->setFont(theme::font(kChipChosenStyle));
    chip->setMinimumWidth(inner->sizeHint().width());
    // Back to the normal weight, while the minimum width stays. Choosing a chip then doesn't widen
    // it and push its neighbours along.
    label->setFont(theme::font(kChipStyle));
    connect(chip, &QPushButton::clicked, this, [this, filter] { setFilter(filter); });
    chips->addWidget(chip);
    _main->chips.push_back(chip);
  }
  return group;
}

// Tested from the widest down, so the first match wins: 1100 gives 3, 1099 gives 2 and 719 gives
// 1.
int TopicLessonsScreen::columnsFor(int width) {
  if (width >= 1100) return 3;
  if (width >= 720) return 2;
  return 1;
}

// An AI variant counts like the plain medium, and order decides between media: a lesson with notes
// and AI video shows the video icon.
QString TopicLessonsScreen::primaryIcon(const catalogue::Lesson& lesson) {
  if (lesson.hasVideo() || lesson.hasVideoAi()) return QStringLiteral("videocam");
  if (lesson.hasAudio() || lesson.hasAudioAi()) return QStringLiteral("music_note");
  if (lesson.hasNotes() || lesson.hasNotesAi()) return QStringLiteral("description");
  return QStringLiteral("play_arrow");
}

bool TopicLessonsScreen::hasAiVariant(const catalogue::Lesson& lesson) {
  return lesson.hasVideoAi() || lesson.hasAudioAi() || lesson.hasNotesAi();
}

// Only the exact type "SYLLABUS" is titled so; any other type reads as notes.
QString TopicLessonsScreen::mediaTitle(const LessonMedia& media) {
  return media.mediaType == QStringLiteral("SYLLABUS") ? QStringLiteral("Syllabus") : QStringLiteral("Notes");
}

// Empty both when no topic is selected and when its lessons aren't fetched. It uses the same
// MediaFilters test as syncLessons(), so it agrees with the cards on the grid.
std::vector<catalogue::Lesson> TopicLessonsScreen::visibleLessons() const {
  const auto& topic = _flow->selectedTopic();
  const std::vector<catalogue::Lesson>* fetched = topic ? _flow->lessonsOf(topic->id) : nullptr;
  if (!fetched) return {};
  return MediaFilters::apply(_filter, *fetched);
}

// Either the lessons pane or the open medium's pane, whichever syncMain() last brought to the
// front.
QWidget* TopicLessonsScreen::mainPane() const { return _main->stack->currentWidget(); }

// ---- actions ----

void TopicLessonsScreen::onLessonTap(const catalogue::Lesson& lesson) {
  // A second click before the player covers the page stops here; showEvent() lifts the block when
  // the page is back.
  if (!_flow->selectedTopic() || _navigating) return;
  _navigating = true;
  _context.pushNamed(QStringLiteral("lesson-player"), _flow->playerArgs(lesson));
}

void TopicLessonsScreen::openBrowser(const TopicLessonsArgs& args) {
  // Only the first page asked for replaces this one.
  if (_navigating) return;
  // Shared with onLessonTap(), so no lesson opens either once the page is about to be replaced.
  _navigating = true;
  // Replacing the route deletes this page later, never while its own code runs.
  [](QPointer<router::Router> router, TopicLessonsArgs args) -> QCoro::Task<void> {
    // The lambda captures nothing on purpose: a coroutine keeps its parameters in its own frame,
    // whereas captures would vanish with the temporary lambda at the first suspension. The
    // QPointer covers a router that is already gone.
    const QMap<QString, QString> none;
    if (router) co_await router->replaceNamed(QStringLiteral("topic-lessons"), none, none, std::move(args));
  }(_context.router, args);
}

// Filtering loads nothing; it only redraws what the flow already holds. Setting the same filter
// again keeps the grid's scroll place.
void TopicLessonsScreen::setFilter(MediaFilter filter) {
  _filter = filter;
  sync();
}

// With no router, or nothing beneath this page to return to, it goes to the root route.
void TopicLessonsScreen::goBack() {
  if (_context.router && _context.router->canPop()) {
    _context.router->pop();
  } else {
    _context.go(QStringLiteral("/"));
  }
}

void TopicLessonsScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Back from the player: a lesson card opens a page again.
  _navigating = false;
}

// ---- views ----

void TopicLessonsScreen::sync() {
  // May run at any time after construction and as often as needed, since each part is set from the
  // flow's current state and not from what was shown before.
  syncSidebar();
  syncMain();
}

void TopicLessonsScreen::syncSidebar() {
  const TopicLessonsFlow& f = *_flow;
  _sidebar->levels->setLevels(f.siblingLevels(), f.args().level.id);
  _sidebar->units->setUnits(f.units(), f.activeUnit());
  _sidebar->download->setTopic(f.selectedTopic());
  std::optional<LazyGrid::Position> place;
  // Read before the layout is cleared, while the old list is still there. After a new load the
  // list starts at the top.
  if (_sidebar->list && _sidebar->listLoad == f.topicsLoad()) place = _sidebar->list->position();
  // Reset by hand, because the loading and empty branches below make no list and would otherwise
  // leave the old one recorded.
  _sidebar->list = nullptr;
  clearLayoutLater(_sidebar->topics);
  QWidget* side = _sidebar->frame;
  // Loading is checked before emptiness, so a list that is still on its way isn't reported as
  // having no topics.
  if (f.topicsLoading()) {
    _sidebar->topics->addWidget(centred(loadingRing(QStringLiteral("topics-loading"), side), side));
    _sidebar->topics->addStretch(1);
  } else if (f.topics().empty()) {
    _sidebar->topics->addWidget(
        note(QStringLiteral("No topics in this unit yet."), QStringLiteral("no-topics"), side));
    _sidebar->topics->addStretch(1);
  } else {
    // Rows made only near the view, so a unit of any size lists at once.
    LazyGrid::Shape shape;
    shape.rowGap = 2;
    auto* list = new LazyGrid(std::move(shape), side);
    list->setObjectName(QStringLiteral("topics-list"));
    // Called when a row is needed, possibly well after this sync, so it reads the topics and the
    // selection from the flow then. An index past the end yields no row.
    list->reset(f.topics().size(), [this](std::size_t index, QWidget* parent) -> QWidget* {
      const std::vector<catalogue::Topic>& topics = _flow->topics();
      if (index >= topics.size()) return nullptr;
      const catalogue::Topic& topic = topics[index];
      const auto& selected = _flow->selectedTopic();
      const bool active = selected && selected->id == topic.id;
      // The tap handler captures a copy of the topic, as `topic` refers into the flow's vector,
      // whose contents may change while the row lives.
      return new TopicRow(
          topic, active, [this, topic] { selectTopic(topic); }, parent);
    });
    if (place) list->startAt(*place);
    _sidebar->list = list;
    _sidebar->listLoad = f.topicsLoad();
    _sidebar->topics->addWidget(list, 1);
  }
  showLayoutItems(_sidebar->topics);
}

void TopicLessonsScreen::syncMain() {
  // Chips come first because the early return below skips the lessons, and the chips must be right
  // in both views.
  syncChips();
  // The medium in place of the lessons, or the lessons.
  if (syncTopicMedia()) return;
  syncLessons();
}

void TopicLessonsScreen::syncChips() {
  const std::optional<catalogue::Topic>& selected = _flow->selectedTopic();
  // Without a selected topic both stay empty, which disables the Notes and Syllabus chips.
  const std::optional<LessonMedia> notes = selected ? selected->notesMedia() : std::nullopt;
  const std::optional<LessonMedia> syllabus = selected ? selected->syllabusMedia() : std::nullopt;
  styleRedChip(_main->notes, notes.has_value());
  styleRedChip(_main->syllabus, syllabus.has_value());
  for (QPushButton* chip : _main->chips) {
    const bool chosen = chip->property("filter").toInt() == static_cast<int>(_filter);
    chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 7px; }")
                            .arg(theme::css(chosen ? theme::kPaleRedChip : theme::kTransparent)));
    // Dereferenced unchecked: it relies on buildFilterChips() giving each chip a label of this
    // name, so rename both together.
    chip->findChild<QLabel*>(QStringLiteral("chip-label"))
        ->setFont(theme::font(chosen ? kChipChosenStyle : kChipStyle));
  }
}

// The topic's medium over the lessons while one is open (true then); else the
// pane of the last one goes.
bool TopicLessonsScreen::syncTopicMedia() {
  const TopicLessonsFlow& f = *_flow;
  const std::optional<catalogue::Topic>& selected = f.selectedTopic();
  // Both are needed, since the title joins the kind of medium and the topic's name, as in "Notes ·
  // Fractions".
  if (f.topicMedia() && selected) {
    const LessonMedia& media = *f.topicMedia();
    const QString title = mediaTitle(media) + QStringLiteral(" · ") + selected->name;
    // A pane already open is given the new medium rather than rebuilt, so going from notes to
    // syllabus keeps the same widget.
    if (_main->media) {
      _main->media->setMedia(title, media);
    } else {
      // Parented to the widget that owns the stack, beside the lessons pane and not inside it.
      _main->media = new TopicMediaPane(
          title, media, [this] { closeTopicMedia(); }, f.args().profileCard.profile.id,
          _main->lessonsPane->parentWidget());
      _main->stack->addWidget(_main->media);
    }
    _main->stack->setCurrentWidget(_main->media);
    return true;
  }
  if (_main->media) {
    // The next medium opened starts with a pane of its own.
    _main->media->hide();
    // The pane's own close callback can lead here, so it is deleted once control is back in the
    // event loop and not in the middle of its call.
    _main->media->deleteLater();
    // Until the delayed deletion happens the QPointer would still point at the old pane, and a
    // medium opened meanwhile would reuse it.
    _main->media = nullptr;
  }
  return false;
}

// The selected topic's lessons that the filter passes, as a grid that keeps
// its place while the same list is shown again; or what stands in for them.
void TopicLessonsScreen::syncLessons() {
  const TopicLessonsFlow& f = *_flow;
  const std::optional<catalogue::Topic>& selected = f.selectedTopic();
  _main->stack->setCurrentWidget(_main->lessonsPane);

  std::optional<LazyGrid::Position> place;
  // All of topic, filter and cache must match the grid being replaced; if one differs, the old
  // place would point into another list, so the new grid starts at the top.
  if (_main->grid && selected && _main->gridTopic == selected->id && _main->gridFilter == _filter &&
      _main->gridCache == f.lessonsCache())
    place = _main->grid->position();
  clearLayoutLater(_main->body);
  _main->grid = nullptr;
  QWidget* pane = _main->lessonsPane;
  const std::vector<catalogue::Lesson>* fetched = selected ? f.lessonsOf(selected->id) : nullptr;
  // Positions in the fetched list of the lessons the filter passes.
  std::vector<std::size_t> shown;
  // Keeps positions rather than copies: if only lessons 1 and 3 of four have audio, the audio
  // filter gives {1, 3}.
  if (fetched) {
    for (std::size_t i = 0; i < fetched->size(); ++i)
      if (MediaFilters::passes(_filter, (*fetched)[i])) shown.push_back(i);
  }
  // The order settles what the user reads: no topic first, then loading, and only then the empty
  // note. That note also covers lessons that could not be fetched, since `shown` is empty then
  // too.
  if (!selected) {
    _main->body->addWidget(centred(note(QStringLiteral("Pick a topic from the sidebar to see its lessons."),
                                        QStringLiteral("pick-topic"), pane),
                                   pane),
                           1);
  } else if (f.lessonsLoading(selected->id)) {
    _main->body->addWidget(centred(loadingRing(QStringLiteral("lessons-loading"), pane), pane), 1);
  } else if (shown.empty()) {
    _main->body->addWidget(note(QStringLiteral("No lessons available"), QStringLiteral("no-lessons"), pane));
    _main->body->addStretch(1);
  } else {
    auto* grid = lessonsGrid(selected->id, std::move(shown), pane);
    if (place) grid->startAt(*place);
    // Recorded for the next sync's comparison. The other branches leave these three fields as they
    // were, which is fine because a null grid is tested first.
    _main->grid = grid;
    _main->gridTopic = selected->id;
    _main->gridFilter = _filter;
    _main->gridCache = f.lessonsCache();
    _main->body->addWidget(grid, 1);
  }
  showLayoutItems(_main->body);
}

// The cards of the lessons of `topicId` at the positions `shown`, made only
// near the view; a few pixels at the edges leave room for their shadows.
LazyGrid* TopicLessonsScreen::lessonsGrid(const QString& topicId, std::vector<std::size_t> shown,
                                          QWidget* pane) {
  LazyGrid::Shape shape;
  shape.margins = QMargins(4, 0, 4, 4);
  shape.columnGap = shape.rowGap = kCardGap;
  shape.rowHeight = kCardHeight;
  // Adds back the 4-pixel margins on the left and right, so the breakpoints apply to the grid's
  // full width: 1092 inside counts as 1100 and gives 3 columns.
  shape.columns = [](int inside) { return columnsFor(inside + 8); };
  auto* grid = new LazyGrid(std::move(shape), pane);
  grid->setObjectName(QStringLiteral("lessons-grid"));
  // Stamped into the card maker, so that it can tell whether its positions still belong to the
  // current lessons.
  const quint64 cache = _flow->lessonsCache();
  // Taken before the call, because `shown` is moved into the lambda there and arguments have no
  // fixed order of evaluation; its size could otherwise be read after the move.
  const std::size_t count = shown.size();
  grid->reset(
      count,
      [this, topicId, cache, shown = std::move(shown)](std::size_t index, QWidget* parent) -> QWidget* {
        // The cache may have changed since; such a grid is replaced on this turn.
        const std::vector<catalogue::Lesson>* lessons = _flow->lessonsOf(topicId);
        // Positions are good only for the cache they were counted from. After a change the same
        // number could name another lesson, so no card is made, even if the position is still in
        // range.
        if (cache != _flow->lessonsCache() || !lessons || index >= shown.size() ||
            shown[index] >= lessons->size())
          return nullptr;
        // Two steps: the grid's index picks a position, and that picks the lesson. With `shown`
        // {1, 3}, card 1 is lesson 3.
        const catalogue::Lesson& lesson = (*lessons)[shown[index]];
        // The tap handler keeps its own copy of the lesson, so a card still on screen after the
        // cache changes opens the lesson it shows.
        return new LessonCard(
            lesson, [this, lesson] { onLessonTap(lesson); }, parent);
      });
  return grid;
}

// Zero also while a topic loads, or when the filter passes nothing, since syncLessons() then
// leaves the grid null.
int TopicLessonsScreen::lessonColumns() const { return _main->grid ? _main->grid->columns() : 0; }

}  // namespace ovk::student::curriculum
