/*
 * Sends a batch of rows one after another, recording each outcome in the row's state and stopping
 * at the first failure. The batch number ties a suspended run to the rows it began with: setRows
 * raises it, and run compares it after every wait. State is updated before changed() is emitted,
 * so listeners read settled values.
 */
#include "admin/flows/people_import.h"

#include <QPointer>

#include <algorithm>

namespace ovk::admin {

PeopleImport::PeopleImport(Send send, QObject* parent) : QObject(parent), _send(std::move(send)) {}

void PeopleImport::setRows(std::vector<Row> rows) {
  ++_batch;
  for (Row& row : rows) {
    // Only a Ready row is checked for an empty body; other states are kept as handed in.
    if (row.state == State::Ready && row.body.isEmpty()) row.state = State::Skipped;
  }
  _rows = std::move(rows);
  _running = false;
  _done = 0;
  _total = 0;
  _stoppedAt.reset();
  _failure.reset();
  Q_EMIT changed();
}

int PeopleImport::count(State state) const {
  return static_cast<int>(
      std::count_if(_rows.begin(), _rows.end(), [state](const Row& r) { return r.state == state; }));
}

int PeopleImport::created() const { return count(State::Created); }

int PeopleImport::sendable() const {
  return static_cast<int>(
      std::count_if(_rows.begin(), _rows.end(), [](const Row& r) { return isSendable(r.state); }));
}

QCoro::Task<bool> PeopleImport::run() {
  // A second call during a run returns false and leaves the running one's progress untouched.
  if (_running) co_return false;
  const quint64 batch = _batch;
  _running = true;
  _done = 0;
  _total = sendable();
  _stoppedAt.reset();
  _failure.reset();
  Q_EMIT changed();
  // The object can be destroyed while a request is pending, so from here on members are reached
  // through this pointer and the sender is a local copy.
  QPointer<PeopleImport> self = this;
  const Send send = _send;
  for (std::size_t i = 0; self && self->_batch == batch && i < self->_rows.size(); ++i) {
    if (!isSendable(self->_rows[i].state)) continue;
    const QString body = self->_rows[i].body;
    const ResultError<bool> result = co_await send(body);
    // A new batch or a closed page drops the answer.
    if (!self || self->_batch != batch) co_return false;
    // Taken only after the wait and the batch check, because setRows replaces the vector and would
    // leave an earlier reference dangling.
    Row& row = self->_rows[i];
    if (result.succeeded()) {
      row.state = State::Created;
      row.reason.clear();
      row.errors = LaravelErrors();
      ++self->_done;
      Q_EMIT self->changed();
      continue;
    }
    const ErrorModel& error = result.error();
    const bool refused = error.code == 422;
    row.state = refused ? State::Refused : State::Failed;
    const nlohmann::ordered_json* body422 = refused ? error.errorsJson() : nullptr;
    row.errors = body422 ? LaravelErrors::fromBody(*body422) : LaravelErrors();
    row.reason.clear();
    // The first key with a message supplies the reason; without one it falls back to the error's
    // message, then its title.
    for (const QString& key : row.errors.keys()) {
      if (const auto message = row.errors.get(key)) {
        row.reason = *message;
        break;
      }
    }
    if (row.reason.isEmpty()) row.reason = error.message.value_or(error.title.value_or(QString()));
    // What this run meant to send after the failure waits for the next run.
    for (std::size_t k = i + 1; k < self->_rows.size(); ++k) {
      // If the second of three Ready rows fails, they end as Created, Failed and NotSent. Rows
      // already in another state keep it.
      if (self->_rows[k].state == State::Ready) self->_rows[k].state = State::NotSent;
    }
    self->_stoppedAt = i;
    self->_failure = error;
    self->_running = false;
    Q_EMIT self->changed();
    co_return false;
  }
  if (!self || self->_batch != batch) co_return false;
  self->_running = false;
  Q_EMIT self->changed();
  co_return true;
}

}  // namespace ovk::admin
