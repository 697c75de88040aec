/*
 * Implements two ways of showing a failure: a full page with a tiled background and a button that
 * signs out, and a single red line for use inside another page. GeneralError keeps the logout
 * function it is given and starts it on a press; it does not navigate itself. ErrorMessageWidget
 * has no state or actions beyond its icon and message.
 */
#include "ui/screens/errors_pages/general.h"

#include "ui/shared/components/style/icon_label.h"
#include "ui/shared/components/style/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovk {
namespace {

QLabel* redText(const QString& text, const theme::TextStyle& style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(theme::font(style));
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(theme::textSheet(theme::kRed));
  return label;
}

}  // namespace

GeneralError::GeneralError(std::function<QCoro::Task<bool>()> logout, QWidget* parent)
    : QWidget(parent), _logout(std::move(logout)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 80);  // the body is 60 less than the page, plus its padding
  column->setSpacing(6);
  // Together with the stretch after the button this keeps the content vertically centred inside
  // the margins.
  column->addStretch(1);
  column->addWidget(new IconLabel(QStringLiteral("error"), theme::color(theme::kRed), 150, this), 0,
                    Qt::AlignHCenter);
  column->addWidget(
      redText(QStringLiteral("Oops! An error has occurred."), theme::text::kErrorHeading, this));
  column->addWidget(redText(QStringLiteral("Something went wrong, please try again later."),
                            theme::text::kErrorText, this));
  column->addSpacing(20);
  // A plain button, not the action kit's: it stays navy even while pressed.
  _login = new QPushButton(theme::icon(QStringLiteral("logout"), theme::color(theme::kWhite), 20),
                           QStringLiteral("Go to Login"), this);
  _login->setFixedHeight(theme::kDialogButtonHeight);
  _login->setFont(theme::font(theme::text::kButton));
  _login->setCursor(Qt::PointingHandCursor);
  _login->setStyleSheet(theme::filledButtonSheet(theme::kNavy, theme::kWhite, QStringLiteral("0 18px")));
  column->addWidget(_login, 0, Qt::AlignHCenter);
  column->addStretch(1);
  // An empty logout function is accepted, and the press then does nothing. The returned task is
  // not awaited, so its bool result has no effect here.
  connect(_login, &QPushButton::clicked, this, [this] {
    // Runs on: the root router replaces this page once the session is gone.
    if (_logout) _logout();
  });
}

void GeneralError::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Static, so the SVG is loaded once, at the first paint, and later paints and other instances
  // reuse it. It stays inside the function because a QPixmap needs the GUI application to exist
  // first.
  static const QPixmap tile = theme::image(QStringLiteral("ovkbg.svg"), QSize(120, 120));
  // The lowest 60 pixels stay without tiles: a page 700 high is tiled down to 640. For a page
  // lower than 60 the difference is negative, and std::max turns it into an empty rectangle.
  painter.drawTiledPixmap(QRect(0, 0, width(), std::max(0, height() - 60)), tile);
}

ErrorMessageWidget::ErrorMessageWidget(const QString& message, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->addStretch(1);
  // The stretches on both sides centre icon and message as one group across the width.
  row->addWidget(new IconLabel(QStringLiteral("report"), theme::color(theme::kRed), 32, this));
  auto* text = new QLabel(message, this);
  text->setFont(theme::font(theme::text::kBody));
  text->setStyleSheet(theme::textSheet(theme::kRed));
  row->addWidget(text);
  row->addStretch(1);
}

}  // namespace ovk
