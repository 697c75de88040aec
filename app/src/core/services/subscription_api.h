#pragma once

#include "core/errors/result_error.h"
#include "core/models/subscription_api_records.h"
#include "core/platform/connectivity/connectivity_source.h"
#include "core/services/session_access.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace ovk {

// A receipt is a page or two of PDF; anything larger is no receipt.
inline constexpr qint64 kMaxReceiptBytes = 16LL * 1024 * 1024;

// Talks to the back end about subscriptions and payments, each call sending a
// single request. It fails more loudly than the other services: every failure
// also writes one console line with the HTTP status, the URL and the reply.
// Its error messages keep to the model's words, or the server's own message
// where it sends one: never the status, the URL or the raw reply.
class SubscriptionApi final {
 public:
  Q_DISABLE_COPY_MOVE(SubscriptionApi)
  // The platform's current connection kinds; nothing when they cannot be read.
  using Connections = std::function<std::optional<QList<ConnectionKind>>()>;

  struct Scope {
    std::optional<QString> certificationCode;
    std::optional<QString> educationTrackCode;
    std::optional<QString> programCode;
    std::optional<QString> programLevelCode;
    std::optional<QString> programLevelId;
  };

  explicit SubscriptionApi(SessionAccess session = SessionAccess::standard(), Connections connections = {});

  // paymentMethod: "mpesa" or "pesapal".
  QCoro::Task<ResultError<CreatedSubscription>> create(
      QString paymentMethod, QString paymentScheduleId, std::optional<QString> phoneNumber = {},
      std::optional<QString> profileQualificationId = {}) const;
  // `timeLimit` bounds one check, so a poller never waits on a reply for ever.
  QCoro::Task<ResultError<SubscriptionStatus>> getStatus(
      QString subscriptionId, std::optional<std::chrono::milliseconds> timeLimit = std::nullopt) const;
  QCoro::Task<ResultError<SubscriptionStatus>> reconcile(QString subscriptionId) const;
  QCoro::Task<ResultError<bool>> setScope(QString subscriptionId, Scope scope) const;
  QCoro::Task<ResultError<std::vector<SubscriptionListEntry>>> listSubscriptions(
      std::optional<QString> profileId = {}) const;
  QCoro::Task<ResultError<std::vector<GroupPriceOption>>> getGroupPrices(
      std::optional<QString> certificationCode, std::optional<QString> educationTrackCode,
      QString programCode) const;

  // Asks where to save (AppEnv's DesktopFiles, starting in the Downloads
  // folder) and saves the receipt there. Gives the saved file's path, or a
  // message for the user; never fails otherwise. The file takes the chosen
  // name only for a whole 200 reply holding a PDF of at most
  // kMaxReceiptBytes; an existing file there is kept on any failure. An
  // answer that goes silent for receiptIdleTimeout fails.
  QCoro::Task<QString> downloadReceipt(QString subscriptionId, QString suggestedName) const;
  // The longest silence of a receipt's answer; tests shorten it.
  static inline std::chrono::milliseconds receiptIdleTimeout{30000};

 private:
  SessionAccess _session;
  Connections _connections;
};

}  // namespace ovk
