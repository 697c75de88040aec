/*
 * Builds the whole bar in the constructor from a profile card and a set of callbacks, and
 * afterwards just paints its ground and hands out its title. The controls go into one row from
 * left to right, and the title alone is given stretch, so it takes the width the others leave
 * over. Clicks run copies of the callbacks in the options, so the bar does no navigation itself.
 * Nothing here reads the card again, so a changed card needs a new header.
 */
#include "ui/student/screens/home/components/home_header.h"

#include "ui/shared/components/app_reload_button.h"
#include "ui/shared/components/page_parts.h"
#include "ui/shared/components/style/elided_label.h"
#include "ui/shared/components/style/theme.h"
#include "ui/student/shared/components/account_menu_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace ovk::student {

namespace {

// The logo at 28 on a small white rounded tile.
constexpr int kLogoSize = 28;
// 28 + 6 makes a tile of 34; it grows with the logo if that size changes.
constexpr int kLogoTile = kLogoSize + 6;
constexpr int kLogoRadius = 6;
constexpr theme::TextStyle kTitleStyle{16, QFont::DemiBold};

}  // namespace

HomeHeader::HomeHeader(StudentContext context, const ProfileCard& card, Options options, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("home-header"));
  setFixedHeight(kHeight);
  const QColor white = theme::color(theme::kWhite);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 0, 12, 0);
  row->setSpacing(10);
  row->addWidget(new LogoBadge(kLogoTile, kLogoSize, kLogoRadius, this));

  auto* browse = new QToolButton(this);
  browse->setObjectName(QStringLiteral("browse-program"));
  browse->setToolTip(QStringLiteral("Browse program"));
  browse->setIcon(theme::icon(QStringLiteral("menu"), white, 24));
  browse->setIconSize(QSize(24, 24));
  browse->setCursor(Qt::PointingHandCursor);
  browse->setStyleSheet(theme::iconButtonSheet(4));
  // Keeps its own copy of the callback, since `options` is gone once the constructor returns.
  // Calling an empty std::function throws, hence the test.
  connect(browse, &QToolButton::clicked, this, [onBrowse = options.onBrowse] {
    if (onBrowse) onBrowse();
  });
  row->addWidget(browse);

  // With the programme "Maths", the separator " | " and the name "Ann" this reads "Maths | Ann".
  _title = new ElidedLabel(programLabel(card) + options.separator + card.profile.name, 1, this);
  _title->setObjectName(QStringLiteral("header-title"));
  _title->setFont(theme::font(kTitleStyle));
  _title->setStyleSheet(theme::textSheet(theme::kWhite));
  row->addWidget(_title, 1);

  if (options.showDays) {
    // A card without a subscription shows 0 days.
    const qint64 days = card.subscription ? card.subscription->daysRemaining : 0;
    auto* clock = new QLabel(this);
    clock->setPixmap(theme::iconPixmap(QStringLiteral("schedule"), white, 18, devicePixelRatioF()));
    row->addWidget(clock);
    auto* daysLabel = new QLabel(QString::number(days) + QStringLiteral(" days to go"), this);
    daysLabel->setObjectName(QStringLiteral("days-to-go"));
    daysLabel->setFont(theme::font(theme::text::kButton));
    daysLabel->setStyleSheet(theme::textSheet(theme::kWhite));
    row->addWidget(daysLabel);
  }

  row->addWidget(new AppReloadButton(white, options.onReload, 22, QStringLiteral("Reload page"), this));

  auto* home = new QPushButton(theme::icon(QStringLiteral("home"), white, 20), QStringLiteral("Home"), this);
  home->setObjectName(QStringLiteral("home"));
  home->setCursor(Qt::PointingHandCursor);
  home->setFont(theme::font(theme::text::kButton));
  home->setStyleSheet(theme::linkSheet(theme::kWhite));
  connect(home, &QPushButton::clicked, this, [onHome = options.onHome] {
    if (onHome) onHome();
  });
  row->addWidget(home);
  // The context is moved away here, so no later line may use it.
  row->addWidget(new AccountMenuButton(std::move(context), card, white, 30, this));
}

QString HomeHeader::programLabel(const ProfileCard& card) {
  if (card.program && !card.program->name.isEmpty()) return card.program->name;
  // Reached too when the programme exists but has an empty name.
  if (card.subscription && card.subscription->source == QStringLiteral("school"))
    return QStringLiteral("Covered by your school");
  return QStringLiteral("No program set");
}

QString HomeHeader::title() const { return _title->fullText(); }

void HomeHeader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), theme::color(theme::kNavy));
}

}  // namespace ovk::student
