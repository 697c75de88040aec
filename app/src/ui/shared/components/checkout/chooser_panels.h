#pragma once

// The parts both purchase choosers build their two panels from: the left
// panel with the catalogue pickers over the choosers' shared walk, and the
// right panel with the buttons, the logo and the plan card.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QFrame;
class QToolButton;
class QVBoxLayout;

namespace ovk {

class PickerDropdown;
class ProgramSteps;

// The items' names, for a picker.
template <typename T>
QStringList pickerNames(const std::vector<T>& items) {
  QStringList out;
  for (const T& item : items) out << item.name;
  return out;
}

// Where the chosen item stands among the items, by id; -1 for none.
template <typename T>
int pickerIndex(const std::vector<T>& items, const std::optional<T>& chosen) {
  if (!chosen) return -1;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].id == chosen->id) return static_cast<int>(i);
  return -1;
}

// A chooser's icon button: a 22-pixel icon in `color`, with its tip.
QToolButton* chooserIconButton(const QString& name, const QString& icon, const QString& tip, QRgb color,
                               QWidget* parent);

// The three pickers of the walk: "track-picker", "certification-picker" and
// "program-picker" (which lists the levels where the certification is
// organised by level).
struct CataloguePickers {
  PickerDropdown* track = nullptr;
  PickerDropdown* certification = nullptr;
  PickerDropdown* program = nullptr;

  // Shows the walk's lists, choices and loads, with the third picker's hint.
  void sync(const ProgramSteps& steps, const QString& levelHint, const QString& programHint) const;
};

// A chooser's "left-panel", opening with the catalogue pickers, each passing
// its pick to `steps`; the caller adds what follows to `column`.
struct ChooserLeftPanel {
  QWidget* panel;
  QVBoxLayout* column;
  CataloguePickers pickers;
};
ChooserLeftPanel chooserLeftPanel(ProgramSteps* steps);

// A chooser's "right-panel" on its patterned ground: top right the button
// `leading` makes for the panel, then "close"; the 96-pixel logo; and the
// white, shadowed "plan-card" with its heading. The caller fills `column`
// below the heading and gives the card its width.
struct ChooserRightPanel {
  QWidget* panel;
  QFrame* card;
  QVBoxLayout* column;
};
ChooserRightPanel chooserRightPanel(const std::function<QWidget*(QWidget* panel)>& leading,
                                    std::function<void()> onClose);

}  // namespace ovk
