/*
 * Shows the topics of a unit beside the selected topic's lessons, and loads both. Loads are
 * coroutines that write their answers into the screen's fields and call sync(), which brings the
 * sidebar and the main pane in line with those fields; user actions work the same way. Topics come
 * first, then the lessons of the topic selected from them, which stay cached by topic until the
 * unit changes or the page reloads. Counters taken when topics, lessons or another level are
 * requested tell a late answer whether it is still wanted.
 */
#include "student/screens/topics/topic_lessons_screen.h"

#include "services/lookups_service.h"
#include "services/progress_service.h"
#include "shared/components/lazy_grid.h"
#include "shared/components/page_parts.h"
#include "shared/components/style/elided_label.h"
#include "shared/components/style/icon_label.h"
#include "shared/components/style/theme.h"
#include "shared/components/tiled_background.h"
#include "student/screens/home/components/home_header.h"
#include "student/screens/home/components/page_parts.h"
#include "student/screens/topics/components/icon_badge.h"
#include "student/screens/topics/components/level_menu_button.h"
#include "student/screens/topics/components/topic_download_button.h"
#include "student/screens/topics/components/topic_media_dialog.h"
#include "student/screens/topics/components/topic_row.h"
#include "student/screens/topics/components/unit_dropdown.h"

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

constexpr double kGroundOpacity = 0.35;
constexpr int kBadge = 38;
constexpr int kDiamond = 8;
constexpr int kChipHeight = 32;
constexpr theme::TextStyle kChipStyle{13, QFont::Medium};
constexpr theme::TextStyle kChipChosenStyle{13, QFont::DemiBold};

// A small red square turned 45 degrees: the mark of an AI variant.
class AiDiamond final : public QWidget {
 public:
  explicit AiDiamond(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ai-diamond"));
    // A square of side 8 turned by 45 degrees is about 11.3 across, so 12 pixels hold its corners.
    setFixedSize(kDiamond + 4, kDiamond + 4);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the centre before the turn, so the square rotates about its own middle.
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
    // Maximum makes the size hint the widest the strip gets: it may shrink when room is short but
    // never takes spare width.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The scroll area takes ownership of the group here, whatever parent it was built with.
    setWidget(group);
    viewport()->setAutoFillBackground(false);
    // The bar takes room below the chips only while it shows.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateGeometry(); });
  }
  QSize sizeHint() const override {
    const QSize group = widget()->sizeHint();
    return {group.width(), group.height() + barHeight()};
  }
  // Lets the strip shrink to 2 * 32 = 64 pixels, or to the group's own width if that is less.
  // Without this floor the full row of chips could hold the whole pane wide.
  QSize minimumSizeHint() const override {
    return {std::min(widget()->sizeHint().width(), 2 * kChipHeight), sizeHint().height()};
  }

 private:
  int barHeight() const {
    // The bar's maximum rises above zero only when the group is wider than the viewport. The
    // height hint depends on this, so it has to be asked for again whenever the range changes.
    return horizontalScrollBar()->maximum() > 0 ? horizontalScrollBar()->sizeHint().height() : 0;
  }
};

QLabel* note(const QString& value, const QString& name, QWidget* parent) {
  auto* label = pageText(value, theme::text::kBody, theme::kBlackMedium, parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  return label;
}

QWidget* centred(QWidget* child, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 24, 0, 24);
  // Adding the child to the layout also makes the box its parent, so both are deleted together.
  layout->addWidget(child, 0, Qt::AlignCenter);
  return box;
}

// A lesson as the grid shows it: the red badge with its primary icon, the
// name on up to two lines and the AI mark.
class LessonCard final : public QWidget {
 public:
  // `lesson` is only read while the card is built and no reference to it is kept, so the caller's
  // list may change afterwards.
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
  // An accepted press stops at the card instead of passing on to the widgets behind it.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Letting go outside the card cancels the tap, as it does on a topic row.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
  }

 private:
  std::function<void()> _onTap;
};

}  // namespace

// ---- filters ----

QString MediaFilters::label(MediaFilter filter) {
  // An AI filter shares its word with the plain one; aiMark() is what tells the two chips apart,
  // through the diamond drawn after the label.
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

// The plain and the AI form of a medium are asked about separately, so their two chips can give
// different lists.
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
  // A value outside the enum lets no lesson through.
  return false;
}

// Returns a copy in the order of `lessons`, empty when nothing passes.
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
  // The widgets and layouts belong to their Qt parents. These pointers only refer to them, so
  // destroying the struct deletes no widget.
  QFrame* frame;
  LevelMenuButton* levels;
  UnitDropdown* units;
  TopicDownloadButton* download;
  QVBoxLayout* topics;  // the ring, the empty text or the scrolling list
  // Turns null by itself when the list is destroyed, so a sync never asks a dead list for its
  // position.
  QPointer<LazyGrid> list;
  quint64 listLoad = 0;  // the topics load the list shows
};

struct TopicLessonsScreen::Main {
  // The stack, the lessons pane and the chips are built once and stay, while the grid and the
  // medium's pane come and go; that is why those two are guarded pointers.
  QStackedLayout* stack;
  QWidget* lessonsPane;
  QPushButton* notes;
  QPushButton* syllabus;
  // Each chip carries its filter in the "filter" property, so nothing depends on a chip's place in
  // this vector.
  std::vector<QPushButton*> chips;
  QVBoxLayout* body;
  QPointer<LazyGrid> grid;
  // What the grid shows: a grid made again for the same keeps its place.
  QString gridTopic;
  MediaFilter gridFilter = MediaFilter::all;
  // The value of `_lessonsCache` when the grid was made; a different value now means the grid's
  // lessons are out of date.
  quint64 gridCache = 0;
  // Null while the lessons are shown.
  QPointer<TopicMediaPane> media;
};

namespace {

QString redChipSheet(bool active) {
  const QRgb fill = active ? theme::kRed : theme::kChipGrey;
  const QRgb text = active ? theme::kWhite : theme::withAlpha(theme::kBlack, 222);
  // The :disabled rule repeats the normal one, so a disabled chip keeps these colours instead of
  // the style's own greyed text. The radius is half the height, 32 / 2 = 16, which makes the ends
  // round.
  return QStringLiteral(
             "QPushButton, QPushButton:disabled { background: %1; color: %2; border: none;"
             " border-radius: %3px; padding: 0 14px; }")
      .arg(theme::css(fill), theme::css(text))
      .arg(kChipHeight / 2);
}

QPushButton* redActionChip(const QString& label, const QString& name, QWidget* parent) {
  auto* chip = new QPushButton(label, parent);
  chip->setObjectName(name);
  chip->setFixedHeight(kChipHeight);
  chip->setFont(theme::font({13, QFont::DemiBold}));
  chip->setCursor(Qt::PointingHandCursor);
  return chip;
}

void styleRedChip(QPushButton* chip, bool active) {
  // A disabled chip sends no clicks, so a topic without this medium has nothing to open.
  chip->setEnabled(active);
  // The same choice of colour as in redChipSheet, so that icon and label match; change the two
  // together.
  const QRgb text = active ? theme::kWhite : theme::withAlpha(theme::kBlack, 222);
  chip->setIcon(theme::icon(QStringLiteral("bookmark"), theme::color(text), 16));
  chip->setStyleSheet(redChipSheet(active));
}

}  // namespace

// `_activeUnit` and `_siblingLevels` read `_args`, so it must be declared before them in the
// class: members are initialised in declaration order, not in the order of this list. Until the
// loads answer, the given unit and level are all the sidebar has to offer.
TopicLessonsScreen::TopicLessonsScreen(StudentContext context, TopicLessonsArgs args, QWidget* parent)
    : QWidget(parent),
      _context(std::move(context)),
      _args(std::move(args)),
      _lookups(std::make_shared<LookupsService>()),
      _progress(std::make_shared<ProgressService>()),
      _activeUnit(_args.unit),
      _siblingLevels{_args.level},
      _sidebar(std::make_unique<Sidebar>()),
      _main(std::make_unique<Main>()) {
  setObjectName(QStringLiteral("topic-lessons"));
  fillWhite(this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(
      new HomeHeader(_context, _args.profileCard,
                     {QStringLiteral(" • "), true, [this] { goBack(); }, [this] { reloadPage(); },
                      [this] { _context.go(QStringLiteral("/student-home"), _args.profileCard); }},
                     this));
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  column->addLayout(row, 1);

  // Both panes have to be built before the first load, because loadTopics calls sync() at once and
  // that uses their widgets.
  row->addWidget(buildSidebar());
  row->addWidget(buildMainPane(), 1);

  // The three loads start at once.
  loadTopics(_activeUnit);
  loadUnitsForLevel();
  loadSiblingLevels();
  sync();
}

// Defined here because unique_ptr needs Sidebar and Main to be complete types in order to delete
// them.
TopicLessonsScreen::~TopicLessonsScreen() = default;

QWidget* TopicLessonsScreen::buildSidebar() {
  auto* side = new QFrame(this);
  _sidebar->frame = side;
  side->setObjectName(QStringLiteral("topics-sidebar"));
  side->setFixedWidth(kSidebarWidth);
  // The id selector keeps the ground and the border on the frame itself; a bare rule would pass
  // them on to the child widgets.
  side->setStyleSheet(QStringLiteral("#topics-sidebar { background: %1; border-right: 1px solid %2; }")
                          .arg(theme::css(theme::kPanelGrey), theme::css(theme::kCardBorder)));
  auto* sideColumn = new QVBoxLayout(side);
  sideColumn->setContentsMargins(14, 12, 12, 12);
  sideColumn->setSpacing(10);
  auto* levelRow = new QHBoxLayout;
  auto* levelName = new ElidedLabel(_args.level.name, 1, side);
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
  _sidebar->download = new TopicDownloadButton(_args.profileCard.profile.id, side);
  unitRow->addWidget(_sidebar->download);
  sideColumn->addLayout(unitRow);
  // Starts empty; syncSidebar clears and refills it at each sync.
  _sidebar->topics = new QVBoxLayout;
  sideColumn->addLayout(_sidebar->topics, 1);
  return side;
}

// The lessons pane, or the topic's medium in its place.
QWidget* TopicLessonsScreen::buildMainPane() {
  auto* main = new QWidget(this);
  main->setObjectName(QStringLiteral("main-pane"));
  // Holds the lessons pane for good. syncMain adds a second page when a medium is opened and takes
  // it away once it is closed.
  _main->stack = new QStackedLayout(main);
  auto* lessons = new TiledBackground(kGroundOpacity, main);
  lessons->setObjectName(QStringLiteral("lessons-pane"));
  _main->lessonsPane = lessons;
  auto* lessonsColumn = new QVBoxLayout(lessons);
  lessonsColumn->setContentsMargins(20, 16, 20, 16);
  lessonsColumn->setSpacing(16);
  lessonsColumn->addLayout(buildFilterBar(lessons));
  _main->body = new QVBoxLayout;
  lessonsColumn->addLayout(_main->body, 1);
  _main->stack->addWidget(lessons);
  return main;
}

// "Notes" and "Syllabus", then the media filter's chips.
QHBoxLayout* TopicLessonsScreen::buildFilterBar(QWidget* lessons) {
  auto* bar = new QHBoxLayout;
  bar->setSpacing(10);
  _main->notes = redActionChip(QStringLiteral("Notes"), QStringLiteral("notes-chip"), lessons);
  _main->syllabus = redActionChip(QStringLiteral("Syllabus"), QStringLiteral("syllabus-chip"), lessons);
  // The topic is looked up at the click and not when the chip is built, so one connection serves
  // whatever topic is selected by then. The syllabus chip works alike.
  connect(_main->notes, &QPushButton::clicked, this, [this] {
    if (_selectedTopic)
      if (const auto media = _selectedTopic->notesMedia()) openTopicMedia(*media);
  });
  connect(_main->syllabus, &QPushButton::clicked, this, [this] {
    if (_selectedTopic)
      if (const auto media = _selectedTopic->syllabusMedia()) openTopicMedia(*media);
  });
  bar->addWidget(_main->notes, 0, Qt::AlignTop);
  bar->addWidget(_main->syllabus, 0, Qt::AlignTop);
  // The stretch takes the spare width and pushes the filter strip to the right edge.
  bar->addStretch(1);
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
  for (MediaFilter filter : MediaFilters::kOrder) {
    // A dividing line goes before each chip but `all`, which fits only as long as `all` comes
    // first in kOrder.
    if (filter != MediaFilter::all) {
      auto* line = new QFrame(group);
      line->setFixedWidth(1);
      line->setStyleSheet(theme::fillSheet(theme::kCardBorder));
      chips->addWidget(line);
    }
    auto* chip = new QPushButton(group);
    chip->setObjectName(QStringLiteral("filter-chip"));
    // syncMain compares this with the current filter to find the chosen chip.
    chip->setProperty("filter", static_cast<int>(filter));
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFixedHeight(kChipHeight);
    // The text is a child label in a layout, not the button's own text, so that the diamond can
    // stand beside it.
    auto* inner = new QHBoxLayout(chip);
    inner->setContentsMargins(12, 0, 12, 0);
    inner->setSpacing(4);
    auto* label = pageText(MediaFilters::label(filter), kChipStyle, theme::kNavy, chip);
    label->setObjectName(QStringLiteral("chip-label"));
    // Without this the label could take mouse events meant for the chip.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(label);
    if (MediaFilters::aiMark(filter)) inner->addWidget(new AiDiamond(chip));
    // Wide enough for the chosen chip's heavier label.
    label->setFont(theme::font(kChipChosenStyle));
    // Fixing the width at the heavier font keeps the neighbours from shifting when a chip is
    // chosen.
    chip->setMinimumWidth(inner->sizeHint().width());
    label->setFont(theme::font(kChipStyle));
    connect(chip, &QPushButton::clicked, this, [this, filter] { setFilter(filter); });
    chips->addWidget(chip);
    _main->chips.push_back(chip);
  }
  return group;
}

// The limits are inclusive: 1100 gives three columns, 1099 gives two and 719 gives one.
int TopicLessonsScreen::columnsFor(int width) {
  if (width >= 1100) return 3;
  if (width >= 720) return 2;
  return 1;
}

// Video wins over audio, and audio over notes, in plain or AI form: a lesson with audio and notes
// gets "music_note". A lesson with none of them falls back to "play_arrow".
QString TopicLessonsScreen::primaryIcon(const catalogue::Lesson& lesson) {
  if (lesson.hasVideo() || lesson.hasVideoAi()) return QStringLiteral("videocam");
  if (lesson.hasAudio() || lesson.hasAudioAi()) return QStringLiteral("music_note");
  if (lesson.hasNotes() || lesson.hasNotesAi()) return QStringLiteral("description");
  return QStringLiteral("play_arrow");
}

bool TopicLessonsScreen::hasAiVariant(const catalogue::Lesson& lesson) {
  return lesson.hasVideoAi() || lesson.hasAudioAi() || lesson.hasNotesAi();
}

QString TopicLessonsScreen::mediaTitle(const LessonMedia& media) {
  // The type must match "SYLLABUS" exactly; anything else is titled "Notes".
  return media.mediaType == QStringLiteral("SYLLABUS") ? QStringLiteral("Syllabus") : QStringLiteral("Notes");
}

// An empty result can mean that no topic is selected, that its lessons are not fetched yet, or
// that the filter passes none. syncMain has to tell these apart, so it makes its own checks.
std::vector<catalogue::Lesson> TopicLessonsScreen::visibleLessons() const {
  if (!_selectedTopic) return {};
  const auto cached = _lessonsByTopic.find(_selectedTopic->id);
  if (cached == _lessonsByTopic.end()) return {};
  return MediaFilters::apply(_filter, cached->second);
}

// The lessons pane, or the medium's pane while one is open.
QWidget* TopicLessonsScreen::mainPane() const { return _main->stack->currentWidget(); }

// ---- loads ----

void TopicLessonsScreen::loadTopics(Unit unit) {
  // Raising the number outdates any topics load still waiting, which then fails the check after
  // its two awaits.
  const quint64 load = ++_topicsLoad;
  _loadingTopics = true;
  // The old unit's topics go at once, so they cannot be tapped under the new unit while its own
  // are on the way.
  _topics.clear();
  _selectedTopic.reset();
  sync();
  // Everything the coroutine uses is passed as a parameter, because parameters are copied into its
  // frame. Captures would live in the lambda object, which is gone once this statement ends, while
  // the coroutine may still be waiting. The QPointer turns null if the page is destroyed in the
  // meantime.
  [](QPointer<TopicLessonsScreen> page, std::shared_ptr<LookupsService> lookups,
     std::shared_ptr<ProgressService> progress, QString profileId, QString unitId,
     std::optional<QString> initialTopicId, quint64 load) -> QCoro::Task<void> {
    // Both requests are under way before either answer is awaited.
    auto topicsTask = lookups->getUnitTopicsWithProgress(profileId, unitId);
    auto fractionsTask = progress->getTopicFractionsForUnit(profileId, unitId);
    auto topicsResult = co_await std::move(topicsTask);
    // The page is updated only after both answers, so the list appears once, with its progress
    // already merged in.
    const auto fractions = co_await std::move(fractionsTask);
    // A slow answer for a unit that is no longer shown is dropped.
    if (!page || page->_topicsLoad != load) co_return;
    // Moved out, not copied: a unit may hold any number of topics.
    std::vector<catalogue::Topic> topics =
        topicsResult.succeeded() ? std::move(topicsResult).value() : std::vector<catalogue::Topic>{};
    // The fractions are an extra: if they fail, the topics keep the progress they came with. A
    // topic without progress stays without it, even when a fraction was sent for it.
    if (fractions.succeeded()) {
      for (auto& topic : topics) {
        const auto fraction = fractions.value().find(topic.id);
        if (fraction != fractions.value().end() && topic.progress)
          topic = topic.withProgress(topic.progress->withFractional(fraction->second));
      }
    }
    std::optional<catalogue::Topic> selected;
    // The topic named in the arguments is tried first at each topics load. If the unit does not
    // have it, the first topic is taken, and an empty unit leaves nothing selected.
    if (initialTopicId && !initialTopicId->isEmpty()) {
      const auto found = std::find_if(topics.begin(), topics.end(),
                                      [&](const catalogue::Topic& t) { return t.id == *initialTopicId; });
      if (found != topics.end()) selected = *found;
    }
    if (!selected && !topics.empty()) selected = topics.front();
    page->_loadingTopics = false;
    // `selected` is a copy, so moving the list away leaves it intact.
    page->_topics = std::move(topics);
    page->_selectedTopic = selected;
    // An open medium stays only under the topic it belongs to.
    if (page->_topicMedia && (!selected || selected->id != page->_topicMediaTopicId))
      page->_topicMedia.reset();
    page->sync();
    // The sync above shows the topics first; loadLessons then syncs again with a ring if it has to
    // fetch.
    if (selected) page->loadLessons(*selected);
  }(this, _lookups, _progress, _args.profileCard.profile.id, unit.id, _args.initialTopicId, load);
}

void TopicLessonsScreen::loadLessons(const catalogue::Topic& topic) {
  // Lessons already cached or on their way are not asked for twice, so going back and forth
  // between topics costs one request for each.
  if (_lessonsByTopic.count(topic.id) > 0 || _lessonsLoading.count(topic.id) > 0) return;
  // Marked before the sync, as the mark is what makes syncMain show the ring.
  _lessonsLoading.insert(topic.id);
  sync();
  [](QPointer<TopicLessonsScreen> page, std::shared_ptr<LookupsService> lookups, QString topicId,
     quint64 cache) -> QCoro::Task<void> {
    auto result = co_await lookups->getTopicLessons(topicId);
    // The cache was emptied (another unit, a reload) since this was asked.
    if (!page || page->_lessonsCache != cache) co_return;
    // The mark has to go before the sync below, since syncMain tests it ahead of the lessons and
    // would keep showing the ring.
    page->_lessonsLoading.erase(topicId);
    // A failure is stored as an empty list: the topic then reads "No lessons available" and is not
    // asked for again until the cache is emptied.
    page->_lessonsByTopic[topicId] =
        result.succeeded() ? std::move(result).value() : std::vector<catalogue::Lesson>{};
    page->sync();
  }(this, _lookups, topic.id, _lessonsCache);
}

// A failed answer leaves the units as they were. No counter is needed, because the page keeps one
// level for its whole life and a late answer still fits it.
void TopicLessonsScreen::loadUnitsForLevel() {
  [](QPointer<TopicLessonsScreen> page, std::shared_ptr<LookupsService> lookups,
     QString levelId) -> QCoro::Task<void> {
    const auto result = co_await lookups->getUnitsByLevel(levelId);
    if (!page || !result.succeeded()) co_return;
    page->_units = result.value();
    page->sync();
  }(this, _lookups, _args.level.id);
}

// Without a program the level menu keeps just the level the page was opened with.
void TopicLessonsScreen::loadSiblingLevels() {
  const QString programId = _args.profileCard.program ? _args.profileCard.program->id : QString();
  if (programId.isEmpty()) return;
  [](QPointer<TopicLessonsScreen> page, std::shared_ptr<LookupsService> lookups,
     QString programId) -> QCoro::Task<void> {
    const auto result = co_await lookups->getProgramLevels(programId);
    // An empty answer is ignored like a failed one, since storing it would remove the current
    // level from the menu.
    if (!page || !result.succeeded() || result.value().empty()) co_return;
    page->_siblingLevels = result.value();
    page->sync();
  }(this, _lookups, programId);
}

// ---- actions ----

void TopicLessonsScreen::selectTopic(const catalogue::Topic& topic) {
  _selectedTopic = topic;
  _topicMedia.reset();
  // `topic` can belong to the callback of the tapped row, which this sync replaces, and it is
  // still read on the next line. Old rows must therefore outlive the call and not be deleted on
  // the spot.
  sync();
  loadLessons(topic);
}

void TopicLessonsScreen::selectUnit(const Unit& unit) {
  // The dropdown also reports the unit already shown; stopping here keeps its lessons and the
  // selected topic.
  if (unit.id == _activeUnit.id) return;
  _activeUnit = unit;
  _topicMedia.reset();
  _lessonsByTopic.clear();
  _lessonsLoading.clear();
  // Lessons requested before this point carry the old number and drop themselves on arrival.
  // Without the step they would land in the cache that was just emptied.
  ++_lessonsCache;
  loadTopics(unit);
}

void TopicLessonsScreen::onLevelChanged(const ProgramLevel& level) {
  if (level.id == _args.level.id) return;
  // Two quick choices start two requests; the first one then finds a higher number and gives up,
  // whichever answer arrives first.
  const quint64 change = ++_levelChange;
  [](QPointer<TopicLessonsScreen> page, std::shared_ptr<LookupsService> lookups, ProgramLevel level,
     quint64 change) -> QCoro::Task<void> {
    const auto result = co_await lookups->getUnitsByLevel(level.id);
    // Only the level chosen last replaces the page.
    if (!page || page->_levelChange != change || page->_navigating) co_return;
    // The new page needs a unit to open on, so a level without units, or a failed request, leaves
    // the present page in place.
    if (!result.succeeded() || result.value().empty()) co_return;
    // Set before the wait below, so that a lesson tap or another level's answer cannot start a
    // second navigation while the page is being replaced.
    page->_navigating = true;
    // The new page starts on the level's first unit, with no topic asked for.
    TopicLessonsArgs args{page->_args.profileCard, level, result.value().front(), std::nullopt};
    QPointer<router::Router> router = page->_context.router;
    if (!router) co_return;
    const QMap<QString, QString> none;
    co_await router->replaceNamed(QStringLiteral("topic-lessons"), none, none, std::move(args));
  }(this, _lookups, level, change);
}

// Empties the lessons cache as selectUnit does, but leaves `_topicMedia` set. Its pane comes down
// while no topic is selected and opens again if the load ends on the same topic; otherwise
// loadTopics drops the medium. The sibling levels are not fetched again.
void TopicLessonsScreen::reloadPage() {
  _lessonsByTopic.clear();
  _lessonsLoading.clear();
  ++_lessonsCache;
  loadTopics(_activeUnit);
  loadUnitsForLevel();
}

void TopicLessonsScreen::onLessonTap(const catalogue::Lesson& lesson) {
  // A second tap before the player covers the page is ignored; showEvent lifts the block.
  if (!_selectedTopic || _navigating) return;
  _navigating = true;
  // The player is given the topic's full list of lessons, not just those the filter lets through.
  const auto fetched = _lessonsByTopic.find(_selectedTopic->id);
  _context.pushNamed(
      QStringLiteral("lesson-player"),
      LessonPlayerArgs{_args.profileCard, _args.level, _activeUnit, _topics, *_selectedTopic,
                       fetched != _lessonsByTopic.end() ? fetched->second : std::vector<catalogue::Lesson>{},
                       lesson});
}

void TopicLessonsScreen::setFilter(MediaFilter filter) {
  // Nothing is fetched: the filter is applied to the cached lessons at each sync, and it stays
  // chosen when the topic or unit changes.
  _filter = filter;
  sync();
}

void TopicLessonsScreen::openTopicMedia(const LessonMedia& media) {
  if (!_selectedTopic) return;
  _topicMedia = media;
  // Remembered beside the medium because a topics load resets the selection and must later tell
  // whether the medium still fits it.
  _topicMediaTopicId = _selectedTopic->id;
  sync();
}

void TopicLessonsScreen::closeTopicMedia() {
  _topicMedia.reset();
  sync();
}

void TopicLessonsScreen::goBack() {
  // With no earlier page to return to, the button goes to the root route instead.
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
  // The views are made from the fields alone, so a caller changes the fields first and syncs
  // afterwards. Calling this more often than needed costs work but changes nothing the user sees.
  syncSidebar();
  syncMain();
}

void TopicLessonsScreen::syncSidebar() {
  _sidebar->levels->setLevels(_siblingLevels, _args.level.id);
  // Safe from loops: setUnits blocks the dropdown's signals, so this does not come back as a call
  // to selectUnit.
  _sidebar->units->setUnits(_units, _activeUnit);
  _sidebar->download->setTopic(_selectedTopic);
  std::optional<LazyGrid::Position> place;
  // Read before the old list is cleared. The place is kept only within one topics load, so
  // selecting a topic does not scroll the list, while a new unit starts at the top.
  if (_sidebar->list && _sidebar->listLoad == _topicsLoad) place = _sidebar->list->position();
  // Cleared by hand, because the ring and the empty text put no new list here and an old one must
  // not be asked for its place next time.
  _sidebar->list = nullptr;
  clearLayoutLater(_sidebar->topics);
  QWidget* side = _sidebar->frame;
  // Tested before emptiness: the topics are also empty during a load, and the page would claim the
  // unit has none.
  if (_loadingTopics) {
    _sidebar->topics->addWidget(centred(loadingRing(QStringLiteral("topics-loading"), side), side));
    _sidebar->topics->addStretch(1);
  } else if (_topics.empty()) {
    _sidebar->topics->addWidget(
        note(QStringLiteral("No topics in this unit yet."), QStringLiteral("no-topics"), side));
    _sidebar->topics->addStretch(1);
  } else {
    // Rows made only near the view, so a unit of any size lists at once.
    LazyGrid::Shape shape;
    shape.rowGap = 2;
    auto* list = new LazyGrid(std::move(shape), side);
    list->setObjectName(QStringLiteral("topics-list"));
    list->reset(_topics.size(), [this](std::size_t index, QWidget* parent) -> QWidget* {
      // Rows are asked for as they come near the view, by which time `_topics` may be shorter than
      // when the list was made.
      if (index >= _topics.size()) return nullptr;
      const catalogue::Topic& topic = _topics[index];
      const bool active = _selectedTopic && _selectedTopic->id == topic.id;
      // The callback keeps its own copy of the topic, since `_topics` can be cleared while the row
      // still exists.
      return new TopicRow(
          topic, active, [this, topic] { selectTopic(topic); }, parent);
    });
    if (place) list->startAt(*place);
    _sidebar->list = list;
    _sidebar->listLoad = _topicsLoad;
    _sidebar->topics->addWidget(list, 1);
  }
  showLayoutItems(_sidebar->topics);
}

void TopicLessonsScreen::syncMain() {
  // The chips.
  const std::optional<LessonMedia> notes = _selectedTopic ? _selectedTopic->notesMedia() : std::nullopt;
  // With no topic selected both media are empty, which disables both chips.
  const std::optional<LessonMedia> syllabus = _selectedTopic ? _selectedTopic->syllabusMedia() : std::nullopt;
  styleRedChip(_main->notes, notes.has_value());
  styleRedChip(_main->syllabus, syllabus.has_value());
  for (QPushButton* chip : _main->chips) {
    const bool chosen = chip->property("filter").toInt() == static_cast<int>(_filter);
    chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 7px; }")
                            .arg(theme::css(chosen ? theme::kPaleRedChip : theme::kTransparent)));
    // buildFilterChips gives each chip a label of this name; the two names must stay the same, as
    // the result is used directly.
    chip->findChild<QLabel*>(QStringLiteral("chip-label"))
        ->setFont(theme::font(chosen ? kChipChosenStyle : kChipStyle));
  }

  // The medium in place of the lessons, or the lessons.
  if (_topicMedia && _selectedTopic) {
    const QString title = mediaTitle(*_topicMedia) + QStringLiteral(" · ") + _selectedTopic->name;
    // Syncs also come from loads that finish while a medium is open, so the existing pane is kept
    // and handed the title and medium again.
    if (_main->media) {
      _main->media->setMedia(title, *_topicMedia);
    } else {
      _main->media = new TopicMediaPane(
          title, *_topicMedia, [this] { closeTopicMedia(); }, _args.profileCard.profile.id,
          _main->lessonsPane->parentWidget());
      _main->stack->addWidget(_main->media);
    }
    _main->stack->setCurrentWidget(_main->media);
    // The grid behind the medium is left as it is. Closing the medium syncs again and rebuilds it
    // then.
    return;
  }
  if (_main->media) {
    // The next medium opened starts with a pane of its own.
    _main->media->hide();
    // Closing starts in the pane's own callback, so it must not be destroyed before that call has
    // returned.
    _main->media->deleteLater();
    _main->media = nullptr;
  }
  _main->stack->setCurrentWidget(_main->lessonsPane);

  // The scroll place carries over only if topic, filter and cache are all unchanged, as when the
  // units arrive and cause a sync. It must be read before the body is cleared.
  std::optional<LazyGrid::Position> place;
  if (_main->grid && _selectedTopic && _main->gridTopic == _selectedTopic->id &&
      _main->gridFilter == _filter && _main->gridCache == _lessonsCache)
    place = _main->grid->position();
  clearLayoutLater(_main->body);
  _main->grid = nullptr;
  QWidget* pane = _main->lessonsPane;
  // No topic and a topic not fetched yet both give end(), so the code below needs just one test.
  const auto fetched = _selectedTopic ? _lessonsByTopic.find(_selectedTopic->id) : _lessonsByTopic.end();
  // Positions in the fetched list of the lessons the filter passes.
  std::vector<std::size_t> shown;
  if (fetched != _lessonsByTopic.end()) {
    const std::vector<catalogue::Lesson>& lessons = fetched->second;
    // With five lessons of which 0, 2 and 4 pass, `shown` is {0, 2, 4} and the card at index 1
    // shows lesson 2. Storing positions avoids copying the lessons.
    for (std::size_t i = 0; i < lessons.size(); ++i)
      if (MediaFilters::passes(_filter, lessons[i])) shown.push_back(i);
  }
  // The order of the cases matters: a topic still loading has nothing in `shown` either, so the
  // ring must be considered before the "No lessons available" text.
  if (!_selectedTopic) {
    _main->body->addWidget(centred(note(QStringLiteral("Pick a topic from the sidebar to see its lessons."),
                                        QStringLiteral("pick-topic"), pane),
                                   pane),
                           1);
  } else if (_lessonsLoading.count(_selectedTopic->id) > 0) {
    _main->body->addWidget(centred(loadingRing(QStringLiteral("lessons-loading"), pane), pane), 1);
  } else if (shown.empty()) {
    _main->body->addWidget(note(QStringLiteral("No lessons available"), QStringLiteral("no-lessons"), pane));
    _main->body->addStretch(1);
  } else {
    // Cards made only near the view; a few pixels at the edges leave room for their shadows.
    LazyGrid::Shape shape;
    shape.margins = QMargins(4, 0, 4, 4);
    shape.columnGap = shape.rowGap = kCardGap;
    shape.rowHeight = kCardHeight;
    // The 8 adds back the left and right margins of 4 each: an inner width of 1092 counts as 1100
    // and gets three columns.
    shape.columns = [](int inside) { return columnsFor(inside + 8); };
    auto* grid = new LazyGrid(std::move(shape), pane);
    grid->setObjectName(QStringLiteral("lessons-grid"));
    // The builder keeps the topic's id and looks the lessons up at each call. A reference to the
    // cached list would dangle once the cache is emptied.
    const QString topicId = _selectedTopic->id;
    const quint64 cache = _lessonsCache;
    // Taken beforehand because `shown` is moved into the builder in the same call, and the order
    // in which arguments are evaluated is not fixed.
    const std::size_t count = shown.size();
    grid->reset(
        count,
        [this, topicId, cache, shown = std::move(shown)](std::size_t index, QWidget* parent) -> QWidget* {
          // The cache may have changed since; such a grid is replaced on this turn.
          const auto lessons = _lessonsByTopic.find(topicId);
          if (cache != _lessonsCache || lessons == _lessonsByTopic.end() || index >= shown.size() ||
              shown[index] >= lessons->second.size())
            return nullptr;
          const catalogue::Lesson& lesson = lessons->second[shown[index]];
          // The callback holds a copy of the lesson, so a tap still works if the cached list has
          // gone by then.
          return new LessonCard(
              lesson, [this, lesson] { onLessonTap(lesson); }, parent);
        });
    if (place) grid->startAt(*place);
    _main->grid = grid;
    // These three values are what the next sync compares to decide whether the grid keeps its
    // place.
    _main->gridTopic = topicId;
    _main->gridFilter = _filter;
    _main->gridCache = cache;
    _main->body->addWidget(grid, 1);
  }
  showLayoutItems(_main->body);
}

// Gives 0 when there is no grid, as with the ring or one of the texts.
int TopicLessonsScreen::lessonColumns() const { return _main->grid ? _main->grid->columns() : 0; }

}  // namespace ovk::student::curriculum
