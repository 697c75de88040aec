/*
 * Loads one server page of transactions into the paging list and turns transactions into display
 * text. load() takes a number from the list, waits for the service and hands over the reply only
 * if that number is still the latest. billingRow() builds the cells from a transaction and the
 * current subscription, with billingDate() writing the date.
 */
#include "core/admin/flows/billing_pages.h"

#include "core/shared/helpers/number_extension.h"

#include <QPointer>

#include <utility>

namespace ovk::admin {

BillingPages::BillingPages(SchoolService service, QObject* parent)
    : QObject(parent), _service(std::move(service)) {}

QCoro::Task<void> BillingPages::load(int page) {
  const quint64 mine = _list.startLoad();
  Q_EMIT changed();
  QPointer<BillingPages> self = this;
  const SchoolService service = _service;
  ResultError<SchoolService::TransactionPage> result = co_await service.transactions(page);
  if (!self || !self->_list.isLatest(mine)) co_return;
  const std::optional<ErrorModel> failure = self->_list.finishLoad(std::move(result), page);
  if (failure) {
    if (!self->_list.paginated()) self->_error = failure;
    Q_EMIT self->failed(*failure);
  } else {
    self->_error.reset();
  }
  // A slot of failed() may delete this object, so the pointer is tested again before the last
  // signal.
  if (self) Q_EMIT self->changed();
}

BillingRow billingRow(const Transaction& t, const Subscription* current) {
  BillingRow row;
  row.code = t.code.value_or(QString());
  const Subscription* own = t.subscription.get();
  const QString plan =
      own && own->subscriptionPlan ? own->subscriptionPlan->name.value_or(QString()) : QString();
  // Both ids must be non-empty, or two records without an id would compare equal and mark the row
  // active.
  row.active = t.status.value_or(false) && own && !own->id.isEmpty() && current && !current->id.isEmpty() &&
               own->id.toText() == current->id.toText();
  if (t.planName) {
    row.itemName = *t.planName;
  } else {
    row.itemName = plan + QStringLiteral(" Subscription");
    if (row.active) row.itemName += QStringLiteral(" Active");
  }
  // With currency and amount both missing this gives "KES 0".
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
  // The hour runs from 0 to 11 and nothing is padded: 12:05 gives "0:5 PM" and 00:05 gives "0:5
  // AM".
  return QStringLiteral("%1 %2 %3, %4:%5 %6")
      .arg(d.day())
      .arg(QLatin1String(kMonths[d.month() - 1]))
      .arg(d.year())
      .arg(t.hour() % 12)
      .arg(t.minute())
      .arg(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

}  // namespace ovk::admin
