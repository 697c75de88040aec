#pragma once

#include "ui/admin/admin_context.h"

#include <QFrame>

#include <functional>

class QToolButton;
class QVBoxLayout;

namespace ovk::admin {

class AdminDrawerButton;

// The admin side menu: the pages, and under "Settings" the account details
// and the password change. An entry is marked when the location is exactly
// its path.
class AdminDrawer final : public QFrame {
  Q_OBJECT

 public:
  explicit AdminDrawer(AdminContext context, QWidget* parent = nullptr);

  AdminDrawerButton* entry(const QString& label) const;
  QToolButton* settingsToggle() const { return _settings; }
  // The label of the marked entry, or empty.
  QString selectedLabel() const;

 private:
  void addEntry(QVBoxLayout* into, const QString& label, const QString& icon, const QString& path,
                std::function<void()> onTap);
  QToolButton* settingsButton();
  QWidget* settingsGroup();
  void syncSelection();
  void openPasswordDialog();

  AdminContext _context;
  QList<QPair<QString, AdminDrawerButton*>> _entries;  // path, entry
  QToolButton* _settings;
  QWidget* _settingsGroup;
};

}  // namespace ovk::admin
