#pragma once

#include "core/errors/error_model.h"

#include <QObject>

namespace ovk {

// Where the service path reports that the server no longer knows the
// session: a request with its token was refused with 401 and a refresh with
// that token was refused too. The session state listens and signs out as
// signing out does. One per process (AppEnv).
class SessionEnd final : public QObject {
  Q_OBJECT

 public:
  static const QString kTitle;
  static const QString kMessage;

  // The refused request's model, marked and worded as an ended session (its
  // code and raw data kept).
  [[nodiscard]] static ErrorModel endedModel(ErrorModel refused);

  void report() { Q_EMIT ended(); }

 Q_SIGNALS:
  void ended();
};

}  // namespace ovk
