/*
 * Helpers around catalogue data: one puts a known fraction into a copy of a topic, the other
 * fetches a programme's levels in the background.
 */
#include "core/student/flows/catalogue_loads.h"

#include <QPointer>

namespace ovk::student {

catalogue::Topic withFraction(const catalogue::Topic& topic, const std::map<QString, double>& fractions) {
  const auto fraction = fractions.find(topic.id);
  // Without a fraction or a progress record the topic comes back as an unchanged copy.
  if (fraction == fractions.end() || !topic.progress) return topic;
  return topic.withProgress(topic.progress->withFractional(fraction->second));
}

void loadSiblingLevels(const LookupsService& lookups, const ProfileCard& card, QObject* owner,
                       std::function<void(std::vector<ProgramLevel>)> apply) {
  if (!card.program || card.program->id.isEmpty()) return;
  // The request is made before the coroutine starts, so the lookups and card references are not
  // carried across its suspension.
  auto levels = lookups.getProgramLevels(card.program->id);
  [](QPointer<QObject> self, decltype(levels) pending,
     std::function<void(std::vector<ProgramLevel>)> apply) -> QCoro::Task<void> {
    auto result = co_await std::move(pending);
    // Once the owner is gone, apply must not run, as it may refer to the owner.
    if (!self || !result.succeeded() || result.value().empty()) co_return;
    apply(std::move(result).value());
  }(owner, std::move(levels), std::move(apply));
}

}  // namespace ovk::student
