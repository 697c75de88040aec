#pragma once

#include "ui/shared/components/style/theme.h"

#include <QColor>
#include <QLabel>

namespace ovk {

// The title over a sign-in or sign-up card, in `color` (white unless told
// otherwise): size 30 at regular weight.
class TitleWidget final : public QLabel {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(TitleWidget)

 public:
  explicit TitleWidget(const QString& title, const QColor& color = theme::color(theme::kWhite),
                       QWidget* parent = nullptr);
};

}  // namespace ovk
