/*
 * Builds the bar that heads a student page and paints its navy background. Both constructors fill
 * one row in a fixed order: startRow() sets the height and adds the logo, the constructor adds its
 * own middle part, and endRow() adds the stretch, Home and the account menu. The label with the
 * days exists only when the first constructor gets a card; showDays() sets its text and colour
 * then and can be called again later.
 */
#include "ui/student/screens/account/page_header.h"

#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/page_parts.h"
#include "ui/shared/components/style/theme.h"
#include "ui/student/shared/components/account_menu_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace ovk::student {

StudentPageHeader::StudentPageHeader(StudentContext context, std::optional<ProfileCard> card,
                                     std::function<void()> onHome, std::function<void()> onRenew,
                                     QWidget* parent)
    : QWidget(parent) {
  QHBoxLayout* row = startRow();
  if (card) {
    _days = new QLabel(this);
    _days->setObjectName(QStringLiteral("days-to-go"));
    _days->setFont(theme::font(theme::text::kPanelHeading));
    // A card without a subscription counts as 0 days, which showDays() draws in red.
    showDays(card->subscription ? card->subscription->daysRemaining : 0);
    row->addWidget(_days);
    if (onRenew) {
      auto* renew = new ActionButton(QStringLiteral("Renew subscription"), theme::kGreen, theme::kWhite, 32,
                                     theme::text::kButton.pixelSize, this);
      renew->setObjectName(QStringLiteral("renew"));
      connect(renew, &BusyButton::triggered, this, onRenew);
      row->addWidget(renew);
    }
  }
  // The card is moved away here, so whatever reads it has to stay above this call.
  endRow(row, std::move(context), std::move(card), std::move(onHome));
}

StudentPageHeader::StudentPageHeader(StudentContext context, ProfileCard card, const QString& title,
                                     std::function<void()> onHome, QWidget* parent)
    : QWidget(parent) {
  QHBoxLayout* row = startRow();
  auto* titleLabel = pageText(title, theme::text::kPanelHeading, theme::kWhite, this);
  titleLabel->setObjectName(QStringLiteral("page-title"));
  row->addWidget(titleLabel);
  endRow(row, std::move(context), std::move(card), std::move(onHome));
}

// Without the label, on a titled bar or one without a card, the call does nothing. With kFewDays
// at 7, 8 days show in white, while 7 and 0 show in red.
void StudentPageHeader::showDays(int days) {
  if (!_days) return;
  _days->setText(QString::number(days) + QStringLiteral(" Days to go"));
  _days->setStyleSheet(theme::textSheet(days > kFewDays ? theme::kWhite : theme::kRed));
}

QHBoxLayout* StudentPageHeader::startRow() {
  setObjectName(QStringLiteral("page-header"));
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 0, 12, 0);
  row->setSpacing(12);

  row->addWidget(new LogoBadge(28, 22, 14, this));
  return row;
}

void StudentPageHeader::endRow(QHBoxLayout* row, StudentContext context, std::optional<ProfileCard> card,
                               std::function<void()> onHome) {
  row->addStretch(1);
  auto* home = new QPushButton(theme::icon(QStringLiteral("home"), theme::color(theme::kWhite), 20),
                               QStringLiteral("Home"), this);
  home->setObjectName(QStringLiteral("home"));
  home->setCursor(Qt::PointingHandCursor);
  home->setFont(theme::font(theme::text::kButton));
  home->setStyleSheet(theme::linkSheet(theme::kWhite));
  // The button is there even when onHome is empty; the check keeps a click from calling an empty
  // std::function, which would throw.
  connect(home, &QPushButton::clicked, this, [onHome = std::move(onHome)] {
    if (onHome) onHome();
  });
  row->addWidget(home);
  row->addWidget(
      new AccountMenuButton(std::move(context), std::move(card), theme::color(theme::kWhite), 30, this));
}

// No card gives false, and a card without a subscription gives true. The source is compared
// exactly, so "School" would still be offered renewal.
bool StudentPageHeader::offersRenewal(const std::optional<ProfileCard>& card) {
  if (!card) return false;
  return !card->subscription || card->subscription->source != QStringLiteral("school");
}

void StudentPageHeader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), theme::color(theme::kNavy));
}

}  // namespace ovk::student
