#pragma once

#include "shared/form/laravel_errors.h"
#include "shared/helpers/error_model.h"
#include "shared/helpers/result_error.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace ovk::admin {

// One batch of new people (the rows of the table page or of a CSV file), sent
// one request at a time in order. The first failure stops the run, as the
// server's import does; a later run sends only the rows that were not
// created: those not sent yet and those that failed without a refusal. A
// refused row (422) waits for its data to change: the table page hands in
// its rows anew, a file cannot change, so a file's refused row stays refused.
class PeopleImport : public QObject {
  Q_OBJECT

 public:
  enum class State { Ready, Skipped, Created, Refused, Failed, NotSent };

  struct Row {
    int line = 0;  // the file's line, or the table's row number
    QStringList cells;
    QString body;  // the creation body; empty for a skipped row
    State state = State::Ready;
    QString reason;        // why it is skipped, refused or failed
    LaravelErrors errors;  // a refusal's field messages
  };

  using Send = std::function<QCoro::Task<ResultError<bool>>(QString body)>;

  explicit PeopleImport(Send send, QObject* parent = nullptr);

  // A new batch; rows with a body start ready, the others skipped.
  void setRows(std::vector<Row> rows);
  const std::vector<Row>& rows() const { return _rows; }

  bool running() const { return _running; }
  // The progress of the current or last run: rows sent successfully and rows it meant to send.
  int done() const { return _done; }
  int total() const { return _total; }
  // Everyone this batch has created, over every run.
  int created() const;
  // Rows a new run would send.
  int sendable() const;
  int count(State state) const;
  // The row that stopped the last run, if any.
  std::optional<std::size_t> stoppedAt() const { return _stoppedAt; }
  const std::optional<ErrorModel>& failure() const { return _failure; }

  // Sends every sendable row in order and stops at the first failure.
  // Finishes with true when every row sent was created.
  QCoro::Task<bool> run();

 Q_SIGNALS:
  void changed();

 private:
  static bool isSendable(State state) {
    return state == State::Ready || state == State::NotSent || state == State::Failed;
  }

  Send _send;
  std::vector<Row> _rows;
  bool _running = false;
  int _done = 0;
  int _total = 0;
  std::optional<std::size_t> _stoppedAt;
  std::optional<ErrorModel> _failure;
  quint64 _batch = 0;
};

}  // namespace ovk::admin
