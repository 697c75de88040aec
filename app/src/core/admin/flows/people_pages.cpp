/*
 * Loads people pages and applies status switches and deletions to the rows held in _list.
 * setStatus() changes the row first and sends afterwards, whereas remove() waits for the server
 * before it erases. Both fall back on readAgain() when the outcome is unknown, asking for the page
 * that was shown when the request began. After a wait the code tests a QPointer and finds the row
 * by id again, because a load may have replaced the rows meanwhile.
 */
#include "core/admin/flows/people_pages.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace ovk::admin {

namespace {

// What reading a page again tells of one person.
struct ServerRow {
  bool answered = false;         // the page could be read
  std::optional<PeopleRow> row;  // the person on it, if there
};

QCoro::Task<ServerRow> readAgain(PeopleApi api, int page, QString id) {
  const ResultError<PeoplePage> result = co_await api.list(page);
  // An unread page and a page without the person differ only in `answered`; remove() relies on
  // that.
  if (!result.succeeded()) co_return ServerRow{};
  for (const PeopleRow& r : result.value().first)
    if (r.id == id) co_return ServerRow{true, r};
  co_return ServerRow{true, std::nullopt};
}

}  // namespace

PeoplePages::PeoplePages(PeopleApi api, QObject* parent) : QObject(parent), _api(std::move(api)) {}

int PeoplePages::indexOf(const QString& id) const {
  const std::vector<PeopleRow>& rows = _list.rows();
  const auto it = std::find_if(rows.begin(), rows.end(), [&](const PeopleRow& r) { return r.id == id; });
  return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

PeopleRow* PeoplePages::row(const QString& id) {
  const int i = indexOf(id);
  // The pointer goes stale once the rows are replaced or erased, so it must not be kept across a
  // co_await.
  return i < 0 ? nullptr : &_list.rows()[static_cast<std::size_t>(i)];
}

QCoro::Task<void> PeoplePages::load(int page) {
  const quint64 mine = _list.startLoad();
  Q_EMIT changed();
  QPointer<PeoplePages> self = this;
  const PeopleApi api = _api;
  ResultError<PeoplePage> result = co_await api.list(page);
  if (!self || !self->_list.isLatest(mine)) co_return;
  const std::optional<ErrorModel> failure = self->_list.finishLoad(std::move(result), page);
  if (failure) {
    Q_EMIT self->failed(*failure);
  } else {
    // The switches of the rows just loaded wait for nothing.
    self->_statusBusy.clear();
    Q_EMIT self->rowsReplaced();
  }
  if (self) Q_EMIT self->changed();
}

bool PeoplePages::setStatus(const QString& id, bool status) {
  PeopleRow* r = id.isEmpty() ? nullptr : row(id);
  if (!r || _statusBusy.contains(id)) return false;
  r->status = status;
  _statusBusy.insert(id);
  Q_EMIT rowChanged(indexOf(id));
  Q_EMIT changed();
  // The lambda captures nothing: its parameters are copied into the coroutine frame, while
  // captures would be lost with the temporary lambda once this statement ends.
  [](QPointer<PeoplePages> self, PeopleApi api, QString id, bool status, int page) -> QCoro::Task<void> {
    const ResultError<bool> result = co_await api.updateStatus(id, status);
    if (!self) co_return;
    // What the server holds now; unknown when it cannot be read back.
    std::optional<bool> held;
    if (result.succeeded()) {
      held = status;
    } else if (!result.error().outcomeUnknown()) {
      held = !status;
    } else {
      const ServerRow again = co_await readAgain(api, page, id);
      if (!self) co_return;
      if (again.row) held = again.row->status;
    }
    self->_statusBusy.remove(id);
    // Unread, the switch goes back to what the server last showed.
    const bool shown = held.value_or(!status);
    if (PeopleRow* r = self->row(id)) r->status = shown;
    // An empty `held` also differs from `status`, so an unread outcome is reported too. Switching
    // to true without an answer: true read back reports nothing, false or nothing read back
    // reports the error. After a success the two are equal, so `result` holds an error here.
    if (held != status) Q_EMIT self->failed(result.error());
    if (!self) co_return;
    Q_EMIT self->rowChanged(self->indexOf(id));
    Q_EMIT self->changed();
  }(this, _api, id, status, _list.page());
  return true;
}

QCoro::Task<bool> PeoplePages::remove(QString id) {
  if (id.isEmpty()) co_return false;
  QPointer<PeoplePages> self = this;
  const PeopleApi api = _api;
  const int page = _list.page();
  bool gone = false;
  if (_removalUnknown.contains(id)) {
    // The delete before may have been applied since.
    const ServerRow before = co_await readAgain(api, page, id);
    if (!self) co_return false;
    // A failed read proves nothing, so only a page that was read without the person skips the
    // delete request.
    gone = before.answered && !before.row;
  }
  if (!gone) {
    const ResultError<bool> result = co_await api.remove(id);
    if (!self) co_return false;
    gone = result.succeeded();
    const bool unknown = !gone && result.error().outcomeUnknown();
    if (unknown) {
      // The person may be gone all the same: only the page read again tells.
      const ServerRow again = co_await readAgain(api, page, id);
      if (!self) co_return false;
      gone = again.answered && !again.row;
    }
    if (!gone) {
      if (unknown) {
        self->_removalUnknown.insert(id);
        Q_EMIT self->removalUnknown(result.error());
      } else {
        Q_EMIT self->failed(result.error());
      }
      co_return false;
    }
  }
  self->_removalUnknown.remove(id);
  const int index = self->indexOf(id);
  // A load during the wait may already have dropped the row; the removal still counts as done.
  if (index >= 0) {
    self->_list.rows().erase(self->_list.rows().begin() + index);
    Q_EMIT self->rowRemoved(index);
  }
  Q_EMIT self->changed();
  co_return true;
}

}  // namespace ovk::admin
