#include "model/learner_history_demo.h"

#include "demo_model.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace ovk::dev {

namespace {

std::string minutesAgo(long long minutes) { return isoFromNow(-60 * minutes); }

constexpr long long kHour = 60;
constexpr long long kDay = 24 * kHour;

struct SeededHistoryEntry {
  const char* profileId;
  int lessonId;
  double position, duration;  // seconds of the lesson's audio
  bool completed;
  long long startedAgo, lastAgo;  // minutes; startedAgo 0: no start date
  bool timed = true;              // false: no time spent is known
};

struct SeededBookmark {
  const char* profileId;
  int lessonId;
  long long savedAgo;
};

}  // namespace

void addLearnerHistoryDemo(DemoModel& model) {
  // Oldest first, all before the reports the model already holds, so the
  // last of those stays the profile's last activity.
  static const SeededHistoryEntry history[] = {
      {"p-1", 2120, 6, 6, true, 24 * kDay, 24 * kDay - 25},
      {"p-1", 2121, 6, 6, true, 22 * kDay, 22 * kDay - 40},
      {"p-1", 2140, 3, 6, false, 19 * kDay, 18 * kDay},
      {"p-1", 2150, 0.4, 1, false, 0, 16 * kDay - 10, false},
      {"p-1", 2130, 6, 6, true, 12 * kDay, 12 * kDay - 15},
      {"p-1", 2180, 4.5, 6, false, 8 * kDay, 7 * kDay},
      {"p-1", 2110, 2, 6, false, 6 * kDay, 6 * kDay - 4},  // reviewed again after it was completed
      {"p-3", 2220, 6, 6, true, 9 * kDay, 9 * kDay - 6},
      {"p-3", 2221, 3, 6, false, 6 * kDay, 5 * kDay},
      {"p-3", 1, 1, 2, false, 2 * kDay, kDay},
      {"p-4", 2230, 6, 6, true, 40 * kDay, 40 * kDay - 4},
      {"p-4", 2240, 2, 6, false, 35 * kDay, 34 * kDay},
      {"p-2", 2250, 1.5, 6, false, 3 * kHour, 2 * kHour},
  };
  const std::size_t held = model.learning.progress.size();
  std::vector<DemoLessonProgress> rows;
  for (const SeededHistoryEntry& r : history) {
    DemoLessonProgress p;
    p.id = "h-" + std::to_string(model.learning.nextId++);
    p.profileId = r.profileId;
    p.lessonId = r.lessonId;
    p.mediaId = "m-" + std::to_string(r.lessonId);
    p.position = r.position;
    p.positionUnit = r.timed ? "seconds" : "percent";
    p.duration = r.duration;
    p.completed = r.completed;
    p.startedAt = r.startedAgo ? minutesAgo(r.startedAgo) : std::string();
    p.lastActivityAt = minutesAgo(r.lastAgo);
    p.completedAt = r.completed ? p.lastActivityAt : std::string();
    p.touched = static_cast<long long>(rows.size()) + 1;
    rows.push_back(std::move(p));
  }
  // The reports held before come after these, in their order, dated in the
  // last days so the newest-first list reads in date order.
  std::vector<DemoLessonProgress*> earlier;
  for (DemoLessonProgress& p : model.learning.progress) earlier.push_back(&p);
  std::sort(earlier.begin(), earlier.end(), [](auto* a, auto* b) { return a->touched < b->touched; });
  long long ago = static_cast<long long>(held) * kDay;
  for (DemoLessonProgress* p : earlier) {
    p->touched += static_cast<long long>(rows.size());
    p->startedAt = minutesAgo(ago);
    p->lastActivityAt = minutesAgo(ago - 20);
    if (p->completed) p->completedAt = p->lastActivityAt;
    ago -= kDay - 3 * kHour;
  }
  model.learning.reports += static_cast<long long>(rows.size());
  for (auto& p : rows) model.learning.progress.push_back(std::move(p));

  // Oldest first: the list shows the newest first.
  static const SeededBookmark bookmarks[] = {
      {"p-1", 2212, 9 * kDay}, {"p-1", 2131, 6 * kDay},  {"p-1", 2141, 2 * kDay},  {"p-1", 2181, 3 * kHour},
      {"p-3", 2142, kDay},     {"p-3", 2222, 5 * kHour}, {"p-4", 2231, 30 * kDay}, {"p-2", 2250, kHour},
  };
  for (const SeededBookmark& b : bookmarks) {
    model.learning.bookmarks.push_back(
        {"b-" + std::to_string(model.learning.nextId++), b.profileId, b.lessonId, minutesAgo(b.savedAgo)});
  }
}

}  // namespace ovk::dev
