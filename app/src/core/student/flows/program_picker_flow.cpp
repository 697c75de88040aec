/*
 * Adds units, plans and topics to the programme choice made in ProgramSteps. A chosen programme
 * starts two separate lookups, units and prices, each with its own StepLoad and loading flag, so
 * one can finish while the other still runs. Topics take another path: toggleUnit() fetches them
 * when a unit is first expanded and keeps them by unit id.
 */
#include "core/student/flows/program_picker_flow.h"

#include <QPointer>

namespace ovk::student {

ProgramPickerFlow::ProgramPickerFlow(QObject* parent) : ProgramSteps(parent) {}

const std::vector<catalogue::Topic>* ProgramPickerFlow::topicsOf(const QString& unitId) const {
  const auto it = _topicsByUnit.find(unitId);
  return it == _topicsByUnit.end() ? nullptr : &it->second;
}

void ProgramPickerFlow::levelWithoutProgram() {
  _unitLoads.drop();
  _priceLoads.drop();
  _loadingUnits = _loadingPrices = false;
}

void ProgramPickerFlow::dropBelowProgram() {
  // Topics and expanded units are left alone here: they are keyed by unit id, so a unit that is
  // listed again appears as it was.
  levelWithoutProgram();
  _units.clear();
  _plans.clear();
  _plan.reset();
}

void ProgramPickerFlow::programChosen(const ProgramOption& program) {
  if (level()) {
    loadUnits(level()->id, true);
  } else {
    loadUnits(program.id, false);
  }
  loadPricesForProgram(program);
}

void ProgramPickerFlow::loadUnits(QString id, bool byLevel) {
  const quint64 load = _unitLoads.begin();
  _loadingUnits = true;
  _units.clear();
  Q_EMIT changed();
  fetchInto(_unitLoads, load,
            byLevel ? lookups().getUnitsByLevel(std::move(id)) : lookups().getUnits(std::move(id)), _units,
            _loadingUnits);
}

void ProgramPickerFlow::loadPricesForProgram(const ProgramOption& program) {
  // Begun before the codes are checked, so a programme without them also takes the place of the
  // previous programme's price lookup. The flag is reset for the same reason, as that lookup may
  // have left it set.
  const quint64 load = _priceLoads.begin();
  _loadingPrices = false;
  _plans.clear();
  _plan.reset();
  const bool hasCodes = program.educationTrackCode && program.certificationCode && !program.code.isEmpty();
  if (!hasCodes) {
    // Without its three codes a programme offers no plan.
    Q_EMIT changed();
    return;
  }
  _loadingPrices = true;
  Q_EMIT changed();
  fetchInto(
      _priceLoads, load,
      lookups().getPricesForProgram(*program.certificationCode, *program.educationTrackCode, program.code),
      _plans, _loadingPrices);
}

void ProgramPickerFlow::selectPlan(const SubscriptionPlanLookup& plan) {
  _plan = plan;
  Q_EMIT changed();
}

void ProgramPickerFlow::toggleUnit(const Unit& unit) {
  // erase() doubles as the test: a removed id means the unit was open and is now collapsed. A
  // topic fetch still running goes on and its answer is kept.
  if (_expandedUnits.erase(unit.id) > 0) {
    Q_EMIT changed();
    return;
  }
  _expandedUnits.insert(unit.id);
  if (_topicsByUnit.count(unit.id) > 0 || _loadingTopicUnits.count(unit.id) > 0) {
    Q_EMIT changed();
    return;
  }
  // Marked before the request, so collapsing and expanding the unit again while it runs doesn't
  // send a second one.
  _loadingTopicUnits.insert(unit.id);
  Q_EMIT changed();
  auto task = lookups().getTopics(unit.id);
  [](QPointer<ProgramPickerFlow> self, QString unitId, decltype(task) pending) -> QCoro::Task<void> {
    const auto result = co_await std::move(pending);
    if (!self) co_return;
    self->_loadingTopicUnits.erase(unitId);
    // A failed fetch is kept as no topics, so it is not asked again.
    self->_topicsByUnit[unitId] = result.succeeded() ? result.value() : std::vector<catalogue::Topic>{};
    Q_EMIT self->changed();
  }(this, unit.id, std::move(task));
}

void ProgramPickerFlow::reloadPage() {
  dropFrom(Tracks);
  loadTracks();
}

}  // namespace ovk::student
