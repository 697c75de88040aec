#pragma once

#include <QPushButton>

#include <functional>

namespace ovk::admin {

// One entry of the admin drawer: an icon and a label on white when
// selected, else on the drawer's grey; white under the pointer too.
class AdminDrawerButton final : public QPushButton {
  Q_OBJECT

 public:
  AdminDrawerButton(const QString& label, const QString& icon, std::function<void()> onTap, bool selected,
                    QWidget* parent = nullptr);

  bool selected() const { return _selected; }
  void setSelected(bool selected);

 private:
  bool _selected = false;
};

}  // namespace ovk::admin
