#pragma once

#include <QAbstractButton>

namespace ovk::admin {

// A person's active/inactive switch: a navy track when on, grey when off,
// its white thumb marked with a check or a cross.
class StatusSwitch final : public QAbstractButton {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(StatusSwitch)

 public:
  explicit StatusSwitch(QWidget* parent = nullptr);

  QSize sizeHint() const override { return {52, 30}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace ovk::admin
