/*
 * Draws one entry of a topic list: the name cut to two lines above a two-colour progress bar, with
 * a rounded grey ground behind the active entry. The row takes its topic, active state and
 * callback at construction and does not change them here, so a new state means a new row. The
 * label cuts its text again from the full name at each resize, while the bar works out its filled
 * share at each paint. A left release inside the row runs the callback.
 */
#include "student/screens/topics/components/topic_row.h"

#include "shared/components/style/theme.h"

#include <QFontMetrics>
#include <QLabel>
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

// `text` cut to two lines of `width` with an ellipsis at the end.
QString twoLines(const QString& text, const QFont& font, int width) {
  const QFontMetrics metrics(font);
  if (width <= 0 || metrics.horizontalAdvance(text) <= width) return text;
  // Break where the first line is full, then elide the rest onto the second.
  int cut = 0;
  // The prefix grows one character at a time and stops at the first that is too wide, leaving
  // `cut` at the longest prefix that fits.
  for (int i = 1; i <= text.size(); ++i) {
    if (metrics.horizontalAdvance(text.left(i)) > width) break;
    cut = i;
  }
  // One character past the cut is included, so a space right there counts: with "Solar system" and
  // a cut of 5, the space at index 5 is found and "Solar" stays whole. Without a space the word
  // itself is split.
  const int space = text.left(cut + 1).lastIndexOf(QLatin1Char(' '));
  if (space > 0) cut = space;
  const QString first = text.left(cut).trimmed();
  const QString rest = metrics.elidedText(text.mid(cut).trimmed(), Qt::ElideRight, width);
  return first + QLatin1Char('\n') + rest;
}

class TwoLineLabel final : public QLabel {
 public:
  TwoLineLabel(QString text, QWidget* parent) : QLabel(parent), _full(std::move(text)) {
    setTextFormat(Qt::PlainText);
    setToolTip(_full);
    // The layout alone sets the width, so a long name cannot widen the row.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  }
  QString fullText() const { return _full; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    // Cutting from `_full` and not from the shown text lets words come back when the label widens.
    setText(twoLines(_full, font(), width()));
  }

 private:
  QString _full;
};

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
  // NaN compares false with both bounds, so the clamp below could not bring it into range.
  if (std::isnan(fraction)) return 0;
  const double clamped = std::clamp(fraction, 0.0, 1.0);
  if (clamped <= 0) return 0;
  // Started topics show at least kMinimumShown; only zero, NaN or missing progress gives an empty
  // bar.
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
  auto* name = new TwoLineLabel(_topic.name, this);
  name->setObjectName(QStringLiteral("topic-name"));
  name->setFont(theme::textFont(kNameSize, active ? QFont::Bold : QFont::DemiBold));
  name->setStyleSheet(theme::textSheet(theme::kNavy));
  name->setText(_topic.name);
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

void TopicRow::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  // A press dragged off the row is no tap. The callback comes last because it may rebuild the list
  // this row sits in.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
}

}  // namespace ovk::student
