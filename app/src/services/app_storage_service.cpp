/*
 * Keeps the access token and the signed-in user as two JSON texts under separate keys in secure
 * storage. Reads turn absent, unparsable or wrongly shaped data into nothing, so a caller cannot
 * tell a damaged entry from a missing one. Writes and deletions pass on the success flag of the
 * storage gate.
 */
#include "services/app_storage_service.h"

#include "platform/clock/clock.h"
#include "platform/secure_storage/secure_storage_gate.h"

namespace ovk {
namespace {

// The stored JSON object, or nothing for absent, empty or non-object text.
QCoro::Task<std::optional<json::Json>> readObject(QString key) {
  const auto text = co_await SecureStorageGate::instance()->read(key);
  if (!text || text->isEmpty()) co_return std::nullopt;
  // The last argument turns parse exceptions off, so bad text comes back as a discarded value,
  // tested on the next line.
  auto parsed = json::Json::parse(text->toStdString(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) co_return std::nullopt;
  co_return parsed;
}

QString textOf(const json::Json& value) { return QString::fromStdString(value.dump()); }

}  // namespace

const QString AppStorageService::kTokenKey = QStringLiteral("access_token");
const QString AppStorageService::kUserKey = QStringLiteral("auth_user");

QCoro::Task<bool> AppStorageService::storeToken(Token token) {
  co_return co_await SecureStorageGate::instance()->write(kTokenKey, textOf(token.toJson()));
}

QCoro::Task<std::optional<Token>> AppStorageService::token() {
  const auto obj = co_await readObject(kTokenKey);
  if (!obj) co_return std::nullopt;
  // The text can be a valid object and still not describe a token; fromJson then throws, and the
  // entry counts as absent.
  try {
    co_return Token::fromJson(*obj, json::fromQDateTime(Clock::current()));
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

QCoro::Task<bool> AppStorageService::deleteToken() {
  co_return co_await SecureStorageGate::instance()->remove(kTokenKey);
}

QCoro::Task<bool> AppStorageService::storeAuthUser(User user) {
  auto gate = SecureStorageGate::instance();
  // Serialised before anything is queued, so an exception here leaves the stored user untouched.
  const QString text = textOf(user.toJson());
  // Both are queued at once, so no other caller's operation (a sign-out's
  // delete) can fall between them.
  auto removed = gate->remove(kUserKey);
  auto written = gate->write(kUserKey, text);
  // The removal is awaited but its result is dropped; only the write decides the answer.
  co_await std::move(removed);
  co_return co_await std::move(written);
}

QCoro::Task<std::optional<User>> AppStorageService::authUser() {
  const auto obj = co_await readObject(kUserKey);
  if (!obj) co_return std::nullopt;
  try {
    co_return User::fromJson(*obj);
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

QCoro::Task<bool> AppStorageService::deleteAuthUser() {
  co_return co_await SecureStorageGate::instance()->remove(kUserKey);
}

}  // namespace ovk
