#pragma once

#include "core/errors/error_model.h"
#include "ui/shared/components/loaders/spinning_ring.h"
#include "ui/shared/components/style/theme.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;

namespace ovk {

// Pieces the pages of both apps draw with.
inline constexpr QRgb kBlack87 = theme::withAlpha(theme::kBlack, 222);
inline constexpr theme::TextStyle kPageHeading{24, QFont::Bold};
// A plain-text label in `style` and `color`.
QLabel* pageText(const QString& text, const theme::TextStyle& style, QRgb color, QWidget* parent);
// A frameless scroll area that lets the ground show through.
QScrollArea* clearScrollArea(QWidget* parent);
// A navy ring spinning on its own, for a part that is loading.
SpinningRing* loadingRing(const QString& name, QWidget* parent);
// A list that failed to load: an error icon, the model's title (red) and
// message (grey) and "Try again" running `onRetry`.
QWidget* loadErrorView(const ErrorModel& error, std::function<void()> onRetry, QWidget* parent);

// The wordmark ("ovk.svg") in a fixed square box: drawn whole into a centred
// square of `logo` pixels with its aspect ratio kept, on a white disc or
// rounded tile of `radius` when one is given (half the box: a circle). It is
// rendered at its screen's scale, so it stays sharp on a scaled screen.
class LogoBadge final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(LogoBadge)

 public:
  LogoBadge(int box, int logo, std::optional<int> radius, QWidget* parent = nullptr);

  int logoSize() const { return _logo; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int _logo;
  std::optional<int> _radius;
  QPixmap _picture;  // at the scale it was last painted at
};

}  // namespace ovk
