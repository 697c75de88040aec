/*
 * Loads what the student home shows for one profile card: the programme's levels, the units of a
 * level on demand and the last activity. Levels and units belong to a _generation that reload()
 * raises, and both announce changes through menuChanged(). The last activity is outside that
 * scheme: start() asks for it and reload() leaves it as it is.
 */
#include "core/student/flows/student_home_flow.h"

#include <QPointer>

namespace ovk::student {

StudentHomeFlow::StudentHomeFlow(ProfileCard card, QObject* parent)
    : QObject(parent), _card(std::move(card)) {}

void StudentHomeFlow::start() {
  loadLevels();
  loadLastActivity();
}

const std::vector<Unit>* StudentHomeFlow::unitsOf(const QString& levelId) const {
  // Null means no answer has arrived for the level yet; an empty list means there are no units or
  // the request failed.
  const auto units = _unitsByLevel.find(levelId);
  return units == _unitsByLevel.end() ? nullptr : &units->second;
}

void StudentHomeFlow::loadLevels() {
  if (!_card.program) return;
  _levelsLoading = true;
  Q_EMIT menuChanged();
  auto levels = _lookups.getProgramLevels(_card.program->id);
  [](QPointer<StudentHomeFlow> self, decltype(levels) pending, quint64 generation) -> QCoro::Task<void> {
    const auto result = co_await std::move(pending);
    if (!self || self->_generation != generation) co_return;
    self->_levelsLoading = false;
    if (result.succeeded()) self->_levels = result.value();
    Q_EMIT self->menuChanged();
  }(this, std::move(levels), _generation);
}

void StudentHomeFlow::loadLastActivity() {
  auto activity = _progress.getLastActivity(_card.profile.id);
  [](QPointer<StudentHomeFlow> self, decltype(activity) pending) -> QCoro::Task<void> {
    const auto result = co_await std::move(pending);
    if (!self || !result.succeeded()) co_return;
    self->_lastActivity = result.value();
    Q_EMIT self->lastActivityChanged();
  }(this, std::move(activity));
}

void StudentHomeFlow::loadUnits(const QString& levelId) {
  if (_unitsByLevel.count(levelId) > 0 || _unitsLoading.count(levelId) > 0) return;
  _unitsLoading.insert(levelId);
  auto units = _lookups.getUnitsByLevel(levelId);
  [](QPointer<StudentHomeFlow> self, decltype(units) pending, QString levelId,
     quint64 generation) -> QCoro::Task<void> {
    const auto result = co_await std::move(pending);
    // A dropped answer must not touch _unitsLoading: reload() has emptied it, and the same level
    // may be in it again for a newer request.
    if (!self || self->_generation != generation) co_return;
    self->_unitsLoading.erase(levelId);
    // A failure is stored as an empty list, so the check at the top of loadUnits() holds back
    // another request until reload().
    self->_unitsByLevel[levelId] = result.succeeded() ? result.value() : std::vector<Unit>{};
    Q_EMIT self->menuChanged();
  }(this, std::move(units), levelId, _generation);
}

void StudentHomeFlow::reload() {
  ++_generation;
  _levels.clear();
  // Reset here because the dropped answer won't do it, and loadLevels() returns early for a card
  // without a programme.
  _levelsLoading = false;
  _unitsByLevel.clear();
  _unitsLoading.clear();
  Q_EMIT menuChanged();
  loadLevels();
}

}  // namespace ovk::student
