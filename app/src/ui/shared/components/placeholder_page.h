#pragma once

#include <QLabel>

namespace ovk {

// A page that shows only its route name; stands where a screen is not built yet.
class PlaceholderPage final : public QLabel {
  Q_OBJECT

 public:
  explicit PlaceholderPage(const QString& name, QWidget* parent = nullptr);
};

}  // namespace ovk
