#pragma once

#include "ui/shared/components/style/icon_label.h"

namespace ovk {

// The alert's icon: 26 logical pixels.
class AlertIcon final : public IconLabel {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(AlertIcon)

 public:
  AlertIcon(const QString& icon, const QColor& color, QWidget* parent = nullptr)
      : IconLabel(icon, color, 26, parent) {}
};

}  // namespace ovk
