#pragma once

#include "core/admin/flows/person_create.h"
#include "core/errors/error_model.h"
#include "core/errors/result_error.h"
#include "core/shared/form/laravel_errors.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace ovk::admin {

// One batch of new people (the rows of the table page or of a CSV file), sent
// one request at a time in order. The first failure stops the run, as the
// server's import does; a later run sends only the rows that were not
// created: those not sent yet and those that failed without a refusal. A
// refused row (422) waits for its data to change: the table page hands in
// its rows anew, a file cannot change, so a file's refused row stays refused.
//
// A request that timed out or lost its connection may still have created
// its person (createPerson): the run asks the server whether that person
// exists before it tells the row's outcome; a row not found there stays
// unknown, and the next run asks again before it sends it.
//
// A stop asked for while a run goes on ends it after the row in flight; the
// rows after it wait for the next run.
//
// A row costs a byte here: its body is asked for when it is sent, and only a
// row that failed keeps its reason.
class PeopleImport : public QObject {
  Q_OBJECT

 public:
  enum class State : std::uint8_t { Ready, Skipped, Created, Refused, Failed, NotSent, Unknown };
  static constexpr std::size_t kStates = 7;

  using Send = CreateSend;
  using Exists = CreateExists;
  using BodyOf = std::function<QString(std::size_t row)>;

  // The states of a new batch and their counts: `ready[i]` tells whether
  // row i is sent or skipped. Built apart, so that a file of a million rows
  // is counted off the UI thread.
  struct Rows {
    explicit Rows(const std::vector<bool>& ready);
    std::vector<State> states;
    std::array<int, kStates> counts{};
  };

  PeopleImport(Send send, Exists exists, QObject* parent = nullptr);

  // A new batch.
  void setRows(Rows rows, BodyOf bodyOf);
  // A new batch of bodies, each sent; an empty body is skipped.
  void setBodies(std::vector<QString> bodies);

  std::size_t size() const { return _states.size(); }
  State state(std::size_t row) const { return _states[row]; }
  // Why a row was refused, failed or is unknown; empty otherwise.
  QString reason(std::size_t row) const;
  // A refusal's field messages.
  LaravelErrors errors(std::size_t row) const;

  bool running() const { return _running; }
  // A stop was asked for and the row in flight is still out.
  bool stopping() const { return _running && _stopAsked; }
  // The last run ended at a stop asked for.
  bool cancelled() const { return _cancelled; }
  // The progress of the current or last run: rows sent successfully and rows it meant to send.
  int done() const { return _done; }
  int total() const { return _total; }
  // Everyone this batch has created, over every run.
  int created() const { return count(State::Created); }
  // Rows a new run would send.
  int sendable() const;
  int count(State state) const { return _counts[static_cast<std::size_t>(state)]; }
  // The row that stopped the last run, if any.
  std::optional<std::size_t> stoppedAt() const { return _stoppedAt; }
  const std::optional<ErrorModel>& failure() const { return _failure; }

  // Sends every sendable row in order and stops at the first failure.
  // Finishes with true when every row sent was created.
  QCoro::Task<bool> run();
  // Ends the running run after the row in flight; nothing when none runs.
  void stop();

 Q_SIGNALS:
  // The counts or the running flag changed.
  void changed();
  void rowChanged(std::size_t row);

 private:
  struct Outcome {
    QString reason;
    LaravelErrors errors;
  };
  static bool isSendable(State state) {
    return state == State::Ready || state == State::NotSent || state == State::Failed ||
           state == State::Unknown;
  }
  void setState(std::size_t row, State state);
  void fail(std::size_t row, State state, const ErrorModel& error);
  // What the run meant to send from `row` on waits for the next run.
  void holdBackFrom(std::size_t row);

  Send _send;
  Exists _exists;
  BodyOf _bodyOf;
  std::vector<State> _states;
  std::array<int, kStates> _counts{};
  std::map<std::size_t, Outcome> _outcomes;
  bool _running = false;
  bool _stopAsked = false;
  bool _cancelled = false;
  int _done = 0;
  int _total = 0;
  std::optional<std::size_t> _stoppedAt;
  std::optional<ErrorModel> _failure;
  quint64 _batch = 0;
};

}  // namespace ovk::admin
