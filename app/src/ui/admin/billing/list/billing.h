#pragma once

#include "core/admin/flows/billing_pages.h"
#include "ui/admin/admin_context.h"
#include "ui/shared/components/replaced_views.h"

#include <QWidget>

class QStackedWidget;

namespace ovk::admin {

class BillingTableModel;
class BillingTableView;
class PageNumberBar;

// The school's billing transactions, fifteen a page, with a page-number bar;
// a first load that failed shows why, with "Try again".
// The table is a view over the page's transactions, so a long reply costs no
// more widgets than a short one.
class BillingList final : public QWidget {
  Q_OBJECT

 public:
  explicit BillingList(AdminContext context, QWidget* parent = nullptr);

  BillingPages& pages() { return _pages; }
  BillingTableView* table() const { return _table; }
  PageNumberBar* pageBar() const { return _bar; }
  // Loads page p, then marks it in the bar.
  QCoro::Task<void> getData(int page);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void sync();
  void showFailure();

  AdminContext _context;
  BillingPages _pages;
  QStackedWidget* _body;
  QWidget* _list;
  BillingTableModel* _model;
  BillingTableView* _table;
  QWidget* _empty;
  QWidget* _failure;
  QWidget* _failureView = nullptr;
  PageNumberBar* _bar;
  bool _started = false;
  ReplacedViews _replaced;
};

}  // namespace ovk::admin
