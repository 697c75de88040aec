#pragma once

#include "core/models/last_activity.h"
#include "core/models/lookups/program_option.h"
#include "core/models/lookups/unit.h"
#include "core/models/profile_card.h"
#include "core/services/lookups_service.h"
#include "core/services/progress_service.h"

#include <QObject>
#include <QString>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace ovk::student {

// The home page's loads without widgets: the programme's levels, the
// learner's last activity and each level's units, asked once per level until
// a reload. Answers to level and unit loads started before a reload are
// dropped; the last activity is loaded once.
class StudentHomeFlow final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(StudentHomeFlow)

 public:
  explicit StudentHomeFlow(ProfileCard card, QObject* parent = nullptr);

  // The levels, then the last activity, both at once.
  void start();

  const ProfileCard& card() const { return _card; }
  const std::vector<ProgramLevel>& levels() const { return _levels; }
  bool levelsLoading() const { return _levelsLoading; }
  const std::optional<LastActivity>& lastActivity() const { return _lastActivity; }
  // The level's units once answered (empty for a failed load), else null.
  const std::vector<Unit>* unitsOf(const QString& levelId) const;
  bool unitsLoading(const QString& levelId) const { return _unitsLoading.count(levelId) > 0; }

  // Asks the level's units unless they are known or asked already.
  void loadUnits(const QString& levelId);
  // Empties the levels and units and asks the levels again.
  void reload();

 Q_SIGNALS:
  // The levels or units changed.
  void menuChanged();
  void lastActivityChanged();

 private:
  void loadLevels();
  void loadLastActivity();

  ProfileCard _card;
  std::vector<ProgramLevel> _levels;
  bool _levelsLoading = false;
  std::map<QString, std::vector<Unit>> _unitsByLevel;
  std::set<QString> _unitsLoading;
  std::optional<LastActivity> _lastActivity;
  // Bumped by a reload: answers to earlier loads no longer apply.
  quint64 _generation = 0;

  LookupsService _lookups;
  ProgressService _progress;
};

}  // namespace ovk::student
