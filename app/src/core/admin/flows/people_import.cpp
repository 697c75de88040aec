/*
 * Keeps a state per row and a running count per state, and drives rows one after another through
 * createPerson(). setRows() installs a batch and raises the batch number; run() remembers that
 * number and gives up once it differs or the object is gone. Later state changes go through
 * setState(), which keeps the counts in step, while fail() records the reason and ends the run.
 * stop() just sets a flag that run() reads before its next row.
 */
#include "core/admin/flows/people_import.h"

#include <QPointer>

namespace ovk::admin {

PeopleImport::PeopleImport(Send send, Exists exists, QObject* parent)
    : QObject(parent), _send(std::move(send)), _exists(std::move(exists)) {}

PeopleImport::Rows::Rows(const std::vector<bool>& ready) : states(ready.size()) {
  int skipped = 0;
  for (std::size_t i = 0; i < ready.size(); ++i) {
    states[i] = ready[i] ? State::Ready : State::Skipped;
    skipped += !ready[i];
  }
  // For ready = {true, false, true} this stores 1 skipped and 2 ready; the other counts stay 0.
  counts[static_cast<std::size_t>(State::Skipped)] = skipped;
  counts[static_cast<std::size_t>(State::Ready)] = static_cast<int>(ready.size()) - skipped;
}

void PeopleImport::setRows(Rows rows, BodyOf bodyOf) {
  ++_batch;
  _states = std::move(rows.states);
  _counts = rows.counts;
  _bodyOf = std::move(bodyOf);
  _outcomes.clear();
  _running = false;
  _stopAsked = false;
  _cancelled = false;
  _done = 0;
  _total = 0;
  _stoppedAt.reset();
  _failure.reset();
  Q_EMIT changed();
}

void PeopleImport::setBodies(std::vector<QString> bodies) {
  std::vector<bool> ready;
  ready.reserve(bodies.size());
  for (const QString& b : bodies) ready.push_back(!b.isEmpty());
  setRows(Rows(ready), [bodies = std::move(bodies)](std::size_t row) { return bodies[row]; });
}

QString PeopleImport::reason(std::size_t row) const {
  const auto it = _outcomes.find(row);
  return it == _outcomes.end() ? QString() : it->second.reason;
}

LaravelErrors PeopleImport::errors(std::size_t row) const {
  const auto it = _outcomes.find(row);
  return it == _outcomes.end() ? LaravelErrors() : it->second.errors;
}

// Must name the same states as isSendable(), or total() would disagree with the rows run() sends.
int PeopleImport::sendable() const {
  return count(State::Ready) + count(State::NotSent) + count(State::Failed) + count(State::Unknown);
}

void PeopleImport::setState(std::size_t row, State state) {
  --_counts[static_cast<std::size_t>(_states[row])];
  ++_counts[static_cast<std::size_t>(state)];
  _states[row] = state;
  // A retry that succeeds drops the reason left by the earlier failure.
  if (state == State::Created) _outcomes.erase(row);
}

void PeopleImport::fail(std::size_t row, State state, const ErrorModel& error) {
  setState(row, state);
  Outcome outcome;
  // Field messages are read for a refusal alone; the first one found becomes the reason, else the
  // error's message, else its title.
  const nlohmann::ordered_json* body422 = state == State::Refused ? error.errorsJson() : nullptr;
  if (body422) outcome.errors = LaravelErrors::fromBody(*body422);
  for (const QString& key : outcome.errors.keys()) {
    if (const auto message = outcome.errors.get(key)) {
      outcome.reason = *message;
      break;
    }
  }
  if (outcome.reason.isEmpty()) outcome.reason = error.message.value_or(error.title.value_or(QString()));
  _outcomes[row] = std::move(outcome);
  holdBackFrom(row + 1);
  _stoppedAt = row;
  _failure = error;
  _running = false;
  Q_EMIT rowChanged(row);
  Q_EMIT changed();
}

void PeopleImport::holdBackFrom(std::size_t row) {
  for (std::size_t k = row; k < _states.size(); ++k) {
    // Rows already Failed or Unknown keep their state, since run() needs Unknown to ask before
    // sending.
    if (_states[k] == State::Ready) setState(k, State::NotSent);
  }
}

void PeopleImport::stop() {
  if (!_running || _stopAsked) return;
  _stopAsked = true;
  Q_EMIT changed();
}

QCoro::Task<bool> PeopleImport::run() {
  if (_running) co_return false;
  const quint64 batch = _batch;
  _running = true;
  _stopAsked = false;
  _cancelled = false;
  _done = 0;
  _total = sendable();
  _stoppedAt.reset();
  _failure.reset();
  Q_EMIT changed();
  QPointer<PeopleImport> self = this;
  // Copies, because the object may be destroyed while a request is awaited.
  const Send send = _send;
  const Exists exists = _exists;
  const BodyOf bodyOf = _bodyOf;
  // A new batch or a closed page drops the answer.
  const auto gone = [&] { return !self || self->_batch != batch; };
  for (std::size_t i = 0; !gone() && i < self->_states.size(); ++i) {
    const State before = self->_states[i];
    if (!isSendable(before)) continue;
    // Tested only when another sendable row is reached: if a stop is asked for during the last one
    // and that row is created, the run finishes as complete, with cancelled() false.
    if (self->_stopAsked) {
      self->holdBackFrom(i);
      self->_running = false;
      self->_cancelled = true;
      Q_EMIT self->changed();
      co_return false;
    }
    const CreateOutcome outcome = co_await createPerson(send, exists, bodyOf(i), before == State::Unknown);
    if (gone()) co_return false;
    using Kind = CreateOutcome::Kind;
    if (outcome.kind != Kind::Created) {
      const State state = outcome.kind == Kind::Refused   ? State::Refused
                          : outcome.kind == Kind::Unknown ? State::Unknown
                                                          : State::Failed;
      self->fail(i, state, outcome.error);
      co_return false;
    }
    self->setState(i, State::Created);
    ++self->_done;
    Q_EMIT self->rowChanged(i);
    Q_EMIT self->changed();
  }
  // The loop also ends when the batch is replaced, and then the running flag belongs to the new
  // batch.
  if (gone()) co_return false;
  self->_running = false;
  Q_EMIT self->changed();
  co_return true;
}

}  // namespace ovk::admin
