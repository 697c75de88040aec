/*
 * Keeps the picker's choices and lists and loads each list from the lookups service as the choice
 * above it is made. Every list request takes a number from its step's counter in _loads, and its
 * answer is applied only while that number is still the latest; raising a counter is therefore how
 * a pending answer is cancelled. Picks clear the state below them, start the next load and report
 * through changed. Topics stand apart: they are kept per unit id and use no counter.
 */
#include "student/flows/program_picker_flow.h"

#include "shared/helpers/continue_with.h"

#include <QPointer>

#include <algorithm>

namespace ovk::student {

ProgramPickerFlow::ProgramPickerFlow(QObject* parent)
    : QObject(parent), _lookups(std::make_shared<LookupsService>()) {}

bool ProgramPickerFlow::usesLevelPicker(const std::optional<Certification>& certification) {
  return certification && certification->code == QLatin1String("SECONDARY_844");
}

// Null means no answer has come yet; an empty list means the unit has no topics or their fetch
// failed. The pointer leads into the map, whose entries are not erased here.
const std::vector<catalogue::Topic>* ProgramPickerFlow::topicsOf(const QString& unitId) const {
  const auto it = _topicsByUnit.find(unitId);
  return it == _topicsByUnit.end() ? nullptr : &it->second;
}

quint64 ProgramPickerFlow::begin(Step step) { return ++_loads[step]; }

template <typename T>
void ProgramPickerFlow::fetchInto(Step step, quint64 load, QCoro::Task<ResultError<std::vector<T>>> task,
                                  std::vector<T> ProgramPickerFlow::*list, bool ProgramPickerFlow::*loading) {
  continueWith(this, std::move(task),
               [step, load, list, loading](ProgramPickerFlow& self, const auto& result) {
                 // An outdated answer must leave the loading flag alone too, because the flag now
                 // belongs to the newer request.
                 if (!self.current(step, load)) return;
                 self.*loading = false;
                 // On failure the list stays as the caller left it, and the screen learns only
                 // that loading has ended.
                 if (result.succeeded()) self.*list = result.value();
                 Q_EMIT self.changed();
               });
}

// Makes the pending answers of this step and the steps below it outdated. Their flags are cleared
// here because an outdated answer returns before touching its flag. dropFrom(Programs), for
// example, ends the loading of programmes, levels, units and prices but leaves tracks and
// certifications alone.
void ProgramPickerFlow::dropFrom(Step step) {
  for (int s = step; s < kSteps; ++s) ++_loads[s];
  if (step <= Tracks) _loadingTracks = false;
  if (step <= Certifications) _loadingCertifications = false;
  if (step <= Programs) _loadingPrograms = _loadingLevels = false;
  if (step <= Units) _loadingUnits = false;
  _loadingPrices = false;
}

void ProgramPickerFlow::loadTracks() {
  const quint64 load = begin(Tracks);
  _loadingTracks = true;
  Q_EMIT changed();
  fetchInto(Tracks, load, _lookups->getEducationTracks(), &ProgramPickerFlow::_tracks,
            &ProgramPickerFlow::_loadingTracks);
}

void ProgramPickerFlow::selectTrack(const EducationTrack& track) {
  _track = track;
  // The plans are cleared here because loadCertifications, which clears the other lists and
  // choices below the track, does not touch them.
  _plans.clear();
  _plan.reset();
  loadCertifications(track.id);
}

void ProgramPickerFlow::loadCertifications(QString trackId) {
  // dropFrom has to come before begin and before the flag is set: it would outdate the new number
  // and clear the flag again. With the counter at 4 it goes to 5 here and to 6 in begin, and only
  // the answer carrying 6 is applied.
  dropFrom(Certifications);
  const quint64 load = begin(Certifications);
  _loadingCertifications = true;
  _certifications.clear();
  _certification.reset();
  _programs.clear();
  _levels.clear();
  _program.reset();
  _level.reset();
  _units.clear();
  Q_EMIT changed();
  fetchInto(Certifications, load, _lookups->getCertifications(std::move(trackId)),
            &ProgramPickerFlow::_certifications, &ProgramPickerFlow::_loadingCertifications);
}

void ProgramPickerFlow::selectCertification(const Certification& certification) {
  _certification = certification;
  _plans.clear();
  _plan.reset();
  loadProgramsAndLevels(certification);
}

void ProgramPickerFlow::loadProgramsAndLevels(Certification certification) {
  dropFrom(Programs);
  const quint64 load = begin(Programs);
  const bool levelMode = usesLevelPicker(certification);
  // Just one of the two flags is raised; in level mode _loadingLevels stands for both requests.
  _loadingPrograms = !levelMode;
  _loadingLevels = levelMode;
  _programs.clear();
  _levels.clear();
  _program.reset();
  _level.reset();
  _units.clear();
  Q_EMIT changed();
  if (!levelMode) {
    fetchInto(Programs, load, _lookups->getPrograms(certification.id), &ProgramPickerFlow::_programs,
              &ProgramPickerFlow::_loadingPrograms);
    return;
  }
  // Both at once; the levels point into the programmes.
  auto programs = _lookups->getPrograms(certification.id);
  // Both requests are created before either is awaited, so they run side by side. Their answers
  // are applied together under one number, since selectLevel searches _programs for the level's
  // programme. If one fails, the other's list is still applied.
  auto levels = _lookups->getProgramLevelsByCertification(certification.code);
  // The coroutine takes its data as parameters, which are copied into its frame; lambda captures
  // would be gone with the temporary lambda after the first suspension. The QPointer shows whether
  // the flow still exists after the waits.
  [](QPointer<ProgramPickerFlow> self, quint64 load, decltype(programs) pendingPrograms,
     decltype(levels) pendingLevels) -> QCoro::Task<void> {
    const auto programsResult = co_await std::move(pendingPrograms);
    const auto levelsResult = co_await std::move(pendingLevels);
    if (!self || !self->current(Programs, load)) co_return;
    self->_loadingLevels = false;
    if (programsResult.succeeded()) self->_programs = programsResult.value();
    if (levelsResult.succeeded()) self->_levels = levelsResult.value();
    Q_EMIT self->changed();
  }(this, load, std::move(programs), std::move(levels));
}

void ProgramPickerFlow::selectProgram(const ProgramOption& program) {
  _program = program;
  _level.reset();
  // No dropFrom is needed here: loadUnits and loadPricesForProgram each take a new number for
  // their own step, which outdates the earlier programme's answers.
  loadUnits(program.id, false);
  loadPricesForProgram(program);
}

void ProgramPickerFlow::selectLevel(const ProgramLevel& level) {
  const auto found = std::find_if(_programs.begin(), _programs.end(), [&](const ProgramOption& p) {
    return level.programId && p.id == *level.programId;
  });
  // The level stays chosen even when no programme matches; canProceed is then false because
  // _program is empty.
  _level = level;
  if (found == _programs.end()) {
    // No programme: nothing to buy. What an earlier programme still loads
    // is dropped; the lists shown stay.
    _program.reset();
    dropFrom(Units);
    Q_EMIT changed();
    return;
  }
  _program = *found;
  loadUnits(level.id, true);
  loadPricesForProgram(*found);
}

// The id is a level's when byLevel is true and a programme's otherwise.
void ProgramPickerFlow::loadUnits(QString id, bool byLevel) {
  const quint64 load = begin(Units);
  _loadingUnits = true;
  _units.clear();
  Q_EMIT changed();
  fetchInto(Units, load,
            byLevel ? _lookups->getUnitsByLevel(std::move(id)) : _lookups->getUnits(std::move(id)),
            &ProgramPickerFlow::_units, &ProgramPickerFlow::_loadingUnits);
}

void ProgramPickerFlow::loadPricesForProgram(const ProgramOption& program) {
  // The number is taken before the codes are checked, so that a programme without codes also
  // outdates the previous programme's price request. The flag is reset for the same reason: the
  // outdated answer will not do it.
  const quint64 load = begin(Prices);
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
      Prices, load,
      _lookups->getPricesForProgram(*program.certificationCode, *program.educationTrackCode, program.code),
      &ProgramPickerFlow::_plans, &ProgramPickerFlow::_loadingPrices);
}

void ProgramPickerFlow::selectPlan(const SubscriptionPlanLookup& plan) {
  _plan = plan;
  Q_EMIT changed();
}

void ProgramPickerFlow::toggleUnit(const Unit& unit) {
  // erase returns 1 for an expanded unit, so this press collapses it. Its topics stay stored for
  // the next time.
  if (_expandedUnits.erase(unit.id) > 0) {
    Q_EMIT changed();
    return;
  }
  _expandedUnits.insert(unit.id);
  // The second test covers a unit collapsed and expanded again while its topics are still on their
  // way: no second request is sent.
  if (_topicsByUnit.count(unit.id) > 0 || _loadingTopicUnits.count(unit.id) > 0) {
    Q_EMIT changed();
    return;
  }
  _loadingTopicUnits.insert(unit.id);
  Q_EMIT changed();
  auto task = _lookups->getTopics(unit.id);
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
  // Without this, an answer still on its way could refill one of the lists cleared below.
  dropFrom(Tracks);
  _tracks.clear();
  _certifications.clear();
  _programs.clear();
  _units.clear();
  _plans.clear();
  _track.reset();
  _certification.reset();
  _program.reset();
  _plan.reset();
  loadTracks();
}

}  // namespace ovk::student
