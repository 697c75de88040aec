#pragma once

#include "models/lookups/program_option.h"

#include <QToolButton>

#include <functional>
#include <vector>

class QMenu;

namespace ovk::student {

// "Change level" of the topic sidebars: a menu icon that opens the
// programme's levels in order, 48 high each, a navy check mark before the
// current level (an empty space of the same width before the others). The
// current level's entry is disabled; choosing another calls `onChosen`.
class LevelMenuButton final : public QToolButton {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(LevelMenuButton)

 public:
  LevelMenuButton(std::function<void(const ProgramLevel&)> onChosen, QWidget* parent = nullptr);

  void setLevels(std::vector<ProgramLevel> levels, QString currentLevelId);
  const std::vector<ProgramLevel>& levels() const { return _levels; }

  // A new menu of the current entries (what a press opens).
  QMenu* makeMenu();

 private:
  std::function<void(const ProgramLevel&)> _onChosen;
  std::vector<ProgramLevel> _levels;
  QString _currentId;
};

}  // namespace ovk::student
