#pragma once

#include "errors/error_model.h"
#include "shared/components/loaders/spinning_ring.h"
#include "shared/components/style/theme.h"

#include <QWidget>

#include <functional>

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

}  // namespace ovk
