/*
 * Sends one password change at a time through the session and hands the answer to the form's
 * callback, with a busy flag set from the press to the answer.
 */
#include "core/shared/flows/password_change_flow.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <nlohmann/json.hpp>

namespace ovk {

PasswordChangeFlow::PasswordChangeFlow(std::shared_ptr<SignInSession> session, QObject* parent)
    : QObject(parent), _session(std::move(session)) {}

QString PasswordChangeFlow::body(const QString& current, const QString& fresh, const QString& confirmation) {
  // The ordered type keeps the insertion order of the keys; toStdString gives the UTF-8 that
  // dump() needs.
  nlohmann::ordered_json body;
  body["current_password"] = current.toStdString();
  body["new_password"] = fresh.toStdString();
  body["confirm_password"] = confirmation.toStdString();
  return QString::fromStdString(body.dump());
}

void PasswordChangeFlow::setBusy(bool busy) {
  // Signals real changes only.
  if (_busy == busy) return;
  _busy = busy;
  Q_EMIT busyChanged(busy);
}

bool PasswordChangeFlow::submit(const QString& current, const QString& fresh, const QString& confirmation,
                                Done done) {
  if (_busy) return false;
  // Busy from the press on, while the token is read too.
  setBusy(true);
  // The weak pointer lets the flow go during the request, while the shared pointer keeps the
  // session. Busy is cleared before `done` runs, so the callback can submit again.
  [](QPointer<PasswordChangeFlow> flow, std::shared_ptr<SignInSession> session, QString body,
     Done done) -> QCoro::Task<void> {
    const ResultError<bool> result = co_await session->changePassword(std::move(body));
    if (flow) flow->setBusy(false);
    if (done) done(result);
  }(this, _session, body(current, fresh, confirmation), std::move(done));
  return true;
}

}  // namespace ovk
