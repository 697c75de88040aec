#pragma once

#include "core/json/iso_date.h"
#include "core/models/subscription_api_records.h"
#include "core/services/subscription_api.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace ovk::student {

// The account page's subscription panel without widgets: the subscription
// shown for one learner profile and its receipt download. Only the answer of
// the latest load is applied, so a slow answer for an earlier profile never
// replaces the current one; a failed or empty list keeps what is shown.
class SubscriptionPanelFlow final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(SubscriptionPanelFlow)

 public:
  explicit SubscriptionPanelFlow(QObject* parent = nullptr);

  // Loads the subscriptions of `profileId` when it differs from the last
  // one given (also from none to one and back); none loads nothing.
  void setProfile(std::optional<QString> profileId);
  // Saves the receipt of the shown entry; ignored while one is saved or
  // when nothing with an id is shown. Ends with `receiptDone`.
  void downloadReceipt();

  bool loading() const { return _loading; }
  bool downloading() const { return _downloading; }
  const std::optional<SubscriptionListEntry>& shown() const { return _shown; }

  // The entry a list shows: the first "active" one, else the first.
  static std::optional<SubscriptionListEntry> choose(const std::vector<SubscriptionListEntry>& entries);
  // "OVK-receipt-<slug, else id>.pdf".
  static QString receiptName(const SubscriptionListEntry& entry);
  // True for the absolute path of an existing regular file: the receipt
  // service answers either such a path or a message for the user.
  static bool isSavedFile(const QString& answer);

 Q_SIGNALS:
  void changed();
  // The receipt is done: `saved` when the file was saved (and handed to the
  // desktop to open), else `message` is what to tell the user.
  void receiptDone(bool saved, QString message);

 private:
  void load(QString profileId);
  void finishReceipt(const QString& answer);

  SubscriptionApi _api;
  std::optional<QString> _profileId;
  bool _profileSet = false;
  quint64 _loads = 0;
  bool _loading = false;
  bool _downloading = false;
  std::optional<SubscriptionListEntry> _shown;
};

// Dates and amounts of the account pages in English whatever the system's
// locale: "Jan 5, 2025", "January 5, 2025 at 1:07:00 PM" (local time),
// "KES 1500.00"; an absent date gives "—".
namespace format {
QString shortDate(const std::optional<json::DateTime>& date);
QString longDateTime(const std::optional<json::DateTime>& date);
QString amount(const QString& currency, double amount);
// First character upper-cased, the rest lower-cased.
QString titleCase(const QString& text);
}  // namespace format

}  // namespace ovk::student
