#pragma once

#include "ui/shared/components/app_bar/app_bar_context.h"

#include <QColor>
#include <QDialog>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QVariantMap>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace ovk {

class AccountDropdown;
class Rebuild;

// The bar's colours: its and its menu's background, and its icons' and texts'.
struct AppBarLook {
  QColor backgroundColor = QColor::fromRgba(0xFF223462);
  QColor foregroundColor = QColor::fromRgba(0xFFFFFFFF);
};

// The top bar of the legacy student pages (and of the admin notes list): the
// page's title, the subscription's days left (red once 5 or fewer, with
// "Renew Subscription" once 3 or fewer; neither goes back), the download
// button while the queue runs, "Refresh" (reloads the class tree), "Home"
// and the account menu. Hidden while a viewer is in full screen.
class AppBarWidget final : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kHeight = 60;
  static constexpr std::chrono::seconds kSnackDuration{20};

  using Look = AppBarLook;

  // `title` may be null (the lesson pages have none).
  AppBarWidget(QWidget* title, AppBarContext context, Look look = {}, QWidget* parent = nullptr);

  // "<n> Days to Go" for the user's subscription, or none without a user or
  // a subscription; moves the colour and the renew button to their warnings.
  std::optional<QString> subDaysText();
  QColor daysColor() const { return _daysColor; }
  bool showsRenew() const { return _showRenew; }
  // The account menu's entries, the disabled version last.
  QList<QVariantMap> menuItems() const;
  void onMenuChoice(const QVariant& value);
  // Reloads the class tree behind a dialog that is closed in every case.
  void refreshContent();

  QLabel* daysLabel() const { return _days; }
  QPushButton* renewButton() const { return _renew; }
  QPushButton* refreshButton() const { return _refresh; }
  QPushButton* homeButton() const { return _home; }
  AccountDropdown* accountDropdown() const { return _dropdown; }
  // The download queue's button; null without the queues.
  QWidget* downloadButton() const { return _download; }
  // The refresh's dialog while it is open.
  QDialog* refreshDialog() const { return _refreshDialog; }

 private:
  QHBoxLayout* subscriptionArea();
  QHBoxLayout* actionRow(Rebuild& rebuild);
  AccountDropdown* accountMenu();
  void sync();
  void changePassword();

  AppBarContext _context;
  Look _look;
  QColor _daysColor;
  bool _showRenew = false;
  QLabel* _days;
  QPushButton* _renew;
  QPushButton* _refresh;
  QPushButton* _home;
  AccountDropdown* _dropdown;
  QWidget* _download = nullptr;
  QPointer<QDialog> _refreshDialog;
};

}  // namespace ovk
