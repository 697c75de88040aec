#pragma once

// The records of the subscriptions and payments client. Readers throw
// json::ParseError for a reply of the wrong shape.

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace ovk {

// The answer to creating a subscription with its payment.
struct CreatedSubscription {
  QString id;
  QString slug;
  std::optional<QString> redirectUrl;        // card payment: the checkout page
  std::optional<QString> checkoutRequestId;  // mobile money: the push request

  static CreatedSubscription fromJson(const json::Json& body);
};

// The payment state of a subscription.
struct SubscriptionStatus {
  QString state = QStringLiteral("pending");
  bool pollingShouldContinue = false;
  std::optional<QString> transactionStatus;

  bool isSucceeded() const { return state == QLatin1String("succeeded"); }
  bool isFailed() const { return state == QLatin1String("failed"); }

  static SubscriptionStatus fromJson(const json::Json& body);
};

// One subscription of the billing list.
struct SubscriptionListEntry {
  QString id;
  QString slug;
  QString status;
  QString plan;
  double amount = 0;
  QString currency = QStringLiteral("KES");
  std::optional<json::DateTime> createdAt;
  std::optional<json::DateTime> endDate;

  // "Subscription", or the plan capitalised followed by " Subscription".
  QString displayItemName() const;
  // The id without "-", at most its first six characters, in upper case.
  QString transactionCode() const;

  static SubscriptionListEntry fromJson(const json::Json& item);
};

// One school price option by group size and payment schedule.
struct GroupPriceOption {
  QString scheduleId;
  QString unit = QStringLiteral("month");
  qint64 count = 1;
  std::optional<QString> label;
  std::optional<qint64> min;
  std::optional<qint64> max;
  double price = 0;
  QString currency = QStringLiteral("KES");

  // "1 month", "6 months".
  QString durationLabel() const;

  static GroupPriceOption fromJson(const json::Json& item);
};

}  // namespace ovk
