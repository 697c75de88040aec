#pragma once

#include "ui/shared/components/style/theme.h"

#include <QColor>
#include <QLabel>

namespace ovk {

// The heading of the sign-in and sign-up cards: size 30, regular weight.
class TitleWidget final : public QLabel {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(TitleWidget)

 public:
  explicit TitleWidget(const QString& title, const QColor& color = theme::color(theme::kWhite),
                       QWidget* parent = nullptr);
};

}  // namespace ovk
