#pragma once

#include "admin/admin_context.h"
#include "admin/flows/billing_pages.h"

#include <QWidget>

class QStackedWidget;
class QTableWidget;
class QVBoxLayout;

namespace ovk::admin {

class PageNumberBar;

// The school's billing transactions, fifteen a page, with a page-number bar.
class BillingList final : public QWidget {
  Q_OBJECT

 public:
  explicit BillingList(AdminContext context, QWidget* parent = nullptr);

  BillingPages& pages() { return _pages; }
  QTableWidget* table() const { return _table; }
  PageNumberBar* pageBar() const { return _bar; }
  // Loads page p, then marks it in the bar.
  QCoro::Task<void> getData(int page);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void sync();

  AdminContext _context;
  BillingPages _pages;
  QStackedWidget* _body;
  QWidget* _list;
  QTableWidget* _table;
  QWidget* _empty;
  PageNumberBar* _bar;
  bool _started = false;
};

}  // namespace ovk::admin
