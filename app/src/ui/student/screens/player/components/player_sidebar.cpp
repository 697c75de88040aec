/*
 * Fills the player's sidebar and keeps its topic list from being rebuilt without need. The
 * constructor makes the level, unit and download controls and an empty lazy grid; set() then
 * passes new data to all of them. The controls are updated on each call, but the grid is reset
 * only when something visible in its rows has changed. Choices travel the other way, through the
 * callbacks in Actions, and the sidebar does not change its own selection: it waits for the next
 * set().
 */
#include "ui/student/screens/player/components/player_sidebar.h"

#include "ui/shared/components/lazy_grid.h"
#include "ui/student/screens/player/components/player_widgets.h"
#include "ui/student/screens/topics/components/level_menu_button.h"
#include "ui/student/screens/topics/components/topic_download_button.h"
#include "ui/student/screens/topics/components/topic_row.h"
#include "ui/student/screens/topics/components/unit_dropdown.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ovk::student {

namespace {

// Compares just what a row displays: the topic's id and name and the fraction its bar shows.
// Progress that moves without changing the shown fraction leaves the rows in place. Passing both
// end iterators makes lists of different lengths unequal instead of reading past the shorter one.
bool sameRows(const std::vector<catalogue::Topic>& a, const std::vector<catalogue::Topic>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.id == y.id && x.name == y.name &&
           TopicProgressBar::shownFraction(x.progress) == TopicProgressBar::shownFraction(y.progress);
  });
}

}  // namespace

PlayerSidebar::PlayerSidebar(QString profileId, Actions actions, QWidget* parent)
    : QFrame(parent), _actions(std::move(actions)) {
  setObjectName(QStringLiteral("player-sidebar"));
  setFixedWidth(kWidth);
  setStyleSheet(QStringLiteral("#player-sidebar { background: %1; border-right: 1px solid %2; }")
                    .arg(theme::css(theme::kPanelGrey), theme::css(theme::kCardBorder)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 0);
  column->setSpacing(10);

  auto* levelRow = new QHBoxLayout;
  _levelName = playerLabel(QString(), {16, QFont::Bold}, theme::kNavy, this);
  _levelName->setObjectName(QStringLiteral("level-name"));
  levelRow->addWidget(_levelName, 1);
  _levels = new LevelMenuButton(
      [this](const ProgramLevel& level) {
        // The actions are optional, so each is checked when it is due to run.
        if (_actions.onLevelChanged) _actions.onLevelChanged(level);
      },
      this);
  _levels->setToolTip(QStringLiteral("Change level"));
  levelRow->addWidget(_levels);
  column->addLayout(levelRow);

  auto* unitRow = new QHBoxLayout;
  _units = new UnitDropdown(
      [this](const Unit& unit) {
        if (_actions.onUnitChanged) _actions.onUnitChanged(unit);
      },
      this);
  unitRow->addWidget(_units, 1);
  _download = new TopicDownloadButton(std::move(profileId), this);
  unitRow->addWidget(_download);
  column->addLayout(unitRow);

  // Rows made only near the view: a unit of any number of topics shows at once.
  LazyGrid::Shape shape;
  // The column has no bottom margin of its own; these 12 pixels belong to the grid's content,
  // below the last row.
  shape.margins = QMargins(0, 0, 0, 12);
  shape.rowGap = 2;
  _list = new LazyGrid(std::move(shape), this);
  _list->setObjectName(QStringLiteral("sidebar-topics"));
  column->addWidget(_list, 1);
}

std::vector<TopicRow*> PlayerSidebar::rows() const {
  std::vector<TopicRow*> made;
  // The cast holds because the builder given to the grid in set() makes no other widget type. A
  // new kind of row there would need a change here too.
  for (const auto& [index, widget] : _list->madeItems()) made.push_back(static_cast<TopicRow*>(widget));
  return made;
}

void PlayerSidebar::set(const QString& levelName, const Unit& unit, const std::vector<Unit>& units,
                        const std::vector<catalogue::Topic>& topics, const catalogue::Topic& activeTopic,
                        const std::vector<ProgramLevel>& levels, const QString& levelId) {
  _levelName->setText(levelName);
  _levels->setLevels(levels, levelId);
  _units->setUnits(units, unit);
  _download->setTopic(activeTopic);
  // The active id is part of the test because the marked row changes even when the topics stay the
  // same.
  if (sameRows(topics, _shownTopics) && activeTopic.id == _shownActive) return;
  // Must be stored before the reset, since the builder reads these members, and does so again
  // whenever the grid makes a row later on.
  _shownTopics = topics;
  _shownActive = activeTopic.id;
  _list->reset(_shownTopics.size(), [this](std::size_t index, QWidget* parent) -> QWidget* {
    if (index >= _shownTopics.size()) return nullptr;
    const catalogue::Topic& topic = _shownTopics[index];
    return new TopicRow(
        topic, topic.id == _shownActive,
        [this, topic] {
          // The row's callback holds its own copy of the topic; a reference into the stored list
          // would dangle once a later set() replaces that list.
          if (_actions.onTopicSelected) _actions.onTopicSelected(topic);
        },
        parent);
  });
}

}  // namespace ovk::student
