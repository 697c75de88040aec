#include "model/learner_history_demo.h"

#include <chrono>
#include <ctime>

namespace ovk::dev {

namespace {

// "YYYY-MM-DDTHH:MM:SSZ" this many minutes before now.
std::string minutesAgo(long long minutes) {
  const auto when = std::chrono::system_clock::now() - std::chrono::minutes(minutes);
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

constexpr long long kHour = 60;
constexpr long long kDay = 24 * kHour;

struct HistoryRow {
  const char* profileId;
  int lessonId;
  double position, duration;  // seconds of the lesson's audio
  bool completed;
  long long startedAgo, lastAgo;  // minutes; startedAgo 0: no start date
  bool timed = true;              // false: no time spent is known
};

struct BookmarkRow {
  const char* profileId;
  int lessonId;
  long long savedAgo;
};

}  // namespace

void addLearnerHistoryDemo(DemoModel& model) {
  // The model's own first steps of Amani move before these rows, so the
  // newest-first list reads in date order whenever the demo starts.
  long long before = 30 * kDay;
  for (DemoLessonProgress& p : model.learning.progress) {
    p.startedAt = minutesAgo(before);
    p.lastActivityAt = minutesAgo(before - 5);
    if (p.completed) p.completedAt = p.lastActivityAt;
    before -= kDay;
  }
  // Oldest first: the newest report is touched last and listed first.
  static const HistoryRow history[] = {
      {"p-1", 9010, 60, 60, true, 20 * kDay, 20 * kDay - 25},
      {"p-1", 9011, 60, 60, true, 18 * kDay, 18 * kDay - 40},
      {"p-1", 2, 0.6, 1, false, 0, 16 * kDay - 10, false},
      {"p-1", 9012, 22, 60, false, 14 * kDay, 12 * kDay},
      {"p-1", 9020, 2, 2, true, 10 * kDay, 10 * kDay - 5},
      {"p-1", 9030, 10, 10, true, 8 * kDay, 8 * kDay - 3},
      {"p-1", 9013, 45, 60, false, 6 * kDay, 5 * kDay},
      {"p-1", 1, 1, 2, false, 3 * kDay, 3 * kDay - 2},  // the fraction lesson again, for a review
      {"p-1", 9014, 59, 60, true, 2 * kDay, 2 * kDay - 30},
      {"p-1", 3, 1.5, 2, false, 5 * kHour, 4 * kHour},
      {"p-3", 3, 2, 2, true, 4 * kDay, 4 * kDay - 6},
      {"p-3", 1, 1, 2, false, 2 * kDay, kDay},
      {"p-3", 9010, 30, 60, false, 6 * kHour, 5 * kHour},
      {"p-4", 1, 2, 2, true, 40 * kDay, 40 * kDay - 4},
      {"p-4", 9011, 12, 60, false, 35 * kDay, 34 * kDay},
      {"p-2", 9010, 8, 60, false, 3 * kHour, 2 * kHour},
  };
  for (const HistoryRow& r : history) {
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
    p.touched = ++model.learning.reports;
    model.learning.progress.push_back(std::move(p));
  }

  // Oldest first: the list shows the newest first.
  static const BookmarkRow bookmarks[] = {
      {"p-1", 9030, 9 * kDay}, {"p-1", 9012, 6 * kDay},  {"p-1", 3, 2 * kDay},     {"p-1", 1, 3 * kHour},
      {"p-3", 2, kDay},        {"p-3", 9010, 5 * kHour}, {"p-4", 9011, 30 * kDay}, {"p-2", 9010, kHour},
  };
  for (const BookmarkRow& b : bookmarks) {
    model.learning.bookmarks.push_back(
        {"b-" + std::to_string(model.learning.nextId++), b.profileId, b.lessonId, minutesAgo(b.savedAgo)});
  }
}

}  // namespace ovk::dev
