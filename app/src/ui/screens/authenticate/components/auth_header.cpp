#include "ui/screens/authenticate/components/auth_header.h"

#include "ui/shared/components/buttons/help_button.h"
#include "ui/shared/components/style/theme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace ovk {
namespace {

constexpr int kLogoWidth = 140;

}  // namespace

LogoWidget::LogoWidget(QWidget* parent) : QWidget(parent) {
  // Qt clips a widget's painting to its own rectangle, so the box is as wide
  // as the logo rather than the 100 pixels the logo spills over.
  setFixedWidth(kLogoWidth);
  setAttribute(Qt::WA_TranslucentBackground);
  setAccessibleName(QStringLiteral("OVK"));
}

void LogoWidget::paintEvent(QPaintEvent*) {
  // The logo keeps its aspect ratio at 140 wide.
  const QSize size(kLogoWidth, kLogoWidth * 120 / 280);
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const qreal dpr = devicePixelRatioF();
  QPixmap logo = theme::image(QStringLiteral("ovk.svg"), size * dpr);
  logo.setDevicePixelRatio(dpr);
  painter.drawPixmap(0, (height() - size.height()) / 2, logo);
}

AuthHeader::AuthHeader(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  auto* logo = new LogoWidget(this);
  row->addWidget(logo);
  row->addStretch(1);
  row->addWidget(new HelpButton(this), 0, Qt::AlignVCenter);
}

}  // namespace ovk
