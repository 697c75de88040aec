#pragma once

#include "models/lookups/lookups.h"
#include "services/lookups_service.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace ovk::student {

// The programme picker without widgets: the education track, certification,
// programme (or, for a certification organised by class level, the level
// that fixes the programme) and plan, with the programme's units and their
// topics on demand. Each pick clears every choice and list below it; an
// answer is applied only while the choice it was asked for is still the
// current one, so a quick change can never show one programme's plans under
// another. Failed lookups leave their list empty. Topics are fetched once
// per unit for the flow's life, a failed fetch included.
class ProgramPickerFlow final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ProgramPickerFlow)

 public:
  explicit ProgramPickerFlow(QObject* parent = nullptr);

  // The certifications whose programmes are chosen by level.
  static bool usesLevelPicker(const std::optional<Certification>& certification);
  bool usesLevelPicker() const { return usesLevelPicker(_certification); }

  void loadTracks();
  void selectTrack(const EducationTrack& track);
  void selectCertification(const Certification& certification);
  void selectLevel(const ProgramLevel& level);
  void selectProgram(const ProgramOption& program);
  void selectPlan(const SubscriptionPlanLookup& plan);
  void toggleUnit(const Unit& unit);
  void reloadPage();

  const std::vector<EducationTrack>& tracks() const { return _tracks; }
  const std::vector<Certification>& certifications() const { return _certifications; }
  const std::vector<ProgramOption>& programs() const { return _programs; }
  const std::vector<ProgramLevel>& levels() const { return _levels; }
  const std::vector<Unit>& units() const { return _units; }
  const std::vector<SubscriptionPlanLookup>& plans() const { return _plans; }
  const std::optional<EducationTrack>& track() const { return _track; }
  const std::optional<Certification>& certification() const { return _certification; }
  const std::optional<ProgramLevel>& level() const { return _level; }
  const std::optional<ProgramOption>& program() const { return _program; }
  const std::optional<SubscriptionPlanLookup>& plan() const { return _plan; }
  bool isExpanded(const QString& unitId) const { return _expandedUnits.count(unitId) > 0; }
  bool isLoadingTopics(const QString& unitId) const { return _loadingTopicUnits.count(unitId) > 0; }
  // The topics fetched for a unit, or nothing while none were.
  const std::vector<catalogue::Topic>* topicsOf(const QString& unitId) const;

  bool loadingTracks() const { return _loadingTracks; }
  bool loadingCertifications() const { return _loadingCertifications; }
  bool loadingPrograms() const { return _loadingPrograms; }
  bool loadingLevels() const { return _loadingLevels; }
  bool loadingUnits() const { return _loadingUnits; }
  bool loadingPrices() const { return _loadingPrices; }

  // "Next" is offered for a chosen programme and plan.
  bool canProceed() const { return _program.has_value() && _plan.has_value(); }

 Q_SIGNALS:
  void changed();

 private:
  // The kinds of answers, top to bottom; a pick drops the answers below it.
  enum Step { Tracks, Certifications, Programs, Units, Prices, kSteps };
  quint64 begin(Step step);
  bool current(Step step, quint64 load) const { return _loads[step] == load; }
  void dropFrom(Step step);
  // Applies a list answer while `load` is the step's current one.
  template <typename T>
  void fetchInto(Step step, quint64 load, QCoro::Task<ResultError<std::vector<T>>> task,
                 std::vector<T> ProgramPickerFlow::*list, bool ProgramPickerFlow::*loading);
  void loadCertifications(QString trackId);
  void loadProgramsAndLevels(Certification certification);
  void loadUnits(QString programId, bool byLevel);
  void loadPricesForProgram(const ProgramOption& program);

  std::shared_ptr<LookupsService> _lookups;
  quint64 _loads[kSteps] = {};

  std::vector<EducationTrack> _tracks;
  std::vector<Certification> _certifications;
  std::vector<ProgramOption> _programs;
  std::vector<ProgramLevel> _levels;
  std::vector<Unit> _units;
  std::vector<SubscriptionPlanLookup> _plans;
  std::optional<EducationTrack> _track;
  std::optional<Certification> _certification;
  std::optional<ProgramLevel> _level;
  std::optional<ProgramOption> _program;
  std::optional<SubscriptionPlanLookup> _plan;
  std::set<QString> _expandedUnits;
  std::map<QString, std::vector<catalogue::Topic>> _topicsByUnit;
  std::set<QString> _loadingTopicUnits;
  bool _loadingTracks = false;
  bool _loadingCertifications = false;
  bool _loadingPrograms = false;
  bool _loadingLevels = false;
  bool _loadingUnits = false;
  bool _loadingPrices = false;
};

}  // namespace ovk::student
