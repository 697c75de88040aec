#pragma once

#include <QLabel>

namespace ovk::admin {

// The drawer's top: the logo, centred.
class AdminDrawerHeader final : public QLabel {
  Q_OBJECT

 public:
  explicit AdminDrawerHeader(QWidget* parent = nullptr);
};

}  // namespace ovk::admin
