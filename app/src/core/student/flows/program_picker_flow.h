#pragma once

#include "core/models/lookups/lookups.h"
#include "core/shared/flows/program_steps.h"

#include <QObject>
#include <QString>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace ovk::student {

// The programme picker without widgets: the education track, certification,
// programme (or, for a certification organised by class level, the level
// that fixes the programme) and plan, with the programme's units and their
// topics on demand. Picking at one step forgets the later steps' choices and
// the lists loaded for them; an answer is applied only while the choice it
// was asked for is still the current one, so a quick change can never show
// one programme's plans under another. Failed lookups leave their list
// empty. Topics are fetched once per unit for the flow's life, a failed
// fetch included.
class ProgramPickerFlow final : public ProgramSteps {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ProgramPickerFlow)

 public:
  explicit ProgramPickerFlow(QObject* parent = nullptr);

  void selectPlan(const SubscriptionPlanLookup& plan);
  void toggleUnit(const Unit& unit);
  void reloadPage();

  const std::vector<Unit>& units() const { return _units; }
  const std::vector<SubscriptionPlanLookup>& plans() const { return _plans; }
  const std::optional<SubscriptionPlanLookup>& plan() const { return _plan; }
  bool isExpanded(const QString& unitId) const { return _expandedUnits.count(unitId) > 0; }
  bool isLoadingTopics(const QString& unitId) const { return _loadingTopicUnits.count(unitId) > 0; }
  // The topics fetched for a unit, or nothing while none were.
  const std::vector<catalogue::Topic>* topicsOf(const QString& unitId) const;

  bool loadingUnits() const { return _loadingUnits; }
  bool loadingPrices() const { return _loadingPrices; }

  // "Next" is offered for a chosen programme and plan.
  bool canProceed() const { return program().has_value() && _plan.has_value(); }

 private:
  void dropBelowProgram() override;
  void programChosen(const ProgramOption& program) override;
  // What an earlier programme still loads is dropped; the lists shown stay.
  void levelWithoutProgram() override;
  void loadUnits(QString id, bool byLevel);
  void loadPricesForProgram(const ProgramOption& program);

  StepLoad _unitLoads;
  StepLoad _priceLoads;
  std::vector<Unit> _units;
  std::vector<SubscriptionPlanLookup> _plans;
  std::optional<SubscriptionPlanLookup> _plan;
  std::set<QString> _expandedUnits;
  std::map<QString, std::vector<catalogue::Topic>> _topicsByUnit;
  std::set<QString> _loadingTopicUnits;
  bool _loadingUnits = false;
  bool _loadingPrices = false;
};

}  // namespace ovk::student
