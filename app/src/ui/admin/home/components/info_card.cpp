/*
 * Lays out a dashboard card with a title, a formatted count and an icon over a button that runs
 * the given callback. The values are set once in the constructor, so a new count needs a new card.
 */
#include "ui/admin/home/components/info_card.h"

#include "core/shared/helpers/number_extension.h"
#include "ui/shared/components/style/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovk::admin {

HomeInfoCard::HomeInfoCard(const QString& title, qint64 count, const QString& icon,
                           std::function<void()> onTap, QWidget* parent)
    : QFrame(parent) {
  // The title becomes part of the selector in the sheet below, so it should be a single word: a
  // space would split the selector and the rule would miss the card.
  setObjectName(QStringLiteral("info-card-") + title);
  setFixedSize(kWidth, 140);
  // The name limits the rule to the card. QLabel is a QFrame as well, so a bare QFrame rule would
  // draw the border around the labels too.
  setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 12px; background: %3; }")
                    .arg(objectName(), theme::css(theme::kNavy), theme::css(theme::kWhite)));
  auto* titleLabel = new QLabel(title);
  titleLabel->setObjectName(QStringLiteral("info-card-title"));
  titleLabel->setFont(theme::textFont(20));
  titleLabel->setStyleSheet(theme::textSheet(theme::kNavy));
  auto* countLabel = new QLabel(NumberExtension::toNumber(count));
  countLabel->setObjectName(QStringLiteral("info-card-count"));
  countLabel->setFont(theme::textFont(35, QFont::Bold));
  countLabel->setStyleSheet(theme::textSheet(theme::kNavy));
  auto* iconLabel = new QLabel;
  iconLabel->setPixmap(theme::iconPixmap(icon, theme::color(theme::kNavy), 70));

  auto* texts = new QVBoxLayout;
  texts->addWidget(titleLabel);
  texts->addWidget(countLabel);
  auto* top = new QHBoxLayout;
  top->addLayout(texts);
  top->addStretch(1);
  top->addWidget(iconLabel);

  _more = new QPushButton(QStringLiteral("Click to see more"));
  _more->setObjectName(QStringLiteral("info-card-more"));
  _more->setIcon(theme::icon(QStringLiteral("arrow_forward"), theme::color(theme::kNavy), 18));
  // Right to left puts the icon after the text, so the arrow follows the words.
  _more->setLayoutDirection(Qt::RightToLeft);
  _more->setCursor(Qt::PointingHandCursor);
  _more->setFont(theme::font(theme::text::kButton));
  _more->setStyleSheet(theme::textButtonSheet(theme::kNavy, theme::kNavyPress));
  connect(_more, &QPushButton::clicked, this, [onTap = std::move(onTap)] {
    // A card without a callback ignores the click.
    if (onTap) onTap();
  });

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 8, 12, 4);
  column->addLayout(top);
  column->addWidget(_more, 0, Qt::AlignHCenter);
}

}  // namespace ovk::admin
