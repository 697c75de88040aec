#pragma once

#include "shared/components/style/icon_label.h"

namespace ovk {

// The alert's icon: 26 logical pixels.
class AlertIcon : public IconLabel {
  Q_OBJECT

 public:
  AlertIcon(const QString& icon, const QColor& color, QWidget* parent = nullptr) : IconLabel(icon, color, 26, parent) {}
};

}  // namespace ovk
