/*
 * Leads from an education track through certification and programme, or level, to a price option
 * and the scope to buy it for. Each selection discards what later steps had loaded or picked, then
 * requests the next list. A request carries the number that begin gave it, and its answer is
 * stored only if current still accepts that number, so a slow answer cannot overwrite a newer
 * choice. Prices are grouped into buckets by member range; onNext joins the picked plan with the
 * scope.
 */
#include "admin/payment/school_plan_choice.h"

#include "shared/helpers/continue_with.h"
#include "student/flows/program_picker_flow.h"

#include <QPointer>

#include <algorithm>

namespace ovk::admin {

namespace {

// "min-max" with an absent bound as 0.
QString keyOf(const GroupPriceOption& option) {
  return QString::number(option.min.value_or(0)) + QLatin1Char('-') + QString::number(option.max.value_or(0));
}

std::optional<QString> nonEmpty(const QString& text) {
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

SubscriptionApi::Scope PickedScope::toApiScope() const {
  // Filled by position, so this order must match the order of the fields in
  // SubscriptionApi::Scope.
  return {certificationCode, trackCode, programCode, levelCode, levelId};
}

SchoolPlanChoice::SchoolPlanChoice(QObject* parent)
    : QObject(parent),
      _lookups(std::make_shared<LookupsService>()),
      _api(std::make_shared<SubscriptionApi>()) {}

// Asks the student picker, so both screens follow the same rule.
bool SchoolPlanChoice::usesLevelPicker(const std::optional<Certification>& certification) {
  return student::ProgramPickerFlow::usesLevelPicker(certification);
}

template <typename T>
void SchoolPlanChoice::fetchInto(Step step, quint64 load, QCoro::Task<ResultError<std::vector<T>>> task,
                                 std::vector<T> SchoolPlanChoice::*list, bool SchoolPlanChoice::*loading) {
  continueWith(this, std::move(task),
               [step, load, list, loading](SchoolPlanChoice& self, const auto& result) {
                 // An outdated answer must leave the loading flag alone too, since a newer load
                 // may be using it.
                 if (!self.current(step, load)) return;
                 self.*loading = false;
                 // On failure the list stays as it was; changed goes out before failed, so the
                 // loading flag is already down when the error is shown.
                 if (result.succeeded()) self.*list = result.value();
                 Q_EMIT self.changed();
                 if (!result.succeeded()) Q_EMIT self.failed(result.error());
               });
}

// Clears this step's results and those of the steps after it. With Programs, for example, the
// certification list and its selection stay, while programmes, levels, prices, bucket and plan go.
// Levels have no step of their own and share the one of the programmes. The track list is not
// cleared by any step.
void SchoolPlanChoice::dropFrom(Step step) {
  for (int s = step; s < kSteps; ++s) ++_loads[s];
  if (step <= Tracks) _loadingTracks = false;
  if (step <= Certifications) _loadingCertifications = false;
  if (step <= Programs) _loadingPrograms = _loadingLevels = false;
  _loadingPrices = false;
  if (step <= Certifications) {
    _certifications.clear();
    _certification.reset();
  }
  if (step <= Programs) {
    _programs.clear();
    _levels.clear();
    _program.reset();
    _level.reset();
  }
  _options.clear();
  _bucketKey.reset();
  _planId.reset();
}

void SchoolPlanChoice::loadTracks() {
  const quint64 load = begin(Tracks);
  _loadingTracks = true;
  Q_EMIT changed();
  fetchInto(Tracks, load, _lookups->getEducationTracks(), &SchoolPlanChoice::_tracks,
            &SchoolPlanChoice::_loadingTracks);
}

void SchoolPlanChoice::selectTrack(const EducationTrack& track) {
  // Dropping comes before begin, because it raises the load numbers of this step and the later
  // ones.
  dropFrom(Certifications);
  _track = track;
  const quint64 load = begin(Certifications);
  _loadingCertifications = true;
  Q_EMIT changed();
  fetchInto(Certifications, load, _lookups->getCertifications(track.id), &SchoolPlanChoice::_certifications,
            &SchoolPlanChoice::_loadingCertifications);
}

void SchoolPlanChoice::selectCertification(const Certification& certification) {
  dropFrom(Programs);
  _certification = certification;
  const quint64 load = begin(Programs);
  const bool levelMode = usesLevelPicker(certification);
  _loadingPrograms = !levelMode;
  // In level mode only _loadingLevels is raised, and it covers both requests.
  _loadingLevels = levelMode;
  Q_EMIT changed();
  if (!levelMode) {
    fetchInto(Programs, load, _lookups->getPrograms(certification.id), &SchoolPlanChoice::_programs,
              &SchoolPlanChoice::_loadingPrograms);
    return;
  }
  // Both at once; the levels point into the programmes.
  auto programs = _lookups->getPrograms(certification.id);
  auto levels = _lookups->getProgramLevelsByCertification(certification.code);
  // Both requests are already running, so awaiting them in turn does not add their times together.
  // The lists are stored together after both answers, and changed is emitted once, so levels are
  // not shown before the programmes they refer to. One request may fail while the result of the
  // other is still kept.
  [](QPointer<SchoolPlanChoice> self, quint64 load, decltype(programs) pendingPrograms,
     decltype(levels) pendingLevels) -> QCoro::Task<void> {
    const auto programsResult = co_await std::move(pendingPrograms);
    const auto levelsResult = co_await std::move(pendingLevels);
    if (!self || !self->current(Programs, load)) co_return;
    self->_loadingLevels = false;
    if (programsResult.succeeded()) self->_programs = programsResult.value();
    if (levelsResult.succeeded()) self->_levels = levelsResult.value();
    Q_EMIT self->changed();
    if (!programsResult.succeeded()) Q_EMIT self->failed(programsResult.error());
    if (!levelsResult.succeeded()) Q_EMIT self->failed(levelsResult.error());
  }(this, load, std::move(programs), std::move(levels));
}

void SchoolPlanChoice::selectLevel(const ProgramLevel& level) {
  // A level without a programId matches no programme and takes the branch below.
  const auto found = std::find_if(_programs.begin(), _programs.end(), [&](const ProgramOption& p) {
    return level.programId && p.id == *level.programId;
  });
  _level = level;
  if (found == _programs.end()) {
    // No programme: nothing to buy, and an earlier programme's prices are dropped.
    _program.reset();
    dropFrom(Prices);
    Q_EMIT changed();
    return;
  }
  _program = *found;
  // found stays valid through the drop inside loadPrices, which leaves _programs untouched for
  // Prices.
  loadPrices(*found);
}

void SchoolPlanChoice::selectProgram(const ProgramOption& program) {
  _program = program;
  _level.reset();
  loadPrices(program);
}

void SchoolPlanChoice::loadPrices(const ProgramOption& program) {
  dropFrom(Prices);
  const quint64 load = begin(Prices);
  if (program.code.isEmpty()) {
    // Without its code a programme has no prices to ask for.
    Q_EMIT changed();
    return;
  }
  // A programme listed without its codes belongs to the picked certification and track.
  auto certificationCode = program.certificationCode;
  // An empty code counts as absent: a programme with "" under a certification coded "C1" asks for
  // "C1". If that code is empty as well, no certification is sent. The track code below follows
  // the same rule.
  if (!certificationCode || certificationCode->isEmpty())
    certificationCode = _certification ? nonEmpty(_certification->code) : std::nullopt;
  auto trackCode = program.educationTrackCode;
  if (!trackCode || trackCode->isEmpty()) trackCode = _track ? nonEmpty(_track->code) : std::nullopt;
  _loadingPrices = true;
  Q_EMIT changed();
  fetchInto(Prices, load, _api->getGroupPrices(certificationCode, trackCode, program.code),
            &SchoolPlanChoice::_options, &SchoolPlanChoice::_loadingPrices);
}

void SchoolPlanChoice::selectBucket(const QString& key) {
  _bucketKey = key;
  // A plan belongs to its bucket, so changing the bucket drops the picked plan.
  _planId.reset();
  Q_EMIT changed();
}

void SchoolPlanChoice::selectPlanId(const QString& scheduleId) {
  _planId = scheduleId;
  Q_EMIT changed();
}

// One bucket per distinct range, in the order the options came, with the label of the first option
// in it. Options 1 to 10, 1 to 10 again and 11 without a maximum give the keys "1-10" and "11-0".
std::vector<SchoolPlanChoice::Bucket> SchoolPlanChoice::bucketEntries() const {
  std::vector<Bucket> out;
  for (const auto& option : _options) {
    const QString key = keyOf(option);
    if (std::any_of(out.begin(), out.end(), [&](const Bucket& b) { return b.key == key; })) continue;
    out.push_back({key, option.label.value_or(QStringLiteral("Any size")) + QStringLiteral(" members")});
  }
  return out;
}

std::vector<GroupPriceOption> SchoolPlanChoice::plansForBucket() const {
  std::vector<GroupPriceOption> out;
  if (!_bucketKey) return out;
  // Reads back what keyOf wrote: "11-0" becomes 11 and 0, and the 0 matches a maximum that is
  // absent as well as one of 0. Since the split is on the hyphen, bounds must not be negative.
  const QStringList parts = _bucketKey->split(QLatin1Char('-'));
  const qint64 min = parts.value(0).toLongLong();
  const qint64 max = parts.value(1).toLongLong();
  for (const auto& option : _options)
    if (option.min.value_or(0) == min && option.max.value_or(0) == max) out.push_back(option);
  return out;
}

std::optional<std::pair<GroupPriceOption, PickedScope>> SchoolPlanChoice::onNext() const {
  // canProceed has to guarantee a picked plan, because _planId is dereferenced below.
  if (!canProceed()) return std::nullopt;
  const auto plans = plansForBucket();
  const auto found = std::find_if(plans.begin(), plans.end(),
                                  [&](const GroupPriceOption& o) { return o.scheduleId == *_planId; });
  // The plan is searched only within the picked bucket, so an id from another range yields
  // nothing.
  if (found == plans.end()) return std::nullopt;
  // Steps that were not picked leave their codes at the defaults of PickedScope.
  PickedScope scope;
  if (_track) scope.trackCode = _track->code;
  if (_certification) scope.certificationCode = _certification->code;
  if (_program) scope.programCode = _program->code;
  if (_level) {
    scope.levelCode = _level->code;
    scope.levelId = _level->id;
  }
  return std::make_pair(*found, scope);
}

}  // namespace ovk::admin
