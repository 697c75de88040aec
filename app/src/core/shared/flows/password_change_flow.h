#pragma once

#include "core/errors/result_error.h"
#include "core/session/sign_in_session.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace ovk {

// The change of the signed-in account's password that every password form
// sends (the popup of the app bars and the drawer, both account pages): the
// body the server takes, one change at a time, through the session (which
// reads the token first). The form validates before and shows the answer
// after, its own way.
class PasswordChangeFlow final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(PasswordChangeFlow)

 public:
  using Done = std::function<void(const ResultError<bool>&)>;

  explicit PasswordChangeFlow(std::shared_ptr<SignInSession> session, QObject* parent = nullptr);

  // {"current_password", "new_password", "confirm_password"}, in that order.
  [[nodiscard]] static QString body(const QString& current, const QString& fresh,
                                    const QString& confirmation);

  // From a press until the answer: a second press then sends nothing.
  [[nodiscard]] bool isBusy() const { return _busy; }

  // Sends the change, unless one is on its way (then false). `done` runs
  // with the answer even when this flow went meanwhile: the password has
  // changed all the same, and the caller decides what still applies.
  bool submit(const QString& current, const QString& fresh, const QString& confirmation, Done done);

 Q_SIGNALS:
  void busyChanged(bool busy);

 private:
  void setBusy(bool busy);

  std::shared_ptr<SignInSession> _session;
  bool _busy = false;
};

}  // namespace ovk
