#pragma once

#include <QModelIndex>
#include <QStyledItemDelegate>

namespace ovk::admin {

// A person's active/inactive switch as a table cell paints it: a navy track
// when on, grey when off, its white thumb marked with a check or a cross;
// dimmed when it takes no press. No widget per row: the view asks the
// delegate to paint the rows it shows.
class StatusSwitchDelegate final : public QStyledItemDelegate {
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

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 Q_SIGNALS:
  // A click on the switch (or the space key on its cell) while it takes one.
  void toggled(const QModelIndex& index);

 protected:
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 private:
  int _onRole;
  int _enabledRole;
  QPersistentModelIndex _pressed;
};

}  // namespace ovk::admin
