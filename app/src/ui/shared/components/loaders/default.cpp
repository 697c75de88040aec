/*
 * Animates three dots from one elapsed time: a timer that runs between show and hide stores it and
 * asks for a repaint, and painting derives each dot's radius from it.
 */
#include "ui/shared/components/loaders/default.h"

#include "ui/shared/components/loaders/spinning_ring.h"
#include "ui/shared/components/style/theme.h"

#include <QPainter>

#include <cmath>

namespace ovk {
namespace {

constexpr int kSize = 50;
constexpr double kCycleMs = 500.0;
constexpr double kDotDelayMs = 50.0;

}  // namespace

DefaultLoaderWidget::DefaultLoaderWidget(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  _tick.setInterval(kFrameIntervalMs);
  connect(&_tick, &QTimer::timeout, this, [this] {
    _elapsedMs = _shown.elapsed();
    update();
  });
}

void DefaultLoaderWidget::showEvent(QShowEvent*) {
  // Restarts the clock, so each showing begins the cycle anew.
  _shown.start();
  _tick.start();
}

void DefaultLoaderWidget::hideEvent(QHideEvent*) { _tick.stop(); }

void DefaultLoaderWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(theme::color(theme::kNavy));
  const double dot = kSize / 3.0;
  const QPointF origin(width() / 2.0 - kSize / 2.0, height() / 2.0);
  for (int i = 0; i < 3; ++i) {
    // The ten added cycles keep the dividend positive, since fmod keeps its sign: at 0 ms the
    // third dot gets -100 + 5000 = 4900, which leaves 400, a phase of 0.8.
    const double phase = std::fmod(_elapsedMs - i * kDotDelayMs + 10 * kCycleMs, kCycleMs) / kCycleMs;
    // Half a sine wave per cycle, so the scale runs from 0.4 up to 1 and back.
    const double scale = 0.4 + 0.6 * std::sin(phase * M_PI);
    const double r = dot / 2.0 * scale;
    painter.drawEllipse(QPointF(origin.x() + dot * (i + 0.5), origin.y()), r, r);
  }
}

}  // namespace ovk
