/*
 * Walks from track to certification to programme. Each pick first clears what lies below it, then
 * takes a new load number, raises a loading flag, emits changed() and sends the request. An answer
 * carrying an older number is ignored, so quick picks can't mix their lists. The owner's steps are
 * reached only through the hooks.
 */
#include "core/shared/flows/program_steps.h"

#include <QPointer>

#include <algorithm>

namespace ovk {

ProgramSteps::ProgramSteps(QObject* parent) : QObject(parent), _lookups(std::make_shared<LookupsService>()) {}

bool ProgramSteps::usesLevelPicker(const std::optional<Certification>& certification) {
  return certification && certification->code == QLatin1String("SECONDARY_844");
}

// Relies on the order of Step: dropFrom(Certifications) skips the track block, since 1 <= 0 is
// false, and clears certifications and programmes. The programme part runs for every step.
void ProgramSteps::dropFrom(Step step) {
  if (step <= Tracks) {
    // Moving the number on keeps an answer still under way from refilling the list. That answer
    // won't lower the flag either, so the flag is lowered here.
    _trackLoads.drop();
    _loadingTracks = false;
    _tracks.clear();
    _track.reset();
  }
  if (step <= Certifications) {
    _certificationLoads.drop();
    _loadingCertifications = false;
    _certifications.clear();
    _certification.reset();
  }
  _programLoads.drop();
  _loadingPrograms = _loadingLevels = false;
  _programs.clear();
  _levels.clear();
  _program.reset();
  _level.reset();
  dropBelowProgram();
}

void ProgramSteps::loadTracks() {
  const quint64 load = _trackLoads.begin();
  _loadingTracks = true;
  Q_EMIT changed();
  fetchInto(_trackLoads, load, _lookups->getEducationTracks(), _tracks, _loadingTracks);
}

void ProgramSteps::selectTrack(const EducationTrack& track) {
  dropFrom(Certifications);
  _track = track;
  // Must come after dropFrom, which raises the same counter; a number taken before it would
  // already be stale.
  const quint64 load = _certificationLoads.begin();
  _loadingCertifications = true;
  Q_EMIT changed();
  fetchInto(_certificationLoads, load, _lookups->getCertifications(track.id), _certifications,
            _loadingCertifications);
}

void ProgramSteps::selectCertification(const Certification& certification) {
  dropFrom(Programs);
  _certification = certification;
  const quint64 load = _programLoads.begin();
  const bool levelMode = usesLevelPicker(certification);
  _loadingPrograms = !levelMode;
  _loadingLevels = levelMode;
  Q_EMIT changed();
  if (!levelMode) {
    fetchInto(_programLoads, load, _lookups->getPrograms(certification.id), _programs, _loadingPrograms);
    return;
  }
  // Both at once; the levels point into the programmes.
  auto programs = _lookups->getPrograms(certification.id);
  auto levels = _lookups->getProgramLevelsByCertification(certification.code);
  [](QPointer<ProgramSteps> self, quint64 load, decltype(programs) pendingPrograms,
     decltype(levels) pendingLevels) -> QCoro::Task<void> {
    // Both answers are awaited before either is applied, so levels never appear ahead of the
    // programmes they point to. If one fails, the other is still shown.
    const auto programsResult = co_await std::move(pendingPrograms);
    const auto levelsResult = co_await std::move(pendingLevels);
    if (!self || !self->_programLoads.current(load)) co_return;
    self->_loadingLevels = false;
    if (programsResult.succeeded()) self->_programs = programsResult.value();
    if (levelsResult.succeeded()) self->_levels = levelsResult.value();
    Q_EMIT self->changed();
    if (!programsResult.succeeded()) self->loadFailed(programsResult.error());
    if (!levelsResult.succeeded()) self->loadFailed(levelsResult.error());
  }(this, load, std::move(programs), std::move(levels));
}

void ProgramSteps::selectLevel(const ProgramLevel& level) {
  const auto found = std::find_if(_programs.begin(), _programs.end(), [&](const ProgramOption& p) {
    // A level without a programme id matches nothing and takes the branch below.
    return level.programId && p.id == *level.programId;
  });
  _level = level;
  if (found == _programs.end()) {
    _program.reset();
    levelWithoutProgram();
    Q_EMIT changed();
    return;
  }
  _program = *found;
  programChosen(*found);
}

void ProgramSteps::selectProgram(const ProgramOption& program) {
  _program = program;
  // Cleared before the hook runs, because programChosen reads level() to tell a direct pick from
  // one made through a level.
  _level.reset();
  programChosen(program);
}

}  // namespace ovk
