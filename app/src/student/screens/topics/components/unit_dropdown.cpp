/*
 * A combo box of units with its own arrow icon that reports only the user's picks to its owner.
 * setUnits refills the items and `_entries` together, so an item's index is also its unit's index,
 * and the activated handler relies on that to turn an index back into a unit. The active unit gets
 * an entry even when the given list lacks it, so there is a name to show before the units have
 * arrived.
 */
#include "student/screens/topics/components/unit_dropdown.h"

#include "shared/components/style/icon_label.h"
#include "shared/components/style/plain_tool_tip.h"
#include "shared/components/style/theme.h"

#include <QAbstractItemView>
#include <QSignalBlocker>

#include <algorithm>

namespace ovk::student {

namespace {

constexpr int kArrowSize = 24;

}  // namespace

UnitDropdown::UnitDropdown(std::function<void(const Unit&)> onChanged, QWidget* parent)
    : QComboBox(parent),
      _onChanged(std::move(onChanged)),
      _arrow(new IconLabel(QStringLiteral("arrow_drop_down"), theme::color(theme::kNavy), kArrowSize, this)) {
  setObjectName(QStringLiteral("unit-dropdown"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The width hint comes from the minimum length of 8 characters, not from the longest unit name.
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(8);
  setFixedHeight(40);
  setFont(theme::font(theme::text::kBody));
  setCursor(Qt::PointingHandCursor);
  // The first arg call fills %1 to %4, which leaves %5 for the second: 24 + 10 = 34 pixels kept
  // free for the icon.
  setStyleSheet(QStringLiteral(
                    "QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                    " padding: 0 10px; }"
                    // The arrow is the icon below: the style's own drop-down
                    // button would draw a sunken frame inside the box.
                    "QComboBox::drop-down { border: none; width: %5px; }"
                    "QComboBox::down-arrow { image: none; }"
                    "QComboBox QAbstractItemView { background: %1; color: %2; selection-background-color: %4;"
                    " selection-color: %2; }")
                    .arg(theme::css(theme::kWhite), theme::css(theme::kNavy), theme::css(theme::kCardBorder),
                         theme::css(theme::kPaleBlue))
                    .arg(kArrowSize + 10));
  // Clicks on the icon go through to the combo box beneath.
  _arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
  view()->setTextElideMode(Qt::ElideRight);
  // `activated` also fires when the user picks the entry already shown, so the handler has to cope
  // with an unchanged unit.
  connect(this, &QComboBox::activated, this, [this](int index) {
    if (index < 0 || index >= static_cast<int>(_entries.size()) || !_onChanged) return;
    // A copy: the handler re-syncs the entries.
    const Unit chosen = _entries[static_cast<size_t>(index)];
    _onChanged(chosen);
  });
}

void UnitDropdown::resizeEvent(QResizeEvent* event) {
  QComboBox::resizeEvent(event);
  // Keeps 8 pixels free at the right: in a box 200 wide, an icon 24 wide starts at 168.
  _arrow->move(width() - 8 - _arrow->width(), (height() - _arrow->height()) / 2);
}

std::vector<Unit> UnitDropdown::entriesFor(const std::vector<Unit>& units, const Unit& active) {
  std::vector<Unit> out;
  const bool listed =
      std::any_of(units.begin(), units.end(), [&](const Unit& u) { return u.id == active.id; });
  // An unlisted active unit goes first; with no units at all it is the only entry.
  if (!listed) out.push_back(active);
  out.insert(out.end(), units.begin(), units.end());
  return out;
}

void UnitDropdown::setUnits(const std::vector<Unit>& units, const Unit& active) {
  // Clearing and refilling move the current index, and listeners must not take that for a change.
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
