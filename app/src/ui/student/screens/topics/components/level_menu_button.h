#pragma once

#include "core/models/lookups/program_option.h"

#include <QToolButton>

#include <functional>
#include <memory>
#include <vector>

class QMenu;

namespace ovk::student {

// "Change level" of the topic sidebars: a menu icon that opens the
// programme's levels in order, 48 high each, a navy check mark before the
// current level (an empty space of the same width before the others). The
// current level's entry is disabled; choosing another calls `onChosen`.
// The entries are made only as they scroll into view.
class LevelMenuButton final : public QToolButton {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(LevelMenuButton)

 public:
  LevelMenuButton(std::function<void(const ProgramLevel&)> onChosen, QWidget* parent = nullptr);

  void setLevels(std::vector<ProgramLevel> levels, QString currentLevelId);
  const std::vector<ProgramLevel>& levels() const { return *_levels; }

  // A new menu of the current entries (what a press opens).
  QMenu* makeMenu();

 private:
  std::function<void(const ProgramLevel&)> _onChosen;
  // Shared with the open menu's entries.
  std::shared_ptr<const std::vector<ProgramLevel>> _levels =
      std::make_shared<const std::vector<ProgramLevel>>();
  QString _currentId;
};

}  // namespace ovk::student
