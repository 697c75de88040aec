/*
 * Provides two error displays: a full page whose button runs the logout coroutine given to the
 * constructor, and a one-row message with an icon. The page paints a tiled background behind its
 * child widgets. A flag, set on click and cleared once the logout returns, keeps a second click
 * from starting another logout meanwhile.
 */
#include "screens/errors_pages/general.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "shared/components/style/icon_label.h"
#include "shared/components/style/theme.h"

namespace ovk {
namespace {

QLabel* redText(const QString& text, int size, QFont::Weight weight, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(theme::textFont(size, weight));
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme::css(theme::kRed)));
  return label;
}

}  // namespace

GeneralError::GeneralError(std::function<QCoro::Task<bool>()> logout, QWidget* parent)
    : QWidget(parent), _logout(std::move(logout)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 80);  // the body is 60 less than the page, plus its padding
  column->setSpacing(6);
  column->addStretch(1);
  column->addWidget(new IconLabel(QStringLiteral("error"), theme::color(theme::kRed), 150, this), 0, Qt::AlignHCenter);
  column->addWidget(redText(QStringLiteral("Oops! An error has occurred."), 18, QFont::Bold, this));
  column->addWidget(redText(QStringLiteral("Something went wrong, please try again later."), 16, QFont::Medium, this));
  column->addSpacing(20);
  _login = new QPushButton(theme::icon(QStringLiteral("logout"), Qt::white, 20), QStringLiteral("Go to Login"), this);
  _login->setFixedHeight(40);
  _login->setFont(theme::textFont(15));
  _login->setCursor(Qt::PointingHandCursor);
  _login->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 5px;"
                                       " padding: 0 18px; }")
                            .arg(theme::css(theme::kNavy)));
  column->addWidget(_login, 0, Qt::AlignHCenter);
  column->addStretch(1);
  connect(_login, &QPushButton::clicked, this, [this] {
    // An empty std::function would throw when called, so the button does nothing if no logout was
    // given.
    if (_signingOut || !_logout) return;
    _signingOut = true;
    // The lambda captures nothing and takes both values as parameters, because parameters are
    // copied into the coroutine frame. Captures would stay in the temporary closure, which is gone
    // after this statement while the coroutine may still be suspended.
    [](QPointer<GeneralError> page, std::function<QCoro::Task<bool>()> logout) -> QCoro::Task<void> {
      co_await logout();
      // On success the router replaces this page; otherwise it stays.
      if (page) page->_signingOut = false;
    }(this, _logout);
  });
}

void GeneralError::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Loaded at the first paint and then shared by every later paint and page instance.
  static const QPixmap tile = theme::image(QStringLiteral("ovkbg.svg"), QSize(120, 120));
  // Leaves the bottom 60 pixels without tiles: a height of 800 gives 740 tiled, and a height of 40
  // gives 0 instead of a negative size.
  painter.drawTiledPixmap(QRect(0, 0, width(), std::max(0, height() - 60)), tile);
}

ErrorMessageWidget::ErrorMessageWidget(const QString& message, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->addStretch(1);
  row->addWidget(new IconLabel(QStringLiteral("report"), theme::color(theme::kRed), 32, this));
  auto* text = new QLabel(message, this);
  text->setFont(theme::textFont(14));
  text->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kRed)));
  row->addWidget(text);
  row->addStretch(1);
}

}  // namespace ovk
