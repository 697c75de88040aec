/*
 * Keeps a combo box in step with a list of units and reports the user's picks. setUnits works out
 * the entries, swaps them into the Entries model and then selects the active unit, all with the
 * box's signals blocked. A pick travels the other way: the activated signal gives a row, the row
 * gives a unit, and the unit goes to the handler. The model owns the units, and entries() returns
 * a reference into it that the next setUnits call makes outdated.
 */
#include "ui/student/screens/topics/components/unit_dropdown.h"

#include "ui/shared/components/style/icon_label.h"
#include "ui/shared/components/style/plain_tool_tip.h"
#include "ui/shared/components/style/theme.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QListView>
#include <QSignalBlocker>

#include <algorithm>

namespace ovk::student {

namespace {

constexpr int kArrowSize = 24;

}  // namespace

// The entries as the box's model: names and plain tooltips read on demand,
// so a level of any number of units costs what the open list shows.
class UnitDropdown::Entries final : public QAbstractListModel {
 public:
  explicit Entries(QObject* parent) : QAbstractListModel(parent) {}

  void set(std::vector<Unit> units) {
    // The reset pair tells the box and its list that all their indexes are void; changing _units
    // outside it would leave them with rows that may not exist.
    beginResetModel();
    _units = std::move(units);
    endResetModel();
  }
  const std::vector<Unit>& units() const { return _units; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    // A flat list: an entry has no children, so a valid parent has 0 rows.
    return parent.isValid() ? 0 : static_cast<int>(_units.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= static_cast<int>(_units.size())) return {};
    const QString& name = _units[static_cast<std::size_t>(index.row())].name;
    if (role == Qt::DisplayRole || role == Qt::EditRole) return name;
    if (role == Qt::ToolTipRole) return plainToolTip(name);
    return {};
  }

 private:
  std::vector<Unit> _units;
};

UnitDropdown::UnitDropdown(std::function<void(const Unit&)> onChanged, QWidget* parent)
    : QComboBox(parent),
      _onChanged(std::move(onChanged)),
      _arrow(new IconLabel(QStringLiteral("arrow_drop_down"), theme::color(theme::kNavy), kArrowSize, this)),
      _entries(new Entries(this)) {
  setObjectName(QStringLiteral("unit-dropdown"));
  setModel(_entries);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The size hint follows the minimum length of 8 characters instead of measuring each name, so
  // long names do not widen the box.
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(8);
  setFixedHeight(40);
  setFont(theme::font(theme::text::kBody));
  setCursor(Qt::PointingHandCursor);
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
  // The label lies on top of the box, so without this it would take the clicks meant to open the
  // list.
  _arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
  view()->setTextElideMode(Qt::ElideRight);
  // One row height for all: the open list lays out only the rows it shows.
  if (auto* list = qobject_cast<QListView*>(view())) list->setUniformItemSizes(true);
  // Qt emits activated for a user's pick but not for setCurrentIndex, so selecting from code does
  // not come back as a choice.
  connect(this, &QComboBox::activated, this, [this](int index) {
    const std::vector<Unit>& units = _entries->units();
    if (index < 0 || index >= static_cast<int>(units.size()) || !_onChanged) return;
    // A copy: the handler re-syncs the entries.
    const Unit chosen = units[static_cast<size_t>(index)];
    _onChanged(chosen);
  });
}

void UnitDropdown::resizeEvent(QResizeEvent* event) {
  QComboBox::resizeEvent(event);
  // Keeps the arrow 8 pixels from the right edge and centred in height: a 24-pixel square in a box
  // of 200 by 40 goes to x 168, y 8.
  _arrow->move(width() - 8 - _arrow->width(), (height() - _arrow->height()) / 2);
}

const std::vector<Unit>& UnitDropdown::entries() const { return _entries->units(); }

// With units 2 and 3, an active unit 1 gives 1, 2, 3, and an active 3 gives 2, 3 unchanged. An
// empty list gives the active unit alone, so the result is never empty.
std::vector<Unit> UnitDropdown::entriesFor(const std::vector<Unit>& units, const Unit& active) {
  std::vector<Unit> out;
  const bool listed =
      std::any_of(units.begin(), units.end(), [&](const Unit& u) { return u.id == active.id; });
  if (!listed) out.push_back(active);
  out.insert(out.end(), units.begin(), units.end());
  return out;
}

void UnitDropdown::setUnits(const std::vector<Unit>& units, const Unit& active) {
  // Blocks the signals of the box, not those of the model, so the reset in Entries::set still
  // reaches the box.
  const QSignalBlocker quiet(this);
  std::vector<Unit> entries = entriesFor(units, active);
  // The first entry with the active id is the one shown.
  const auto shown =
      std::find_if(entries.begin(), entries.end(), [&](const Unit& u) { return u.id == active.id; });
  // Worked out before the entries are moved into the model, which leaves the local vector without
  // them. entriesFor has made sure of a match, so -1 is only a fallback.
  const int index = shown == entries.end() ? -1 : static_cast<int>(shown - entries.begin());
  _entries->set(std::move(entries));
  // Has to follow the model's reset, which discards the box's current index.
  setCurrentIndex(index);
}

}  // namespace ovk::student
