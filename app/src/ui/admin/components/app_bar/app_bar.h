#pragma once

#include "ui/admin/admin_context.h"

#include <QColor>
#include <QFrame>
#include <QPointer>

class QLabel;
class QToolButton;

namespace ovk {
class AccountDropdown;
}

namespace ovk::admin {

// The admin pages' top bar: a back arrow when the page can be popped, the
// title, the subscription's days left across the middle and the account
// menu. Follows the session state.
class AdminAppBarFrame : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kHeight = 60;

  AdminAppBarFrame(QWidget* title, AdminContext context, QWidget* parent = nullptr);

  // "<n> Days to Go"; once n has been 5 or less the text stays red.
  QString subDaysText();
  QColor daysColor() const { return _daysColor; }
  // The account menu's entries, the version last.
  QList<QVariantMap> menuItems() const;
  void onMenuChoice(const QVariant& value);

  QLabel* daysLabel() const { return _days; }
  QToolButton* backButton() const { return _back; }
  AccountDropdown* accountDropdown() const { return _dropdown; }

 private:
  void scheduleSync();
  void sync();

  AdminContext _context;
  QColor _daysColor;
  QToolButton* _back;
  QLabel* _days;
  AccountDropdown* _dropdown;
  bool _scheduled = false;
};

}  // namespace ovk::admin
