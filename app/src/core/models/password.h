#pragma once

#include "core/json/json.h"

#include <vorn/value.h>

#include <QString>

#include <optional>

namespace ovk {

// One remembered administrator sign-in, listed by the sign-in screen. The
// password itself lives in the secure store under secureStoreKey(id); the
// box never holds it.
struct Password : vorn::Record {
  std::optional<qint64> id;  // the administrator's user id
  std::optional<QString> firstName;
  std::optional<QString> lastName;
  std::optional<QString> email;
  std::optional<QString> username;
  std::optional<QString> phoneNo;
  // Memory only. Set when a record written by earlier versions still carried
  // it; the migration moves it to the secure store.
  std::optional<QString> password;

  json::Json toJson() const;

  // The secure-store key of the remembered password of that user.
  static QString secureStoreKey(qint64 userId);
};

}  // namespace ovk
