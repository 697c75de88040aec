#pragma once

#include "core/errors/error_model.h"
#include "core/json/iso_date.h"
#include "core/models/paginated.h"
#include "core/models/subscription.h"
#include "core/models/transaction.h"
#include "core/services/paged_rows.h"
#include "core/services/school_service.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace ovk::admin {

// The billing list's paging: one server page of transactions at a time. A
// page counts as shown only once its load succeeded; when loads overlap,
// only the one started last applies its answer.
class BillingPages : public QObject {
  Q_OBJECT

 public:
  explicit BillingPages(SchoolService service = SchoolService(), QObject* parent = nullptr);

  bool loading() const { return _list.loading(); }
  int page() const { return _list.page(); }
  const std::vector<Transaction>& transactions() const { return _list.rows(); }
  const std::optional<Paginated>& paginated() const { return _list.paginated(); }
  // Why the last load failed while no page had loaded yet: the list then has
  // nothing of its own to show.
  const std::optional<ErrorModel>& error() const { return _error; }
  // The page count for the page-number bar (1 when unknown).
  int lastPage() const { return _list.lastPage(); }

  // Loads `page`; finishes when its answer has been applied or dropped.
  QCoro::Task<void> load(int page);

 Q_SIGNALS:
  void changed();
  void failed(const ErrorModel& error);

 private:
  SchoolService _service;
  service::PagedRows<Transaction> _list;
  std::optional<ErrorModel> _error;
};

// The cells of one billing row.
struct BillingRow {
  QString code;
  QString itemName;
  bool active = false;  // a link to the account details
  QString amount;
  QString dateCreated;
};

// A successful payment of the school's current subscription is the active
// row.
BillingRow billingRow(const Transaction& transaction, const Subscription* current);

// "d MMM y, K:m a" as written, without a move to local time: "5 Jan 2025, 3:7 PM".
QString billingDate(const json::DateTime& when);

}  // namespace ovk::admin
