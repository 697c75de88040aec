#pragma once

#include "core/errors/error_model.h"
#include "core/errors/result_error.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <cstdint>
#include <functional>

namespace ovk::admin {

// Sends one creation body.
using CreateSend = std::function<QCoro::Task<ResultError<bool>>(QString body)>;
// Whether the person of a creation body exists on the server now.
using CreateExists = std::function<QCoro::Task<ResultError<bool>>(QString body)>;

// What one person's create came to.
struct CreateOutcome {
  enum class Kind : std::uint8_t { Created, Refused, Failed, Unknown };
  Kind kind = Kind::Created;
  ErrorModel error;  // why, unless created
};

// Creates one person and tells the outcome truly when no answer came. A
// create that timed out or lost its connection may have been applied, maybe
// only after the look-up: the server's list is asked, a person found there
// counts as created, and one not found (or a list that cannot be read) is
// Unknown. A later attempt passes `askFirst` and sends only once the server
// said the person is not there. Without `exists` an unanswered create is Failed.
QCoro::Task<CreateOutcome> createPerson(CreateSend send, CreateExists exists, QString body, bool askFirst);

}  // namespace ovk::admin
