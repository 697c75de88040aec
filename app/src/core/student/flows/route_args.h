#pragma once

// The arguments that student routes take as their `extra`. The router
// recognises each by its exact type; anything else (or nothing) shows the
// route's fallback page.

#include "core/models/lookups/lesson.h"
#include "core/models/lookups/program_option.h"
#include "core/models/lookups/subscription_plan_lookup.h"
#include "core/models/lookups/topic.h"
#include "core/models/lookups/unit.h"
#include "core/models/profile_card.h"

#include <QString>

#include <optional>
#include <vector>

namespace ovk::student {

// "topic-lessons": a unit of a level, for one learner profile.
struct TopicLessonsArgs {
  ProfileCard profileCard;
  ProgramLevel level;
  Unit unit;
  std::optional<QString> initialTopicId;  // the topic to select first
};

// "lesson-player": one lesson with its topic and the unit's topics around it.
struct LessonPlayerArgs {
  ProfileCard profileCard;
  ProgramLevel level;
  Unit unit;
  std::vector<catalogue::Topic> unitTopics;
  catalogue::Topic topic;
  std::vector<catalogue::Lesson> lessons;
  catalogue::Lesson lesson;
};

// "checkout": the programme and plan chosen for a profile.
struct CheckoutArgs {
  std::optional<QString> profileId;
  ProgramOption program;
  SubscriptionPlanLookup plan;
};

}  // namespace ovk::student
