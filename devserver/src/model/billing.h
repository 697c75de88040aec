#pragma once

// Demo data of subscriptions, payments and the school's people.

#include <optional>
#include <string>
#include <vector>

namespace ovk::dev {

struct DemoSubscription {
  std::string id;  // "sub-<n>"
  std::string slug;
  int userId = 0;
  std::optional<std::string> profileQualificationId;
  std::string paymentMethod;  // "mpesa" or "pesapal"
  std::string paymentScheduleId;
  std::string phoneNumber;
  std::string plan;
  double amount = 0;
  std::string state = "pending";  // "pending", "succeeded" or "failed"
  int polls = 0;                  // status reads and reconciliations so far
  std::string createdAt;
  std::string endDate;
  std::string scopeJson = "{}";  // the last programme scope set
};

// How a demo payment ends: mobile money after this many status polls (the
// outcome "failed" for a phone number ending in "0000"); card payments once
// their checkout page was opened.
struct DemoPaymentRules {
  int pollsUntilDecided = 2;
  int schoolPollsUntilDecided = 2;  // group subscriptions, checked every ten seconds
  std::string failingPhoneSuffix = "0000";
};

struct DemoPaymentSchedule {
  std::string id;
  std::string name;  // "monthly", ...
  std::string unit;
  int count = 1;
  double price = 0;
  std::optional<int> groupMin, groupMax;  // group schedules only; 0 and 0: any size
  std::optional<std::string> groupLabel{};
};

// The status a subscription is listed with: a paid one is "active" until its
// end date and "expired" after it; any other keeps its payment state.
std::string listedStatus(const DemoSubscription& s);
// Whether a subscription was paid and its end date is still ahead.
bool isRunning(const DemoSubscription& s);
// A URL-safe slug of a subscription id and its plan: lower case, every run
// of other characters one "-" ("sub-7", "school monthly": "sub-7-school-monthly").
std::string subscriptionSlug(const std::string& id, const std::string& plan);

struct DemoSchoolStudent {
  int id = 0;
  int schoolId = 0;
  std::string firstName, lastName, admissionNumber, password;
  bool status = true;
};

struct DemoTeacher {
  int id = 0;
  int schoolId = 0;
  std::string firstName, lastName, phone, email, password;
  bool status = true;
};

struct DemoTransaction {
  int id = 0;
  int schoolId = 0;
  std::string code, planName, receiptNo, phoneNo, paymentMethod, createdAt;
  double amount = 0;
  bool success = true;
  std::string subscriptionId;  // empty: no subscription; empty planName: no "plan_name"
};

}  // namespace ovk::dev
