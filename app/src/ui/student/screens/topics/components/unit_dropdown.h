#pragma once

#include "core/models/lookups/unit.h"

#include <QComboBox>

class QLabel;

#include <functional>
#include <vector>

namespace ovk::student {

// The unit chooser of the topic sidebars: the level's units by name, the
// active one shown. If the active unit is missing from the list (the units
// are still on their way, or their request failed) it is added at the top,
// so the box never names a unit other than the page's. Only a user's choice of
// another entry reaches `onChanged`. The entries are a model that the open list
// reads as it shows rows, so a level of any number of units opens at once.
class UnitDropdown final : public QComboBox {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(UnitDropdown)

 public:
  UnitDropdown(std::function<void(const Unit&)> onChanged, QWidget* parent = nullptr);

  // Re-syncs the entries and the shown one without calling `onChanged`.
  void setUnits(const std::vector<Unit>& units, const Unit& active);
  const std::vector<Unit>& entries() const;

  // The entries shown for `units` with `active`.
  static std::vector<Unit> entriesFor(const std::vector<Unit>& units, const Unit& active);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Entries;

  std::function<void(const Unit&)> _onChanged;
  QLabel* _arrow;
  Entries* _entries;
};

}  // namespace ovk::student
