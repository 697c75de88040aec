#pragma once

// The rows of a list shown one server page at a time, as its page holder
// keeps them between loads.

#include "core/errors/error_model.h"
#include "core/errors/result_error.h"
#include "core/models/paginated.h"
#include "core/services/paged_list.h"

#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>

namespace ovk::service {

// A page counts as shown only once its load succeeded; when loads overlap,
// only the one started last applies its answer. The holder runs the load
// and tells its listeners; this keeps what the load changes.
template <typename Row>
class PagedRows {
 public:
  using Page = std::pair<std::vector<Row>, Paginated>;

  bool loading() const { return _loading; }
  int page() const { return _page; }
  const std::vector<Row>& rows() const { return _rows; }
  std::vector<Row>& rows() { return _rows; }
  const std::optional<Paginated>& paginated() const { return _paginated; }
  // The page count for the page-number bar (1 when unknown).
  int lastPage() const {
    return _paginated && _paginated->lastPage ? static_cast<int>(*_paginated->lastPage) : 1;
  }

  // A load starts: loading until its answer or a later load's applies. The
  // ticket names the load to isLatest.
  [[nodiscard]] quint64 startLoad() {
    _loading = true;
    return ++_latest;
  }
  bool isLatest(quint64 ticket) const { return ticket == _latest; }

  // Applies the answer of the latest load, of page `requested`: a page read
  // replaces the rows and the paging (the rows before are freed off the
  // interface thread); a failure keeps them and is given back.
  std::optional<ErrorModel> finishLoad(ResultError<Page> result, int requested) {
    _loading = false;
    if (!result.succeeded()) return result.error();
    // Moved, not copied: a page may hold any number of rows.
    auto [rows, paging] = std::move(result).value();
    releaseOffThread(std::exchange(_rows, std::move(rows)));
    _page = paging.currentPage ? static_cast<int>(*paging.currentPage) : requested;
    _paginated = std::move(paging);
    return std::nullopt;
  }

 private:
  bool _loading = false;
  int _page = 1;
  quint64 _latest = 0;
  std::vector<Row> _rows;
  std::optional<Paginated> _paginated;
};

}  // namespace ovk::service
