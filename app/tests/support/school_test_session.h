#pragma once

// Shared by the payment and school service tests: a devserver with the API
// base URL pointed at it, sessions made of plain values, a scripted file
// dialog, and the console lines the code under test writes.

#include "core/constants/api_constants.h"
#include "core/models/user.h"
#include "core/platform/files/desktop_files.h"
#include "core/platform/scope/app_env.h"
#include "core/platform/secure_storage/memory_secret_backend.h"
#include "core/platform/secure_storage/secure_storage_gate.h"
#include "core/services/session_access.h"
#include "demo_model.h"
#include "support/dev_server_fixture.h"
#include "support/test_env.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace ovk::test {

// A file dialog that answers for the user.
class ScriptedFiles : public DesktopFiles {
 public:
  std::optional<QString> answer;  // nothing = the user cancels
  QStringList asked;              // the suggested path or the filter of each dialog
  std::optional<QString> saveFileName(const QString&, const QString& suggestedPath, const QString&) override {
    asked << suggestedPath;
    return answer;
  }
  std::optional<QString> openFileName(const QString&, const QString& filter) override {
    asked << filter;
    return answer;
  }
  bool openWithAssociatedApp(const QString&) override { return false; }
};

// Collects the warnings the code under test writes to the console.
class ConsoleCapture {
 public:
  ConsoleCapture() {
    lines().clear();
    _previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { lines() << message; });
  }
  ~ConsoleCapture() { qInstallMessageHandler(_previous); }
  static QStringList& lines() {
    static QStringList captured;
    return captured;
  }

 private:
  QtMessageHandler _previous = nullptr;
};

class SchoolApiTest : public DevServerTest {
 protected:
  SchoolApiTest() {
    ApiConstants::setBaseUrlForTests(baseUrl());
    AppEnv::install<DesktopFiles>(files);
    // A 401 looks at the stored session; none is stored here.
    AppEnv::install(std::make_shared<SecureStorageGate>(std::make_shared<MemorySecretBackend>()));
  }
  ~SchoolApiTest() override {
    AppEnv::reset<DesktopFiles>();
    AppEnv::reset<SecureStorageGate>();
  }

  // A bearer token the devserver accepts for one of its demo users.
  QString signIn(int userId) {
    std::lock_guard lock(server.modelMutex());
    return QString::fromStdString(server.model().issueToken(userId));
  }

  static User userOfSchool(const json::Json& schoolId) {
    return User::fromJson(json::Json{{"id", 3}, {"first_name", "Joseph"}, {"school", {{"id", schoolId}}}});
  }
  static User userWithoutSchool() { return User::fromJson(json::Json{{"id", 3}, {"first_name", "Joseph"}}); }

  // A session of fixed values; counts the refreshes it is asked for.
  SessionAccess session(std::optional<QString> accessToken, std::optional<User> user = std::nullopt,
                        std::optional<User> refreshed = std::nullopt) {
    SessionAccess s;
    s.token = [accessToken]() -> QCoro::Task<std::optional<Token>> {
      if (!accessToken) co_return std::nullopt;
      Token t;
      t.accessToken = accessToken;
      co_return t;
    };
    s.authUser = [user]() -> QCoro::Task<std::optional<User>> { co_return user; };
    s.refreshAuthUser = [refreshed, count = refreshes]() -> QCoro::Task<std::optional<User>> {
      ++*count;
      co_return refreshed;
    };
    return s;
  }

  std::shared_ptr<ScriptedFiles> files = std::make_shared<ScriptedFiles>();
  std::shared_ptr<int> refreshes = std::make_shared<int>(0);
};

}  // namespace ovk::test
