#include "student/screens/topics/components/unit_dropdown.h"

#include "shared/components/style/plain_tool_tip.h"
#include "shared/components/style/theme.h"

#include <QAbstractItemView>
#include <QSignalBlocker>

#include <algorithm>

namespace ovk::student {

UnitDropdown::UnitDropdown(std::function<void(const Unit&)> onChanged, QWidget* parent)
    : QComboBox(parent), _onChanged(std::move(onChanged)) {
  setObjectName(QStringLiteral("unit-dropdown"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(8);
  setFixedHeight(40);
  setFont(theme::font(theme::text::kBody));
  setCursor(Qt::PointingHandCursor);
  setStyleSheet(QStringLiteral(
                    "QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                    " padding: 0 10px; }"
                    "QComboBox QAbstractItemView { background: %1; color: %2; selection-background-color: %4;"
                    " selection-color: %2; }")
                    .arg(theme::css(theme::kWhite), theme::css(theme::kNavy), theme::css(theme::kCardBorder),
                         theme::css(theme::kPaleBlue)));
  view()->setTextElideMode(Qt::ElideRight);
  connect(this, &QComboBox::activated, this, [this](int index) {
    if (index < 0 || index >= static_cast<int>(_entries.size()) || !_onChanged) return;
    // A copy: the handler re-syncs the entries.
    const Unit chosen = _entries[static_cast<size_t>(index)];
    _onChanged(chosen);
  });
}

std::vector<Unit> UnitDropdown::entriesFor(const std::vector<Unit>& units, const Unit& active) {
  std::vector<Unit> out;
  const bool listed =
      std::any_of(units.begin(), units.end(), [&](const Unit& u) { return u.id == active.id; });
  if (!listed) out.push_back(active);
  out.insert(out.end(), units.begin(), units.end());
  return out;
}

void UnitDropdown::setUnits(const std::vector<Unit>& units, const Unit& active) {
  const QSignalBlocker quiet(this);
  _entries = entriesFor(units, active);
  clear();
  int shown = -1;
  for (size_t i = 0; i < _entries.size(); ++i) {
    addItem(_entries[i].name);
    setItemData(static_cast<int>(i), plainToolTip(_entries[i].name), Qt::ToolTipRole);
    // The first entry with the active id is the one shown.
    if (shown < 0 && _entries[i].id == active.id) shown = static_cast<int>(i);
  }
  setCurrentIndex(shown);
}

}  // namespace ovk::student
