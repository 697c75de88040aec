#pragma once

#include "core/models/lookups/lookups.h"

#include <QFrame>

#include <functional>
#include <vector>

class QLabel;

namespace ovk {
class LazyGrid;
}

namespace ovk::student {

class LevelMenuButton;
class TopicDownloadButton;
class TopicRow;
class UnitDropdown;

// The player's sidebar, 280 wide: the level's name with "Change level", the
// unit chooser with "Download this topic", and the unit's topics with their
// progress, the active one marked. Choosing a level, a unit or a topic runs
// the screen's action for it.
class PlayerSidebar final : public QFrame {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(PlayerSidebar)

 public:
  static constexpr int kWidth = 280;

  struct Actions {
    std::function<void(const ProgramLevel&)> onLevelChanged;
    std::function<void(const Unit&)> onUnitChanged;
    std::function<void(const catalogue::Topic&)> onTopicSelected;
  };

  PlayerSidebar(QString profileId, Actions actions, QWidget* parent = nullptr);

  void set(const QString& levelName, const Unit& unit, const std::vector<Unit>& units,
           const std::vector<catalogue::Topic>& topics, const catalogue::Topic& activeTopic,
           const std::vector<ProgramLevel>& levels, const QString& levelId);

  LevelMenuButton* levelMenu() const { return _levels; }
  UnitDropdown* unitDropdown() const { return _units; }
  TopicDownloadButton* downloadButton() const { return _download; }
  // The topic rows made now (those near the view), in order.
  std::vector<TopicRow*> rows() const;

 private:
  Actions _actions;
  QLabel* _levelName;
  LevelMenuButton* _levels;
  UnitDropdown* _units;
  TopicDownloadButton* _download;
  LazyGrid* _list;
  // What the rows are made from; an unchanged list keeps its widgets.
  std::vector<catalogue::Topic> _shownTopics;
  QString _shownActive;
};

}  // namespace ovk::student
