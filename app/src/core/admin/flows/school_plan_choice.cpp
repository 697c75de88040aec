/*
 * Keeps the last steps of the school plan chooser: the prices of the picked programme, their
 * grouping by size, and the chosen plan. ProgramSteps calls the private overrides as the catalogue
 * picks change, and these load or drop the prices. Size groups are not stored but worked out from
 * the loaded options on each call, with the group key as the link between them. onNext finally
 * joins the chosen option with the scope of the current picks.
 */
#include "core/admin/flows/school_plan_choice.h"

#include <algorithm>

namespace ovk::admin {

namespace {

// "min-max" with an absent bound as 0.
QString keyOf(const GroupPriceOption& option) {
  // Bounds of none and 50 give "0-50"; 10 and none give "10-0". plansForBucket reads absent bounds
  // as 0 too, and the two must agree.
  return QString::number(option.min.value_or(0)) + QLatin1Char('-') + QString::number(option.max.value_or(0));
}

std::optional<QString> nonEmpty(const QString& text) {
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

SubscriptionApi::Scope PickedScope::toApiScope() const {
  // Filled by position, and in another order than PickedScope's own fields. The values share one
  // type, so a swap would compile unnoticed.
  return {certificationCode, trackCode, programCode, levelCode, levelId};
}

SchoolPlanChoice::SchoolPlanChoice(QObject* parent)
    : ProgramSteps(parent), _api(std::make_shared<SubscriptionApi>()) {}

void SchoolPlanChoice::dropPrices() {
  // Dropping the load keeps an answer still under way from filling the list that is cleared here.
  _priceLoads.drop();
  _loadingPrices = false;
  _options.clear();
  _bucketKey.reset();
  _planId.reset();
}

void SchoolPlanChoice::loadPrices(const ProgramOption& program) {
  dropPrices();
  const quint64 load = _priceLoads.begin();
  if (program.code.isEmpty()) {
    // Without its code a programme has no prices to ask for.
    Q_EMIT changed();
    return;
  }
  // A programme listed without its codes belongs to the picked certification and track.
  auto certificationCode = program.certificationCode;
  if (!certificationCode || certificationCode->isEmpty())
    certificationCode = certification() ? nonEmpty(certification()->code) : std::nullopt;
  auto trackCode = program.educationTrackCode;
  if (!trackCode || trackCode->isEmpty()) trackCode = track() ? nonEmpty(track()->code) : std::nullopt;
  _loadingPrices = true;
  // Listeners see the loading state and the emptied list before the request starts.
  Q_EMIT changed();
  fetchInto(_priceLoads, load, _api->getGroupPrices(certificationCode, trackCode, program.code), _options,
            _loadingPrices);
}

void SchoolPlanChoice::selectBucket(const QString& key) {
  _bucketKey = key;
  // A plan belongs to one size group, so a new group, or the same one picked again, clears it.
  _planId.reset();
  Q_EMIT changed();
}

void SchoolPlanChoice::selectPlanId(const QString& scheduleId) {
  _planId = scheduleId;
  Q_EMIT changed();
}

std::vector<SchoolPlanChoice::Bucket> SchoolPlanChoice::bucketEntries() const {
  std::vector<Bucket> out;
  for (const auto& option : _options) {
    const QString key = keyOf(option);
    // The first option with a key sets the label and the place: keys 1-50, 1-50 and 51-100 give
    // two entries in that order.
    if (std::any_of(out.begin(), out.end(), [&](const Bucket& b) { return b.key == key; })) continue;
    out.push_back({key, option.label.value_or(QStringLiteral("Any size")) + QStringLiteral(" members")});
  }
  return out;
}

std::vector<GroupPriceOption> SchoolPlanChoice::plansForBucket() const {
  std::vector<GroupPriceOption> out;
  if (!_bucketKey) return out;
  const QStringList parts = _bucketKey->split(QLatin1Char('-'));
  const qint64 min = parts.value(0).toLongLong();
  const qint64 max = parts.value(1).toLongLong();
  for (const auto& option : _options)
    if (option.min.value_or(0) == min && option.max.value_or(0) == max) out.push_back(option);
  return out;
}

std::optional<std::pair<GroupPriceOption, PickedScope>> SchoolPlanChoice::onNext() const {
  if (!canProceed()) return std::nullopt;
  const auto plans = plansForBucket();
  const auto found = std::find_if(plans.begin(), plans.end(),
                                  [&](const GroupPriceOption& o) { return o.scheduleId == *_planId; });
  // selectPlanId accepts any id, so this is where one outside the chosen group is turned away.
  if (found == plans.end()) return std::nullopt;
  PickedScope scope;
  if (track()) scope.trackCode = track()->code;
  if (certification()) scope.certificationCode = certification()->code;
  if (program()) scope.programCode = program()->code;
  // Without a picked level both level fields stay empty and the rest of the scope still goes out.
  if (level()) {
    scope.levelCode = level()->code;
    scope.levelId = level()->id;
  }
  return std::make_pair(*found, scope);
}

}  // namespace ovk::admin
