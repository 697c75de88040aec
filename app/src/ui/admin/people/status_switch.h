#pragma once

#include "ui/admin/components/cell_button.h"

namespace ovk::admin {

// A person's active/inactive switch as a table cell paints it: a navy track
// when on, grey when off, its white thumb marked with a check or a cross;
// dimmed when it takes no press. Its click comes as clicked().
class StatusSwitchDelegate final : public CellButtonDelegate {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(StatusSwitchDelegate)

 public:
  static constexpr QSize kSize{52, 30};

  // `onRole` holds the switch's state, `enabledRole` whether it takes a press.
  StatusSwitchDelegate(int onRole, int enabledRole, QObject* parent = nullptr);

  // Where the switch lies in a cell: at its left, a margin of 4, centred in height.
  static QRect switchRect(const QRect& cell);
  static void paintSwitch(QPainter& painter, const QRect& area, bool on, bool enabled,
                          qreal devicePixelRatio);

  QRect buttonRect(const QRect& cell, const QModelIndex&) const override { return switchRect(cell); }
  bool takesClick(const QModelIndex& index) const override { return index.data(_enabledRole).toBool(); }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  int _onRole;
  int _enabledRole;
};

}  // namespace ovk::admin
