/*
 * Holds one loaded page of people and carries changes to it through the API object passed in. A
 * load replaces the rows, a status switch alters its row before the server answers and is undone
 * on failure, and a removal waits for the server first. Results reach listeners through changed
 * and failed. The object may be destroyed during a request, so code after an await goes through a
 * QPointer.
 */
#include "admin/flows/people_pages.h"

#include <QPointer>

#include <algorithm>

namespace ovk::admin {

PeoplePages::PeoplePages(PeopleApi api, QObject* parent) : QObject(parent), _api(std::move(api)) {}

int PeoplePages::lastPage() const {
  return _paginated && _paginated->lastPage ? static_cast<int>(*_paginated->lastPage) : 1;
}

// The pointer leads into _rows, so it must not be kept across a load or a removal.
PeopleRow* PeoplePages::row(const QString& id) {
  const auto it = std::find_if(_rows.begin(), _rows.end(), [&](const PeopleRow& r) { return r.id == id; });
  return it == _rows.end() ? nullptr : &*it;
}

QCoro::Task<void> PeoplePages::load(int page) {
  const quint64 mine = ++_latest;
  _loading = true;
  Q_EMIT changed();
  QPointer<PeoplePages> self = this;
  const PeopleApi api = _api;
  ResultError<PeoplePage> result = co_await api.list(page);
  // The newest load wins: if a second one starts while the first is pending, _latest goes from 1
  // to 2 and the answer holding 1 is dropped.
  if (!self || self->_latest != mine) co_return;
  self->_loading = false;
  if (result.succeeded()) {
    auto [rows, paging] = std::move(result).value();
    self->_rows = std::move(rows);
    self->_page = paging.currentPage ? static_cast<int>(*paging.currentPage) : page;
    self->_paginated = std::move(paging);
    // The switches of the rows just loaded wait for nothing.
    self->_statusBusy.clear();
  } else {
    Q_EMIT self->failed(result.error());
  }
  if (self) Q_EMIT self->changed();
}

bool PeoplePages::setStatus(const QString& id, bool status) {
  PeopleRow* r = id.isEmpty() ? nullptr : row(id);
  if (!r || _statusBusy.contains(id)) return false;
  r->status = status;
  _statusBusy.insert(id);
  Q_EMIT changed();
  // State goes in as parameters, which the coroutine frame keeps; captures would die with this
  // temporary lambda.
  [](QPointer<PeoplePages> self, PeopleApi api, QString id, bool status) -> QCoro::Task<void> {
    const ResultError<bool> result = co_await api.updateStatus(id, status);
    if (!self) co_return;
    self->_statusBusy.remove(id);
    if (!result.succeeded()) {
      // Looked up again because a load may have replaced _rows during the request.
      if (PeopleRow* again = self->row(id)) again->status = !status;
      Q_EMIT self->failed(result.error());
    }
    if (self) Q_EMIT self->changed();
  }(this, _api, id, status);
  return true;
}

// id is taken by value so that it lives in the coroutine frame past the await.
QCoro::Task<bool> PeoplePages::remove(QString id) {
  if (id.isEmpty()) co_return false;
  QPointer<PeoplePages> self = this;
  const PeopleApi api = _api;
  const ResultError<bool> result = co_await api.remove(id);
  if (!self) co_return false;
  if (!result.succeeded()) {
    Q_EMIT self->failed(result.error());
    co_return false;
  }
  auto& rows = self->_rows;
  rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const PeopleRow& r) { return r.id == id; }),
             rows.end());
  Q_EMIT self->changed();
  co_return true;
}

}  // namespace ovk::admin
