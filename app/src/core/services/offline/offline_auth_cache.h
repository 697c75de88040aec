#pragma once

#include "core/models/profile_card.h"
#include "core/models/token.h"
#include "core/models/user.h"
#include "core/platform/scope/app_env.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace ovk {

// Keeps in the secure store what a successful sign-in leaves for offline use
// (the identifier, a salted password check value, the user and the token),
// along with the learner profile cards stored most recently. Cleared at
// sign-out.
class OfflineAuthCache {
 public:
  static constexpr int kIterations = 600000;  // PBKDF2-HMAC-SHA256
  // Test seam: fewer rounds keep sign-in tests quick.
  static inline int iterations = kIterations;

  static const QString kEmail;
  static const QString kPasswordSalt;
  static const QString kPasswordHash;
  static const QString kUser;
  static const QString kToken;
  static const QString kCards;
  static const QString kPinPrefix;

  static std::shared_ptr<OfflineAuthCache> instance() { return AppEnv::shared<OfflineAuthCache>(); }

  // Writes the five entries; stops as soon as a sign-out has happened since
  // it was called.
  QCoro::Task<void> storeLogin(QString identifier, QString password, Token token, User user);
  // The cards, of any number, are read and written out off the UI thread.
  QCoro::Task<std::vector<ProfileCard>> readCards();
  // Writes the cards unless a later call or a sign-out has come since. They
  // are shared, not copied: the caller may go on showing them.
  QCoro::Task<void> storeCards(std::shared_ptr<const std::vector<ProfileCard>> cards);
  // Removes every "offline.auth." entry this cache writes and every
  // "offline.auth.pin." one; the session entries stay.
  QCoro::Task<void> clear();

  // 32 random bytes in standard Base64 (44 characters).
  static QString newSalt();
  // PBKDF2-HMAC-SHA256 of the password over the decoded salt, 32 bytes in
  // standard Base64. Slow by design: run it off the UI thread.
  static QString hashPassword(const QString& password, const QString& salt, int rounds);
};

}  // namespace ovk
