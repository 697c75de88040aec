/*
 * Builds the small widgets that pages share: text labels, a scroll area, a loading ring, an error
 * view and the logo. The functions return widgets owned by the given parent, or by the caller when
 * it is null, and leave their placing to the caller. The error view is put together from the same
 * text helper, while the logo paints itself and keeps its rendered picture between paints.
 */
#include "ui/shared/components/page_parts.h"

#include "ui/shared/components/buttons/busy_button.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ovk {

QLabel* pageText(const QString& text, const theme::TextStyle& style, QRgb color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(theme::font(style));
  label->setStyleSheet(theme::textSheet(color));
  // Without this QLabel guesses the format, and a text that looks like HTML would be rendered as
  // markup.
  label->setTextFormat(Qt::PlainText);
  return label;
}

QScrollArea* clearScrollArea(QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setStyleSheet(theme::fillSheet(theme::kTransparent));
  return scroll;
}

SpinningRing* loadingRing(const QString& name, QWidget* parent) {
  // Needs no start call: the ring begins to turn when it is shown and stops when hidden.
  auto* ring = new SpinningRing(theme::color(theme::kNavy), kBusyRingSize, kBusyRingLine, parent);
  ring->setObjectName(name);
  return ring;
}

QWidget* loadErrorView(const ErrorModel& error, std::function<void()> onRetry, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setSpacing(10);
  auto* icon = new QLabel(box);
  icon->setPixmap(theme::iconPixmap(QStringLiteral("error_outline"), theme::color(theme::kRed), 48));
  column->addWidget(icon, 0, Qt::AlignHCenter);
  auto* title = pageText(error.title.value_or(QString()), theme::text::kErrorHeading, theme::kRed, box);
  title->setObjectName(QStringLiteral("error-title"));
  column->addWidget(title, 0, Qt::AlignHCenter);
  auto* message = pageText(error.message.value_or(QString()), theme::text::kBody, theme::kBlackMedium, box);
  message->setObjectName(QStringLiteral("error-message"));
  message->setAlignment(Qt::AlignCenter);
  message->setWordWrap(true);
  // Added without an alignment, unlike its neighbours, so the label gets the column's full width
  // to wrap in; its text is centred by the label itself.
  column->addWidget(message);
  auto* retry = new ActionButton(QStringLiteral("Try again"), theme::kNavy, theme::kWhite, 40,
                                 theme::text::kButton.pixelSize, box);
  retry->setObjectName(QStringLiteral("try-again"));
  retry->setLeadingIcon(QStringLiteral("refresh"), 18);
  // With the box as context the connection ends when the box is deleted. The callback is run
  // without a check, so it must hold a function.
  QObject::connect(retry, &BusyButton::triggered, box, std::move(onRetry));
  column->addWidget(retry, 0, Qt::AlignHCenter);
  return box;
}

LogoBadge::LogoBadge(int box, int logo, std::optional<int> radius, QWidget* parent)
    : QWidget(parent), _logo(logo), _radius(radius) {
  setObjectName(QStringLiteral("logo"));
  setFixedSize(box, box);
  setAttribute(Qt::WA_TranslucentBackground);
  setAccessibleName(QStringLiteral("OVK"));
}

void LogoBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Without a radius no ground is painted, and what lies under the widget shows around the mark.
  if (_radius) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::color(theme::kWhite));
    painter.drawRoundedRect(QRectF(rect()), *_radius, *_radius);
  }
  // Drawn at the screen's scale, made anew when the window moves to another screen.
  const qreal scale = devicePixelRatioF();
  // The picture is kept so that an ordinary repaint need not render the SVG again; it is null
  // until the first paint.
  if (_picture.isNull() || !qFuzzyCompare(_picture.devicePixelRatio(), scale))
    _picture = theme::image(QStringLiteral("ovk.svg"), QSize(_logo, _logo), scale);
  // Dividing by 2.0 keeps half pixels: a logo of 32 in a box of 41 starts at 4.5, not 4.
  painter.drawPixmap(QPointF((width() - _logo) / 2.0, (height() - _logo) / 2.0), _picture);
}

}  // namespace ovk
