#pragma once

#include "core/errors/result_error.h"
#include "core/models/lookups/program_option.h"
#include "core/models/profile_card.h"
#include "core/services/session_access.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace ovk {

// The learner profiles of the signed-in account: cards, creation, selection,
// PINs and the chosen qualification. PINs go only into the body of their
// own request; nothing keeps or logs them.
class ProfileService final {
 public:
  ProfileService() = default;
  Q_DISABLE_COPY_MOVE(ProfileService)
  QCoro::Task<ResultError<std::vector<ProfileCard>>> getCards() const;
  // Creating and selecting refuse only a missing token; an empty one is sent.
  QCoro::Task<ResultError<ProfileSummary>> createProfile(QString name) const;
  // The profile's own token; a reply without one fails.
  QCoro::Task<ResultError<QString>> selectProfile(QString profileId) const;
  // "current_pin" goes out only when `currentPin` is given and not empty.
  QCoro::Task<ResultError<bool>> setPin(QString pin, QString profileId,
                                        std::optional<QString> currentPin = std::nullopt) const;
  // 409 (no PIN yet) and 429 (too many attempts) fail with that code; a 401
  // carries the reply body (its "attempts_remaining").
  QCoro::Task<ResultError<bool>> verifyPin(QString pin, QString profileId) const;
  QCoro::Task<ResultError<bool>> removePin(QString currentPin, QString profileId) const;
  // The id of the profile's qualification for that programme.
  QCoro::Task<ResultError<QString>> setQualifications(QString profileId, ProgramOption program) const;

 private:
  SessionAccess _session = SessionAccess::standard();
};

}  // namespace ovk
