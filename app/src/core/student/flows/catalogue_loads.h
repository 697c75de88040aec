#pragma once

// What the topic-lessons browser and the lesson player both load of the
// catalogue around a unit.

#include "core/models/lookups/lookups.h"
#include "core/models/profile_card.h"
#include "core/services/lookups_service.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace ovk::student {

// The topic with the unit's fraction as its fractional completion, when it
// carries a progress record and the fractions hold a value for it.
[[nodiscard]] catalogue::Topic withFraction(const catalogue::Topic& topic,
                                            const std::map<QString, double>& fractions);

// Asks the levels of the card's programme and hands a non-empty list to
// `apply` while `owner` lives. Without a programme nothing is asked; a failed
// or empty answer changes nothing.
void loadSiblingLevels(const LookupsService& lookups, const ProfileCard& card, QObject* owner,
                       std::function<void(std::vector<ProgramLevel>)> apply);

}  // namespace ovk::student
