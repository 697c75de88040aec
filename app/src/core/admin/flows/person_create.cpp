/*
 * Sends one creation request with up to two look-ups around it: one before when asked for, one
 * after when the send's outcome is unknown.
 */
#include "core/admin/flows/person_create.h"

namespace ovk::admin {

QCoro::Task<CreateOutcome> createPerson(CreateSend send, CreateExists exists, QString body, bool askFirst) {
  using Kind = CreateOutcome::Kind;
  if (askFirst && exists) {
    // An earlier request may have created this person: never twice.
    const ResultError<bool> found = co_await exists(body);
    // Nothing is sent while the look-up fails.
    if (!found) co_return CreateOutcome{Kind::Unknown, found.error()};
    if (found.value()) co_return CreateOutcome{};
  }
  const ResultError<bool> result = co_await send(body);
  if (result) co_return CreateOutcome{};
  const ErrorModel failed = result.error();
  if (!failed.outcomeUnknown())
    co_return CreateOutcome{failed.code == 422 ? Kind::Refused : Kind::Failed, failed};
  if (!exists) co_return CreateOutcome{Kind::Failed, failed};
  const ResultError<bool> found = co_await exists(body);
  if (found && found.value()) co_return CreateOutcome{};
  // The send's own error is kept, even if the look-up failed as well.
  co_return CreateOutcome{Kind::Unknown, failed};
}

}  // namespace ovk::admin
