#include "core/services/app_storage_service.h"

#include "core/platform/clock/clock.h"
#include "core/platform/secure_storage/secure_storage_gate.h"

namespace ovk {
namespace {

// The record last read from an entry, with the text it was read from. Every
// request asks for the token, an administrator's for the user as well, while
// the text changes only with a sign-in, a refresh or a sign-out: the same
// text gives the kept record, any other is read anew.
template <typename T>
struct KeptRecord {
  QString text;
  std::optional<T> value;
};

struct KeptRecords {
  KeptRecord<Token> token;
  KeptRecord<User> user;
};

// The stored record, or nothing for absent, empty, non-object or unreadable
// text. `keep` tells whether the record may stand for its text later on.
template <typename T, typename Read, typename Keep>
QCoro::Task<std::optional<T>> readRecord(QString key, KeptRecord<T> KeptRecords::*slot, Read read,
                                         Keep keep) {
  const auto text = co_await SecureStorageGate::instance()->read(key);
  if (!text || text->isEmpty()) co_return std::nullopt;
  KeptRecord<T>& kept = AppEnv::get<KeptRecords>().*slot;
  // A copy: co_return moves from what it is given.
  if (kept.value && kept.text == *text) co_return std::optional<T>(kept.value);
  const auto parsed = json::Json::parse(text->toStdString(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) co_return std::nullopt;
  try {
    T value = read(parsed);
    if (keep(parsed)) kept = {*text, value};
    co_return value;
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

QString textOf(const json::Json& value) { return QString::fromStdString(value.dump()); }

}  // namespace

const QString AppStorageService::kTokenKey = QStringLiteral("access_token");
const QString AppStorageService::kUserKey = QStringLiteral("auth_user");

QCoro::Task<bool> AppStorageService::storeToken(Token token) {
  co_return co_await SecureStorageGate::instance()->write(kTokenKey, textOf(token.toJson()));
}

QCoro::Task<std::optional<Token>> AppStorageService::token() {
  return readRecord(
      kTokenKey, &KeptRecords::token,
      [](const json::Json& obj) { return Token::fromJson(obj, json::fromQDateTime(Clock::current())); },
      // Without an expiry date the token's expiry counts from each reading.
      [](const json::Json& obj) { return json::find(obj, "expiry_date") != nullptr; });
}

QCoro::Task<bool> AppStorageService::deleteToken() {
  co_return co_await SecureStorageGate::instance()->remove(kTokenKey);
}

QCoro::Task<bool> AppStorageService::storeAuthUser(User user) {
  auto gate = SecureStorageGate::instance();
  const QString text = textOf(user.toJson());
  // Both are queued at once, so no other caller's operation (a sign-out's
  // delete) can fall between them.
  auto removed = gate->remove(kUserKey);
  auto written = gate->write(kUserKey, text);
  co_await std::move(removed);
  co_return co_await std::move(written);
}

QCoro::Task<std::optional<User>> AppStorageService::authUser() {
  return readRecord(
      kUserKey, &KeptRecords::user, [](const json::Json& obj) { return User::fromJson(obj); },
      [](const json::Json&) { return true; });
}

QCoro::Task<bool> AppStorageService::deleteAuthUser() {
  co_return co_await SecureStorageGate::instance()->remove(kUserKey);
}

}  // namespace ovk
