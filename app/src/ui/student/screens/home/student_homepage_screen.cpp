/*
 * Runs the learner's home page: it turns what the flow has loaded and what the user has chosen
 * into a floating menu and a welcome area. Data goes one way, as the flow's signals and the page's
 * own actions end in syncMenu or syncWelcome, which pass a fresh state to widgets that rebuild
 * their contents from it. Taps come back through callbacks given to those widgets at construction.
 * The page alone holds whether the menu is open, which level is chosen and whether a navigation is
 * under way; that last flag is cleared when the page shows again.
 */
#include "ui/student/screens/home/student_homepage_screen.h"

#include "core/student/flows/lesson_opening.h"
#include "core/student/flows/route_args.h"
#include "ui/shared/components/lazy_grid.h"
#include "ui/shared/components/page_parts.h"
#include "ui/shared/components/style/elided_label.h"
#include "ui/shared/components/style/icon_label.h"
#include "ui/shared/components/style/theme.h"
#include "ui/student/screens/home/components/home_header.h"
#include "ui/student/screens/home/components/page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ovk::student {

namespace {

constexpr int kColumnWidth = 540;
constexpr int kWelcomeLogo = 88;
constexpr int kContinueHeight = 44;
constexpr int kMenuRadius = 10;
constexpr theme::TextStyle kRowStyle{14, QFont::Medium};
constexpr theme::TextStyle kRowSelectedStyle{14, QFont::DemiBold};

const QString kWelcomeText = QStringLiteral(
    "Let your children start learning from thousands of KICD approved learning materials including "
    "Instructor video, Audio, text and written text. Your children also get to take quizzes to help them "
    "gauge their learning progress");

// A row of the menu that runs `onTap` on a click.
class MenuRow final : public QWidget {
 public:
  MenuRow(std::function<void()> onTap, bool selected, QWidget* parent)
      : QWidget(parent), _onTap(std::move(onTap)), _selected(selected) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  // Rows that are not selected paint nothing and let the menu's own ground show through.
  void paintEvent(QPaintEvent*) override {
    if (!_selected) return;
    QPainter painter(this);
    painter.fillRect(rect(), theme::color(theme::kPaleBlue));
  }
  // Accepted so that the press stops at the row instead of passing up to its parents.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Letting go outside the row or with another button does nothing, so a press can be cancelled
    // by dragging off. The callback may rebuild the menu and discard this very row, so nothing may
    // follow the call.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
  }

 private:
  std::function<void()> _onTap;
  bool _selected;
};

QWidget* levelRow(const ProgramLevel& level, bool selected, std::function<void()> onTap, QWidget* parent) {
  auto* row = new MenuRow(std::move(onTap), selected, parent);
  row->setObjectName(QStringLiteral("level-row"));
  // Tags the row with its level, since all level rows share one object name.
  row->setProperty("levelId", level.id);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(14, 10, 8, 10);
  auto* name = new ElidedLabel(level.name, 1, row);
  name->setFont(theme::font(selected ? kRowSelectedStyle : kRowStyle));
  name->setStyleSheet(theme::textSheet(theme::kNavy));
  layout->addWidget(name, 1);
  layout->addWidget(new IconLabel(QStringLiteral("chevron_right"), theme::color(theme::kNavy), 18, row));
  return row;
}

QWidget* unitRow(const Unit& unit, std::function<void()> onTap, QWidget* parent) {
  auto* row = new MenuRow(std::move(onTap), false, parent);
  row->setObjectName(QStringLiteral("unit-row"));
  row->setProperty("unitId", unit.id);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(14, 10, 14, 10);
  auto* name = new ElidedLabel(unit.name, 2, row);
  name->setFont(theme::font(kRowStyle));
  name->setStyleSheet(theme::textSheet(theme::kNavy));
  layout->addWidget(name, 1);
  return row;
}

// Replaces every child of `column` by what `fill` adds to its layout.
void refill(QWidget* column, const std::function<void(QVBoxLayout*)>& fill) {
  // The cast holds because LevelsMegaMenu's constructor gives each column a QVBoxLayout.
  auto* layout = static_cast<QVBoxLayout*>(column->layout());
  // Has to come before `fill`: it takes whatever the layout holds, new rows included.
  clearLayoutLater(layout);
  fill(layout);
  showLayoutItems(layout);
  // The menu takes the column's new height at once, shown or hidden: its
  // layout keeps the old one until the column's geometry is marked changed.
  column->updateGeometry();
}

// Where the shown list named `name` in `column` stands, if one is shown.
std::optional<LazyGrid::Position> shownPosition(const QWidget* column, const QString& name) {
  // A replaced list stays a child of the column until its deferred deletion, so several may be
  // found under one name; clearLayoutLater has hidden the old ones. isHidden rather than
  // isVisible, because a list inside a closed menu is not visible yet still is the current one.
  for (const LazyGrid* list : column->findChildren<LazyGrid*>(name))
    if (!list->isHidden()) return list->position();
  return std::nullopt;
}

// A column's rows, made only near the view so that a list of any length
// opens at once: as high as its rows at `width` up to `limit`, beyond which
// they scroll, from `from` when given.
LazyGrid* rowList(const QString& name, std::size_t count, LazyGrid::Maker make, int width, int limit,
                  std::optional<LazyGrid::Position> from, QWidget* parent) {
  auto* list = new LazyGrid(LazyGrid::Shape{}, parent);
  list->setObjectName(name);
  // The rows must be set before the height is asked for, as the height comes from them.
  list->reset(count, std::move(make));
  // With a limit of 480, rows that need 300 give a list 300 high, and rows that need 900 give one
  // of 480 that scrolls.
  list->setFixedSize(width, std::min(list->heightFor(width, limit), limit));
  if (from) list->startAt(*from);
  return list;
}

QWidget* centredRing(const QString& name, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 16, 0, 16);
  layout->addWidget(loadingRing(name, box), 0, Qt::AlignCenter);
  return box;
}

QLabel* menuNote(const QString& value, const QString& name, QWidget* parent) {
  auto* label = pageText(value, theme::text::kBody, theme::kBlackMedium, parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  label->setContentsMargins(14, 14, 14, 14);
  return label;
}

}  // namespace

// ---- LevelsMegaMenu ----

LevelsMegaMenu::LevelsMegaMenu(std::function<void(const ProgramLevel&)> onLevel,
                               std::function<void(const Unit&)> onUnit, QWidget* parent)
    : QFrame(parent), _onLevel(std::move(onLevel)), _onUnit(std::move(onUnit)) {
  setObjectName(QStringLiteral("levels-mega-menu"));
  setStyleSheet(
      theme::panelSheet(objectName(), theme::kWhite, kMenuRadius) +
      QStringLiteral("#levels-mega-menu { border: 1px solid %1; }").arg(theme::css(theme::kCardBorder)));
  auto* row = new QHBoxLayout(this);
  // The one pixel at the left and right keeps the rows' painted ground off the border.
  row->setContentsMargins(1, 6, 1, 6);
  row->setSpacing(0);
  const auto column = [&](const char* name, int width) {
    auto* column = new QWidget(this);
    column->setObjectName(QString::fromLatin1(name));
    column->setFixedWidth(width);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Aligned to the top so that a short column keeps its own height beside a taller one.
    row->addWidget(column, 0, Qt::AlignTop);
    return column;
  };
  _levelsColumn = column("levels-column", kLevelsWidth);
  _unitsColumn = column("units-column", kUnitsWidth);
}

void LevelsMegaMenu::sync(const State& state) {
  // A list shown again for the same level keeps its place (a level chosen far down, say).
  const QString levels = QStringLiteral("levels-list"), units = QStringLiteral("units-list");
  // Both places are read before any refill, which hides the old lists and so makes shownPosition
  // pass them over.
  const std::optional<LazyGrid::Position> levelsAt = shownPosition(_levelsColumn, levels);
  // Compares the old state with the new one, so it must stand before the assignment to _state.
  // Going from level A to A keeps the units' place; going from A to B, or from no level to A,
  // starts the units at the top.
  const bool sameLevel = _state.selected && state.selected && _state.selected->id == state.selected->id;
  const std::optional<LazyGrid::Position> unitsAt =
      sameLevel ? shownPosition(_unitsColumn, units) : std::nullopt;
  // Stored before the columns are filled, because the row makers read _state and not the argument,
  // and may run long after this call, when the user scrolls.
  _state = state;
  refill(_levelsColumn, [&](QVBoxLayout* layout) {
    // Loading is tested before emptiness, so a list still on its way shows the ring and not "No
    // levels yet".
    if (_state.levelsLoading) {
      layout->addWidget(centredRing(QStringLiteral("levels-loading"), _levelsColumn));
    } else if (_state.levels.empty()) {
      layout->addWidget(
          menuNote(QStringLiteral("No levels yet"), QStringLiteral("no-levels"), _levelsColumn));
    } else {
      const LazyGrid::Maker make = [this](std::size_t index, QWidget* parent) -> QWidget* {
        // The maker looks into the current state, not the one its list was made for. A list made
        // for 30 levels and not yet deleted could ask for row 20 when only 10 are left; it then
        // gets no row.
        if (index >= _state.levels.size()) return nullptr;
        const ProgramLevel& level = _state.levels[index];
        const bool selected = _state.selected && _state.selected->id == level.id;
        // The tap captures a copy of the level. A reference into _state.levels would dangle, since
        // the tap leads through selectLevel back to sync, which replaces that vector while the
        // callback is still running.
        return levelRow(
            level, selected, [this, level] { _onLevel(level); }, parent);
      };
      // The levels share the units' height limit, so neither column's list grows past 480.
      layout->addWidget(rowList(levels, _state.levels.size(), make, kLevelsWidth, kUnitsMaxHeight, levelsAt,
                                _levelsColumn));
    }
  });
  // Without a chosen level the column is just hidden and keeps its old rows. Their place is not
  // carried over to the next choice, as sameLevel is false when either state has no level.
  _unitsColumn->setVisible(_state.selected.has_value());
  if (_state.selected) {
    refill(_unitsColumn, [&](QVBoxLayout* layout) {
      if (_state.unitsLoading) {
        layout->addWidget(centredRing(QStringLiteral("units-loading"), _unitsColumn));
      } else if (_state.units.empty()) {
        layout->addWidget(
            menuNote(QStringLiteral("No units in this level"), QStringLiteral("no-units"), _unitsColumn));
      } else {
        const LazyGrid::Maker make = [this](std::size_t index, QWidget* parent) -> QWidget* {
          if (index >= _state.units.size()) return nullptr;
          const Unit& unit = _state.units[index];
          // Copies the unit for the same reason as the level above: _state.units may be replaced
          // while the row lives.
          return unitRow(
              unit, [this, unit] { _onUnit(unit); }, parent);
        };
        layout->addWidget(
            rowList(units, _state.units.size(), make, kUnitsWidth, kUnitsMaxHeight, unitsAt, _unitsColumn));
      }
    });
  }
  // The menu lies in no layout of the page, so it has to take its new size itself.
  adjustSize();
}

// Catches presses the rows do not take, such as those on a note, the ring or the space under a
// short column. Passed on, they would reach the page and close the menu.
void LevelsMegaMenu::mousePressEvent(QMouseEvent* event) { event->accept(); }

// ---- WelcomeBody ----

WelcomeBody::WelcomeBody(std::function<void()> onContinue, QWidget* parent)
    : TiledBackground(TiledBackground::kLightOpacity, parent), _onContinue(std::move(onContinue)) {
  setObjectName(QStringLiteral("welcome-body"));
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(24, 24, 24, 24);
  _column = new QWidget(this);
  // Keeps the words and the card from running wider than 540 on a large window.
  _column->setMaximumWidth(kColumnWidth);
  _column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* layout = new QVBoxLayout(_column);
  layout->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(_column, 0, Qt::AlignCenter);
}

void WelcomeBody::sync(const std::optional<LastActivity>& activity, const QString& programName) {
  // There is no content before the first sync. Later the old content is hidden at once, because it
  // stays in the layout until its deferred deletion and a hidden widget takes no room there.
  if (_content) {
    _content->hide();
    _content->deleteLater();
  }
  _content = activity ? continueCard(*activity, programName) : welcomeText();
  static_cast<QVBoxLayout*>(_column->layout())->addWidget(_content);
  // A layout shows a widget added under a visible parent on the next turn of the event loop; this
  // shows it now.
  _content->show();
}

// The logo over the welcome words.
QWidget* WelcomeBody::welcomeText() {
  auto* box = new QWidget(_column);
  box->setObjectName(QStringLiteral("welcome-text"));
  auto* column = new QVBoxLayout(box);
  column->setSpacing(16);
  column->addWidget(new LogoBadge(kWelcomeLogo, kWelcomeLogo, std::nullopt, box), 0, Qt::AlignHCenter);
  auto* words = pageText(kWelcomeText, theme::text::kList, theme::kNavy, box);
  words->setObjectName(QStringLiteral("welcome-words"));
  words->setWordWrap(true);
  words->setAlignment(Qt::AlignCenter);
  column->addWidget(words);
  return box;
}

// The programme, the activity's topic and lesson, and the "Continue" button.
QWidget* WelcomeBody::continueCard(const LastActivity& activity, const QString& programName) {
  auto* card = new QFrame(_column);
  card->setObjectName(QStringLiteral("continue-card"));
  card->setStyleSheet(theme::panelSheet(card->objectName(), theme::kNavy, 16, theme::kWhite));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(28, 28, 28, 28);
  column->setSpacing(10);
  const auto line = [&](const QString& value, const theme::TextStyle& style, const char* name) {
    auto* label = pageText(value, style, theme::kWhite, card);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    column->addWidget(label);
    return label;
  };
  // syncWelcome passes an empty name for a card without a programme, and the title then falls back
  // to "Continue".
  line(programName.isEmpty() ? QStringLiteral("Continue") : programName, {16, QFont::Bold}, "card-title");
  QLabel* topic = line(activity.topicName.toUpper(), {12, QFont::Medium}, "card-topic");
  // Spacing is set on a copy of the label's font and takes effect when the copy is put back.
  QFont spaced = topic->font();
  spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
  topic->setFont(spaced);
  topic->setStyleSheet(theme::textSheet(theme::kWhiteDimmed));
  line(activity.lessonName, {24, QFont::Bold}, "card-lesson");
  column->addSpacing(8);
  auto* go = new QPushButton(QStringLiteral("Continue"), card);
  go->setObjectName(QStringLiteral("continue"));
  go->setCursor(Qt::PointingHandCursor);
  go->setFixedHeight(kContinueHeight);
  go->setMinimumWidth(180);
  go->setFont(theme::font({16, QFont::DemiBold}));
  // Half of the height of 44 gives a radius of 22, which makes the button's ends fully round. The
  // rule is appended because a later rule wins over an equal one before it.
  go->setStyleSheet(theme::filledButtonSheet(theme::kWhite, theme::kNavy, QStringLiteral("0 28px")) +
                    QStringLiteral("QPushButton { border-radius: %1px; }").arg(kContinueHeight / 2));
  connect(go, &QPushButton::clicked, this, [this] {
    if (_onContinue) _onContinue();
  });
  column->addWidget(go, 0, Qt::AlignHCenter);
  return card;
}

// ---- StudentHomepageScreen ----

StudentHomepageScreen::StudentHomepageScreen(StudentContext context, ProfileCard card, QWidget* parent)
    : QWidget(parent),
      _context(std::move(context)),
      _flow(new StudentHomeFlow(std::move(card), this)),
      _opening(new LessonOpening(this)) {
  setObjectName(QStringLiteral("student-home"));
  fillWhite(this);

  // Read back from the flow, because `card` was moved into it in the initialiser list.
  const ProfileCard& shown = _flow->card();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The values follow the order of HomeHeader::Options: separator, no days left, browse, reload,
  // home. The last callback captures `shown` by value, so "Home" goes out with the card as it was
  // at this moment.
  _header =
      new HomeHeader(_context, shown,
                     {QStringLiteral(" | "), false, [this] { toggleLevelsMenu(); }, [this] { reloadPage(); },
                      [this, shown] { _context.go(QStringLiteral("/student-home"), shown); }},
                     this);
  column->addWidget(_header);
  _welcome = new WelcomeBody([this] { continueFromLastActivity(); }, this);
  column->addWidget(_welcome, 1);
  // Fills the area with the welcome text until the flow reports a last activity.
  _welcome->sync(std::nullopt, QString());

  // Made after the header and the welcome area and left out of the layout, so that it floats over
  // them.
  _menu = new LevelsMegaMenu([this](const ProgramLevel& level) { selectLevel(level); },
                             [this](const Unit& unit) { onUnitTap(unit); }, this);
  // A child that is not hidden explicitly would appear together with the page.
  _menu->hide();

  connect(_flow, &StudentHomeFlow::menuChanged, this, &StudentHomepageScreen::syncMenu);
  connect(_flow, &StudentHomeFlow::lastActivityChanged, this, &StudentHomepageScreen::syncWelcome);
  connect(_opening, &LessonOpening::ready, this, [this](const LessonPlayerArgs& args) {
    _context.pushNamed(QStringLiteral("lesson-player"), args);
  });
  connect(_opening, &LessonOpening::browserRequested, this, [this](const TopicLessonsArgs& args) {
    _context.pushNamed(QStringLiteral("topic-lessons"), args);
  });
  // Comes after the connections so that a signal sent during the start is not missed.
  _flow->start();
}

StudentHomepageScreen::~StudentHomepageScreen() = default;

void StudentHomepageScreen::toggleLevelsMenu() {
  _menuOpen = !_menuOpen;
  // Closing forgets the chosen level, so the next opening begins with the levels column alone.
  if (!_menuOpen) _selectedLevel.reset();
  syncMenu();
}

void StudentHomepageScreen::closeMenus() {
  // Runs for each press on the page, so a closed menu is left as it is and not rebuilt.
  if (!_menuOpen) return;
  _menuOpen = false;
  _selectedLevel.reset();
  syncMenu();
}

void StudentHomepageScreen::selectLevel(const ProgramLevel& level) {
  _selectedLevel = level;
  // Asked for before the sync, so that syncMenu reads the flow's state after the request. Units
  // that arrive later reach the menu through menuChanged.
  _flow->loadUnits(level.id);
  syncMenu();
}

void StudentHomepageScreen::onUnitTap(const Unit& unit) {
  // Copied first, because closeMenus resets _selectedLevel.
  const std::optional<ProgramLevel> level = _selectedLevel;
  closeMenus();
  // Tested after the closing, so the menu closes even when no page is opened.
  if (!level || _navigating) return;
  _navigating = true;
  _context.pushNamed(QStringLiteral("topic-lessons"),
                     TopicLessonsArgs{_flow->card(), *level, unit, std::nullopt});
}

void StudentHomepageScreen::reloadPage() {
  // Drops the chosen level too, so the reloaded page starts without one.
  closeMenus();
  _flow->reload();
}

void StudentHomepageScreen::continueFromLastActivity() {
  if (!_flow->lastActivity() || _navigating) return;
  // Set before the opening starts, so a second click while it is under way does nothing. The page
  // opens later, from one of the two signals connected in the constructor.
  _navigating = true;
  _opening->resume(_flow->card(), *_flow->lastActivity());
}

void StudentHomepageScreen::syncWelcome() {
  const ProfileCard& card = _flow->card();
  _welcome->sync(_flow->lastActivity(), card.program ? card.program->name : QString());
}

void StudentHomepageScreen::syncMenu() {
  LevelsMegaMenu::State state;
  state.levels = _flow->levels();
  state.levelsLoading = _flow->levelsLoading();
  state.selected = _selectedLevel;
  if (_selectedLevel) {
    // A null pointer means the flow has no units to give for this level. The list then stays
    // empty, and unitsLoading decides between the ring and the "No units in this level" note.
    if (const std::vector<Unit>* units = _flow->unitsOf(_selectedLevel->id)) state.units = *units;
    state.unitsLoading = _flow->unitsLoading(_selectedLevel->id);
  }
  // Done for a closed menu as well. The contents and size are settled before the menu is placed
  // and shown.
  _menu->sync(state);
  // The offset's 64 puts the menu 8 below the header, which is 56 high.
  _menu->move(kMenuOffset);
  _menu->setVisible(_menuOpen);
  // Puts the menu above its siblings, whatever their stacking order.
  if (_menuOpen) _menu->raise();
}

void StudentHomepageScreen::mousePressEvent(QMouseEvent* event) {
  // Only presses no control took arrive here: the page outside the menu.
  closeMenus();
  QWidget::mousePressEvent(event);
}

void StudentHomepageScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Back on this page after the one it opened: its actions navigate again.
  _navigating = false;
}

}  // namespace ovk::student
