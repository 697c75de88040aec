#pragma once

#include "errors/error_model.h"
#include "errors/result_error.h"
#include "shared/form/laravel_errors.h"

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
// its person: the run then asks the server whether that person exists before
// it tells the row's outcome or sends it again; when that cannot be told
// either, the row stays unknown and the next run asks first.
//
// A row costs a byte here: its body is asked for when it is sent, and only a
// row that failed keeps its reason.
class PeopleImport : public QObject {
  Q_OBJECT

 public:
  enum class State : std::uint8_t { Ready, Skipped, Created, Refused, Failed, NotSent, Unknown };
  static constexpr std::size_t kStates = 7;

  using Send = std::function<QCoro::Task<ResultError<bool>>(QString body)>;
  // Whether the person of a creation body exists on the server now.
  using Exists = std::function<QCoro::Task<ResultError<bool>>(QString body)>;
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

  Send _send;
  Exists _exists;
  BodyOf _bodyOf;
  std::vector<State> _states;
  std::array<int, kStates> _counts{};
  std::map<std::size_t, Outcome> _outcomes;
  bool _running = false;
  int _done = 0;
  int _total = 0;
  std::optional<std::size_t> _stoppedAt;
  std::optional<ErrorModel> _failure;
  quint64 _batch = 0;
};

}  // namespace ovk::admin
