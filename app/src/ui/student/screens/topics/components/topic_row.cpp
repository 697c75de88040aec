/*
 * Paints a topic's progress bar and the clickable row that holds it below the topic's name. The
 * row hands the topic's progress to the bar once, at construction, and neither class has a setter,
 * so new progress or another selection takes new widgets. The bar turns progress into a drawable
 * share in shownFraction, which paintEvent reads on each repaint.
 */
#include "ui/student/screens/topics/components/topic_row.h"

#include "ui/shared/components/style/elided_label.h"
#include "ui/shared/components/style/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ovk::student {

namespace {

constexpr int kRadius = 2;
constexpr int kNameSize = 14;
constexpr int kRowRadius = 8;

}  // namespace

TopicProgressBar::TopicProgressBar(std::optional<TopicProgress> progress, QWidget* parent)
    : QWidget(parent), _progress(std::move(progress)) {
  setObjectName(QStringLiteral("topic-progress"));
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double TopicProgressBar::shownFraction(const std::optional<TopicProgress>& progress) {
  if (!progress) return 0;
  const double fraction = progress->fraction();
  // NaN would slip through everything below, as each comparison with it is false, and end up as
  // the width of the fill.
  if (std::isnan(fraction)) return 0;
  const double clamped = std::clamp(fraction, 0.0, 1.0);
  if (clamped <= 0) return 0;
  // The minimum applies only above 0: 0.03 becomes 0.08, which is 16 pixels of a 200-pixel bar,
  // while 0 and negative values have already returned 0.
  return std::max(clamped, kMinimumShown);
}

void TopicProgressBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  QPainterPath track;
  track.addRoundedRect(QRectF(rect()), kRadius, kRadius);
  painter.fillPath(track, theme::color(theme::kRed));
  const double share = shown();
  if (share <= 0) return;
  // The fill is clipped to the track's rounded outline.
  painter.setClipPath(track);
  painter.fillRect(QRectF(0, 0, width() * share, height()), theme::color(theme::kNavy));
}

TopicRow::TopicRow(catalogue::Topic topic, bool active, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _topic(std::move(topic)), _active(active), _onTap(std::move(onTap)) {
  setObjectName(QStringLiteral("topic-row"));
  setProperty("topicId", _topic.id);
  setCursor(Qt::PointingHandCursor);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 10, 12, 10);
  column->setSpacing(8);
  // Takes the name from _topic because the parameter was moved from in the initialiser list.
  auto* name = new ElidedLabel(_topic.name, 2, this);
  name->setObjectName(QStringLiteral("topic-name"));
  name->setFont(theme::textFont(kNameSize, active ? QFont::Bold : QFont::DemiBold));
  name->setStyleSheet(theme::textSheet(theme::kNavy));
  column->addWidget(name);
  _bar = new TopicProgressBar(_topic.progress, this);
  column->addWidget(_bar);
}

void TopicRow::paintEvent(QPaintEvent*) {
  if (!_active) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(theme::color(theme::kSelectedGrey));
  painter.drawRoundedRect(QRectF(rect()), kRowRadius, kRowRadius);
}

// QWidget's own handler ignores a press, which would pass it on to the parent.
void TopicRow::mousePressEvent(QMouseEvent* event) { event->accept(); }

void TopicRow::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  // A release outside the row does not count, so a press can be called off by dragging away.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
}

}  // namespace ovk::student
