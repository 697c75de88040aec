/*
 * Writes a remembered sign-in as JSON without its password, and derives the secure store key from
 * the user id: 42 gives "admin_password.42".
 */
#include "core/models/password.h"

namespace ovk {

json::Json Password::toJson() const {
  json::Json out = json::Json::object();
  out["id"] = json::of(id);
  out["first_name"] = json::of(firstName);
  out["last_name"] = json::of(lastName);
  out["email"] = json::of(email);
  out["username"] = json::of(username);
  out["phone_no"] = json::of(phoneNo);
  return out;
}

QString Password::secureStoreKey(qint64 userId) {
  return QStringLiteral("admin_password.") + QString::number(userId);
}

}  // namespace ovk
