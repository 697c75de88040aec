#pragma once

#include "core/models/lookups/program_option.h"

#include <QToolButton>

#include <functional>
#include <memory>
#include <vector>

class QMenu;

namespace ovk::student {

// The topic sidebars' "Change level" button: a menu icon whose menu lists
// the programme's levels in their order, one 48-pixel entry each. The level
// on show has a navy check mark and cannot be picked; the others keep a
// blank as wide as the mark, so the names line up, and picking one calls
// `onChosen`. The entries are built only as they scroll into view.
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
