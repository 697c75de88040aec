#pragma once

#include "core/models/lookups/program_option.h"
#include "core/models/subscription_api_records.h"
#include "core/services/subscription_api.h"
#include "core/shared/flows/program_steps.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ovk::admin {

// The catalogue scope a school subscription is bought for.
struct PickedScope {
  std::optional<QString> trackCode;
  std::optional<QString> certificationCode;
  std::optional<QString> programCode;
  std::optional<QString> levelCode;
  std::optional<QString> levelId;

  SubscriptionApi::Scope toApiScope() const;
};

// The school plan chooser without widgets: track, certification, programme
// (or the level that fixes it), group size and plan. A new pick at any step
// throws away the choices and loaded lists of the steps after it, and an
// answer counts only while the choice it was asked for still stands, so one
// programme's prices never show under another. A failed load leaves its
// list empty and reports `failed`.
class SchoolPlanChoice final : public ProgramSteps {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(SchoolPlanChoice)

 public:
  // One group-size choice: its key ("min-max") and its text.
  struct Bucket {
    QString key;
    QString label;
  };

  explicit SchoolPlanChoice(QObject* parent = nullptr);

  void selectBucket(const QString& key);
  void selectPlanId(const QString& scheduleId);

  std::vector<Bucket> bucketEntries() const;
  std::vector<GroupPriceOption> plansForBucket() const;
  // The chosen option (from the plans of the chosen group size) and scope,
  // or nothing while the choice is incomplete.
  std::optional<std::pair<GroupPriceOption, PickedScope>> onNext() const;

  const std::vector<GroupPriceOption>& options() const { return _options; }
  const std::optional<QString>& bucketKey() const { return _bucketKey; }
  const std::optional<QString>& planId() const { return _planId; }

  bool loadingPrices() const { return _loadingPrices; }
  bool canProceed() const { return program() && _bucketKey && _planId; }

 Q_SIGNALS:
  // A load failed; the screen shows the model's snack bar.
  void failed(const ErrorModel& error);

 private:
  void dropBelowProgram() override { dropPrices(); }
  void programChosen(const ProgramOption& program) override { loadPrices(program); }
  // No programme: nothing to buy, and an earlier programme's prices are dropped.
  void levelWithoutProgram() override { dropPrices(); }
  void loadFailed(const ErrorModel& error) override { Q_EMIT failed(error); }
  void dropPrices();
  void loadPrices(const ProgramOption& program);

  std::shared_ptr<SubscriptionApi> _api;
  StepLoad _priceLoads;
  std::vector<GroupPriceOption> _options;
  std::optional<QString> _bucketKey;
  std::optional<QString> _planId;
  bool _loadingPrices = false;
};

}  // namespace ovk::admin
