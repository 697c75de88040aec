#pragma once

#include "models/lookups/program_option.h"
#include "models/subscription_api_records.h"
#include "services/lookups_service.h"
#include "services/subscription_api.h"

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
// (or the level that fixes it), group size and plan. Each pick clears every
// choice and list below it, and an answer is applied only while the choice
// it was asked for is still current, so one programme's prices never show
// under another. A failed load leaves its list empty and reports `failed`.
class SchoolPlanChoice final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(SchoolPlanChoice)

 public:
  // One group-size choice: its key ("min-max") and its text.
  struct Bucket {
    QString key;
    QString label;
  };

  explicit SchoolPlanChoice(QObject* parent = nullptr);

  static bool usesLevelPicker(const std::optional<Certification>& certification);
  bool usesLevelPicker() const { return usesLevelPicker(_certification); }

  void loadTracks();
  void selectTrack(const EducationTrack& track);
  void selectCertification(const Certification& certification);
  void selectLevel(const ProgramLevel& level);
  void selectProgram(const ProgramOption& program);
  void selectBucket(const QString& key);
  void selectPlanId(const QString& scheduleId);

  std::vector<Bucket> bucketEntries() const;
  std::vector<GroupPriceOption> plansForBucket() const;
  // The chosen option (from the plans of the chosen group size) and scope,
  // or nothing while the choice is incomplete.
  std::optional<std::pair<GroupPriceOption, PickedScope>> onNext() const;

  const std::vector<EducationTrack>& tracks() const { return _tracks; }
  const std::vector<Certification>& certifications() const { return _certifications; }
  const std::vector<ProgramOption>& programs() const { return _programs; }
  const std::vector<ProgramLevel>& levels() const { return _levels; }
  const std::vector<GroupPriceOption>& options() const { return _options; }
  const std::optional<EducationTrack>& track() const { return _track; }
  const std::optional<Certification>& certification() const { return _certification; }
  const std::optional<ProgramLevel>& level() const { return _level; }
  const std::optional<ProgramOption>& program() const { return _program; }
  const std::optional<QString>& bucketKey() const { return _bucketKey; }
  const std::optional<QString>& planId() const { return _planId; }

  bool loadingTracks() const { return _loadingTracks; }
  bool loadingCertifications() const { return _loadingCertifications; }
  bool loadingPrograms() const { return _loadingPrograms; }
  bool loadingLevels() const { return _loadingLevels; }
  bool loadingPrices() const { return _loadingPrices; }
  bool canProceed() const { return _program && _bucketKey && _planId; }

 Q_SIGNALS:
  void changed();
  // A load failed; the screen shows the model's snack bar.
  void failed(const ErrorModel& error);

 private:
  enum Step { Tracks, Certifications, Programs, Prices, kSteps };
  quint64 begin(Step step) { return ++_loads[step]; }
  bool current(Step step, quint64 load) const { return _loads[step] == load; }
  void dropFrom(Step step);
  template <typename T>
  void fetchInto(Step step, quint64 load, QCoro::Task<ResultError<std::vector<T>>> task,
                 std::vector<T> SchoolPlanChoice::*list, bool SchoolPlanChoice::*loading);
  void loadPrices(const ProgramOption& program);

  std::shared_ptr<LookupsService> _lookups;
  std::shared_ptr<SubscriptionApi> _api;
  quint64 _loads[kSteps] = {};

  std::vector<EducationTrack> _tracks;
  std::vector<Certification> _certifications;
  std::vector<ProgramOption> _programs;
  std::vector<ProgramLevel> _levels;
  std::vector<GroupPriceOption> _options;
  std::optional<EducationTrack> _track;
  std::optional<Certification> _certification;
  std::optional<ProgramLevel> _level;
  std::optional<ProgramOption> _program;
  std::optional<QString> _bucketKey;
  std::optional<QString> _planId;
  bool _loadingTracks = false;
  bool _loadingCertifications = false;
  bool _loadingPrograms = false;
  bool _loadingLevels = false;
  bool _loadingPrices = false;
};

}  // namespace ovk::admin
