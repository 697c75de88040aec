#pragma once

// The learner services against the devserver: a stored token (a demo
// user's real one, or any text for scripted replies) and a compact text of
// a result, so one table row can state what an operation gave.

#include "core/errors/result_error.h"
#include "core/services/app_storage_service.h"
#include "demo_model.h"
#include "support/session_fixture.h"

#include <QDateTime>
#include <QStringList>

#include <functional>
#include <mutex>

namespace ovk::test {

// One service operation, giving the compact text of its result.
using Call = std::function<QCoro::Task<QString>()>;

class LearningServiceTest : public SessionTest {
 protected:
  QString run(const Call& call) { return test::await(call()).value(); }
  void storeToken(const QString& access) {
    Token t;
    t.accessToken = access;
    t.expiryDate = json::fromQDateTime(QDateTime::currentDateTime().addDays(1));
    ASSERT_TRUE(test::await(AppStorageService().storeToken(t)).value_or(false));
  }
  // Signs the demo user in by storing a token the devserver knows.
  std::string signInDemo(int userId = 1) {
    std::string token;
    {
      std::lock_guard lock(server.modelMutex());
      token = server.model().issueToken(userId);
    }
    storeToken(QString::fromStdString(token));
    return token;
  }
};

// "error <code>" for a failure (then ": " and its errors when they are a
// non-empty text), else what `describe` makes of the value.
template <typename T, typename Describe>
QString outcome(const ResultError<T>& result, Describe describe) {
  if (result.succeeded()) return describe(result.value());
  QString out = QStringLiteral("error %1").arg(result.error().code.value_or(0));
  if (const QString* text = result.error().errorsText(); text && !text->isEmpty())
    out += QStringLiteral(": ") + *text;
  return out;
}

// The items of a list, each described, joined by ",".
template <typename T, typename Describe>
QString listOutcome(const ResultError<std::vector<T>>& result, Describe describe) {
  return outcome(result, [&](const std::vector<T>& items) {
    QStringList out;
    for (const T& item : items) out << describe(item);
    return out.join(QLatin1Char(','));
  });
}

inline QString boolOutcome(const ResultError<bool>& result) {
  return outcome(result, [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); });
}

}  // namespace ovk::test
