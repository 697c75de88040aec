#pragma once

// One page of a paged list as long as the server makes it.

#include "core/models/paginated.h"
#include "core/services/service_support.h"

#include <QThreadPool>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ovk::service {

// Under the status model rule, read off the interface thread, each item
// under "data" made a record by `record` as soon as it is read, so the page
// never stands whole as a document beside its records; `what` names the
// reply in a failure.
template <typename Record, typename MakeRecord>
QCoro::Task<ResultError<std::pair<std::vector<Record>, Paginated>>> fetchPage(http::HttpRequest request,
                                                                              std::string what,
                                                                              MakeRecord record) {
  using Page = std::pair<std::vector<Record>, Paginated>;
  ReplyRule rule = statusModelRule();
  rule.readOffThread = true;
  const auto item = [record](const json::Json& json) { return std::optional<Record>(record(json)); };
  const auto read = [what = std::move(what)](const json::Json& body, std::vector<Record>&& records) {
    const Paginated paging = Paginated::fromJson(body);
    (void)pageItems(body, what);
    return Page{std::move(records), paging};
  };
  return fetchWithList<Page>(std::move(request), std::move(rule), "data", item, read);
}

// Frees the records of a page no longer shown on a worker thread: a long
// page takes a while to free, and the interface thread must not wait for it.
template <typename Records>
void releaseOffThread(Records records) {
  if (records.empty()) return;
  QThreadPool::globalInstance()->start([records = std::move(records)]() mutable { Records().swap(records); });
}

}  // namespace ovk::service
