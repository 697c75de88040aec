/*
 * Loads all subscriptions in one request and cuts pages out of them locally. The page number stays
 * within 1 to totalPages(): a successful load and a new page size reset it to 1, and the
 * navigation methods go through setPage, which clamps. Views read the getters again on changed().
 */
#include "core/student/flows/billing_history_flow.h"

#include <QPointer>

#include <algorithm>

namespace ovk::student {

BillingHistoryFlow::BillingHistoryFlow(QObject* parent) : QObject(parent) {}

void BillingHistoryFlow::load() {
  // Keeps two answers from overlapping; the flag is cleared when the answer arrives, whether it
  // succeeded or failed.
  if (_loading) return;
  _loading = true;
  _error.reset();
  Q_EMIT changed();
  auto task = _api.listSubscriptions();
  [](QPointer<BillingHistoryFlow> self, decltype(task) pending) -> QCoro::Task<void> {
    const auto result = co_await std::move(pending);
    if (!self) co_return;
    self->_loading = false;
    if (result.succeeded()) {
      self->_entries = result.value();
      self->_page = 1;
    } else {
      self->_error = result.error();
    }
    Q_EMIT self->changed();
  }(this, std::move(task));
}

int BillingHistoryFlow::totalPages() const {
  if (_entries.empty()) return 1;
  // Division rounded up: with 50 per page, 50 entries give 49 / 50 + 1 = 1 page and 51 give 2.
  return (static_cast<int>(_entries.size()) - 1) / _pageSize + 1;
}

// Counted from 1 for display; an empty list gives 0, and rangeEnd then gives 0 as well.
int BillingHistoryFlow::rangeStart() const { return _entries.empty() ? 0 : (_page - 1) * _pageSize + 1; }

int BillingHistoryFlow::rangeEnd() const {
  return std::min(static_cast<int>(_entries.size()), _page * _pageSize);
}

std::vector<SubscriptionListEntry> BillingHistoryFlow::visibleEntries() const {
  if (_entries.empty()) return {};
  // Turns the page into a half-open index range: 51 entries, page 2 of 50, give 50 to 51, a single
  // entry.
  const auto from = static_cast<std::size_t>((_page - 1) * _pageSize);
  const auto to = static_cast<std::size_t>(rangeEnd());
  if (from >= to) return {};
  return {_entries.begin() + static_cast<std::ptrdiff_t>(from),
          _entries.begin() + static_cast<std::ptrdiff_t>(to)};
}

void BillingHistoryFlow::setPageSize(int size) {
  if (std::find(kPageSizes.begin(), kPageSizes.end(), size) == kPageSizes.end()) return;
  _pageSize = size;
  _page = 1;
  Q_EMIT changed();
}

void BillingHistoryFlow::setPage(int page) {
  const int bounded = std::clamp(page, 1, totalPages());
  // No signal when the clamped page is the current one, as with next() on the last page.
  if (bounded == _page) return;
  _page = bounded;
  Q_EMIT changed();
}

void BillingHistoryFlow::first() { setPage(1); }
void BillingHistoryFlow::previous() { setPage(_page - 1); }
void BillingHistoryFlow::next() { setPage(_page + 1); }
void BillingHistoryFlow::last() { setPage(totalPages()); }

}  // namespace ovk::student
