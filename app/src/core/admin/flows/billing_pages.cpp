#include "core/admin/flows/billing_pages.h"

#include "core/services/paged_list.h"
#include "core/shared/helpers/number_extension.h"

#include <QPointer>

#include <utility>

namespace ovk::admin {

BillingPages::BillingPages(SchoolService service, QObject* parent)
    : QObject(parent), _service(std::move(service)) {}

int BillingPages::lastPage() const {
  return _paginated && _paginated->lastPage ? static_cast<int>(*_paginated->lastPage) : 1;
}

QCoro::Task<void> BillingPages::load(int page) {
  const quint64 mine = ++_latest;
  _loading = true;
  Q_EMIT changed();
  QPointer<BillingPages> self = this;
  const SchoolService service = _service;
  auto result = co_await service.transactions(page);
  if (!self || self->_latest != mine) co_return;
  self->_loading = false;
  if (result.succeeded()) {
    // Moved, not copied: a page may hold any number of transactions.
    auto [rows, paging] = std::move(result).value();
    service::releaseOffThread(std::exchange(self->_transactions, std::move(rows)));
    self->_page = paging.currentPage ? static_cast<int>(*paging.currentPage) : page;
    self->_paginated = std::move(paging);
    self->_error.reset();
  } else {
    if (!self->_paginated) self->_error = result.error();
    Q_EMIT self->failed(result.error());
  }
  if (self) Q_EMIT self->changed();
}

BillingRow billingRow(const Transaction& t, const Subscription* current) {
  BillingRow row;
  row.code = t.code.value_or(QString());
  const Subscription* own = t.subscription.get();
  const QString plan =
      own && own->subscriptionPlan ? own->subscriptionPlan->name.value_or(QString()) : QString();
  row.active = t.status.value_or(false) && own && !own->id.isEmpty() && current && !current->id.isEmpty() &&
               own->id.toText() == current->id.toText();
  if (t.planName) {
    row.itemName = *t.planName;
  } else {
    row.itemName = plan + QStringLiteral(" Subscription");
    if (row.active) row.itemName += QStringLiteral(" Active");
  }
  row.amount = t.currency.value_or(QStringLiteral("KES")) + QLatin1Char(' ') +
               (t.amount ? NumberExtension::toNumber(*t.amount) : QStringLiteral("0"));
  row.dateCreated = t.createdAt ? billingDate(*t.createdAt) : QString();
  return row;
}

QString billingDate(const json::DateTime& when) {
  // Fixed English names: the text must not follow the desktop's language.
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const QDateTime at = json::toQDateTime(when);
  const QDate d = at.date();
  const QTime t = at.time();
  return QStringLiteral("%1 %2 %3, %4:%5 %6")
      .arg(d.day())
      .arg(QLatin1String(kMonths[d.month() - 1]))
      .arg(d.year())
      .arg(t.hour() % 12)
      .arg(t.minute())
      .arg(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

}  // namespace ovk::admin
