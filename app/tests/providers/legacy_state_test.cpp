/*
 * Checks how the providers for lessons, lesson tracks and full screen keep state per user and when
 * they notify. Choosing a lesson writes a history track and the remembered lesson to the store,
 * and a LessonTrackingProvider shows the new track after its next updateHistory or updateBookmark.
 * The providers stay alive across a change of user, so start-up and the updates have to run again
 * after setUser, or they would go on showing the earlier user's data. One test runs the student
 * app's whole start-up to see these parts work together.
 */
#include "core/models/class_model.h"
#include "core/models/id_tracker.h"
#include "core/models/lesson.h"
#include "core/models/lesson_tracking.h"
#include "core/providers/class_provider.h"
#include "core/providers/full_screen_provider.h"
#include "core/providers/lesson_provider.h"
#include "core/providers/lesson_tracking_provider.h"
#include "core/providers/remembered_choice.h"
#include "core/providers/subject_provider.h"
#include "core/providers/topic_provider.h"
#include "core/student/flows/student_startup.h"
#include "support/legacy_flow_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ovk {
namespace {

using LessonPtr = std::shared_ptr<persisted::Lesson>;

// The id may be left out to get a lesson that can be shown but not recorded.
LessonPtr lesson(std::optional<qint64> id, const char* title = "Lesson") {
  auto l = std::make_shared<persisted::Lesson>();
  l->id = id;
  l->title = QString::fromLatin1(title);
  return l;
}

// The box is taken by value so that it lives in the coroutine's frame. Callers pass temporaries,
// and a reference to one could dangle once the coroutine is suspended. The keys are collected
// before anything is deleted, so the deletion doesn't change a list being walked.
template <typename Box>
QCoro::Task<void> emptied(Box box) {
  const auto keys = box.keys();
  co_await box.deleteAll(keys);
}

// The box is a local and the track a by-value parameter, so both stay alive until the add has
// finished.
QCoro::Task<void> added(std::shared_ptr<LessonTracking> track) {
  auto box = Boxes::lessonTracking();
  co_await box.add(std::move(track));
}

// A null lesson and a lesson without an id give the same nullopt. Where that difference matters,
// the tests compare the pointers.
std::optional<qint64> lessonIdOf(const LessonPtr& l) { return l ? l->id : std::nullopt; }

std::vector<std::optional<qint64>> lessonIds(const LessonTrackingProvider::Tracks& tracks) {
  std::vector<std::optional<qint64>> ids;
  for (const auto& t : tracks) ids.push_back(t->lessonId);
  return ids;
}

class LegacyState : public test::LegacyFlowTest {
 protected:
  std::shared_ptr<IdTracker> remembered(qint64 userId) {
    return remembered_choice::read(remembered_choice::kLesson, userId);
  }
  // A track of `type` for `userId`, changed at `ms` (none: no change date).
  void storeTrack(qint64 userId, qint64 lessonId, const char* type, std::optional<std::int64_t> ms) {
    auto t = std::make_shared<LessonTracking>();
    t->userId = userId;
    t->lessonId = lessonId;
    t->type = QString::fromLatin1(type);
    if (ms) t->updatedAt = json::DateTime::fromMillisecondsSinceEpoch(*ms, true);
    t->isDeleted = false;
    // A fatal assertion ends only this helper and not the calling test, which goes on with the
    // track missing but is marked as failed.
    ASSERT_TRUE(test::await(added(std::move(t))));
  }
};

TEST_F(LegacyState, SetLessonRecordsItAndFindsItsNeighbours) {
  setUser(17);
  const std::vector<LessonPtr> three{lesson(1), lesson(2), lesson(3)};
  // previous and next are the ids expected on either side of the chosen lesson, nullopt for none.
  // recorded says whether a history track and a remembered lesson should exist afterwards.
  struct Row {
    const char* name;
    bool withList;
    LessonPtr chosen;
    std::optional<qint64> previous, next;
    bool recorded;
  };
  // Neighbours are found by the position in the list. For id 2 in 1, 2, 3 they are 1 and 3. A
  // lesson that isn't listed acts as if it stood just before the first: nothing precedes it and id
  // 1 follows. Without a list both sides are empty.
  const Row rows[] = {
      {"first", true, three[0], std::nullopt, 2, true},
      {"last", true, three[2], 2, std::nullopt, true},
      {"middle", true, three[1], 1, 3, true},
      {"missing: the list's first is next", true, lesson(9), std::nullopt, 1, true},
      {"no list", false, three[1], std::nullopt, std::nullopt, true},
      {"no id: shown, nothing recorded", true, lesson(std::nullopt), std::nullopt, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one store. A track or remembered lesson left by the row before could make a
    // later row pass, above all the last one, which expects none.
    ASSERT_TRUE(test::await(emptied(Boxes::lessonTracking())));
    ASSERT_TRUE(test::await(emptied(Boxes::idTracker())));
    LessonProvider provider;
    if (row.withList) provider.setLessons(three);
    // The spy is attached after setLessons, so the count of 1 belongs to setLesson alone.
    QSignalSpy changed(&provider, &Notifier::changed);
    ASSERT_TRUE(test::await(provider.setLesson(row.chosen)));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(provider.lesson(), row.chosen);
    EXPECT_EQ(lessonIdOf(provider.previousLesson()), row.previous);
    EXPECT_EQ(lessonIdOf(provider.nextLesson()), row.next);
    LessonTrackingProvider tracking{LessonTrackingService()};
    // The tracking provider is a separate object and learns of the new track by reading the store,
    // so it has to be updated before its tracks are checked.
    ASSERT_TRUE(test::await(tracking.updateHistory()));
    if (row.recorded) {
      EXPECT_EQ(lessonIds(tracking.tracks()), (std::vector<std::optional<qint64>>{row.chosen->id}));
      ASSERT_TRUE(remembered(17));
      EXPECT_EQ(remembered(17)->id, row.chosen->id);
    } else {
      EXPECT_TRUE(tracking.tracks().empty());
      EXPECT_FALSE(remembered(17));
    }
  }
}

TEST_F(LegacyState, StartUpRestoresTheRememberedLessonOnlyFromTheList) {
  setUser(17);
  const std::vector<LessonPtr> three{lesson(1), lesson(2), lesson(3)};
  {
    LessonProvider first;
    first.setLessons(three);
    // Lesson 2 is now remembered for user 17. The provider ends with this scope, which leaves the
    // store as the one way for the rows below to find it.
    ASSERT_TRUE(test::await(first.setLesson(three[1])));
  }
  struct Row {
    const char* name;
    std::vector<LessonPtr> list;
    std::optional<qint64> restored;
  };
  const Row rows[] = {
      {"listed", three, 2},
      {"not listed", {three[0], three[2]}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LessonProvider provider;
    provider.setLessons(row.list);
    QSignalSpy changed(&provider, &Notifier::changed);
    ASSERT_TRUE(test::await(provider.startUp()));
    // Once a lesson is remembered, start-up notifies whether or not the list still has it.
    // Listeners thus also hear that nothing could be restored.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(lessonIdOf(provider.lesson()), row.restored);
    // Start-up restores the lesson but not its neighbours. In the first row lesson 2 lies between
    // 1 and 3, and both sides are still empty.
    EXPECT_FALSE(provider.nextLesson());
    EXPECT_FALSE(provider.previousLesson());
  }
  // Nothing remembered for another user: nothing to restore, nobody told.
  setUser(18);
  LessonProvider other;
  other.setLessons(three);
  QSignalSpy changed(&other, &Notifier::changed);
  ASSERT_TRUE(test::await(other.startUp()));
  EXPECT_EQ(changed.count(), 0);
  EXPECT_FALSE(other.lesson());
}

TEST_F(LegacyState, TracksAndLessonBelongToTheUserSignedIn) {
  const std::vector<LessonPtr> three{lesson(1), lesson(2), lesson(3)};
  setUser(17);
  LessonProvider lessons;
  lessons.setLessons(three);
  LessonTrackingProvider tracking{LessonTrackingService()};
  ASSERT_TRUE(test::await(lessons.setLesson(three[0])));
  ASSERT_TRUE(test::await(tracking.updateHistory()));
  EXPECT_TRUE(tracking.lessonHistoryExists(1));

  // Sign-out, then another user in the same process: the start-up reads again.
  setUser(std::nullopt);
  setUser(18);
  ASSERT_TRUE(test::await(tracking.updateHistory()));
  ASSERT_TRUE(test::await(tracking.updateBookmark()));
  // The list still holds lesson 1 and the provider still has it as the current lesson. Start-up
  // has to drop it, because user 18 remembers nothing.
  ASSERT_TRUE(test::await(lessons.startUp()));
  EXPECT_TRUE(tracking.tracks().empty());
  EXPECT_FALSE(tracking.lessonHistoryExists(1));
  EXPECT_FALSE(lessons.lesson());

  // The first user back: their rows and lesson return.
  setUser(17);
  // Nothing was written for user 17 since the sign-out, so what returns here comes from the rows
  // stored before it.
  ASSERT_TRUE(test::await(tracking.updateHistory()));
  ASSERT_TRUE(test::await(lessons.startUp()));
  EXPECT_TRUE(tracking.lessonHistoryExists(1));
  EXPECT_EQ(lessonIdOf(lessons.lesson()), 1);
}

TEST_F(LegacyState, TheAppsStartRestoresTheLessonInTheGridsOrder) {
  // One class, one subject, one topic whose lessons are stored out of title order.
  const json::Json tree{
      {"id", 7},
      {"name", "Grade 4"},
      {"subjects",
       json::Json::array({json::Json{
           {"id", 21},
           {"topics",
            json::Json::array({json::Json{
                {"id", 301},
                {"title", "Geometry"},
                {"lessons", json::Json::array({json::Json{{"id", 1}, {"title", "Volume"}},
                                               json::Json{{"id", 2}, {"title", "area"}},
                                               json::Json{{"id", 3}, {"title", "Perimeter"}}})}}})}}})}};
  (void)Boxes::classModels().put(7, ClassModel::fromJson(tree));
  setUser(17);
  remembered_choice::write(remembered_choice::kLesson, 17, 3);
  ClassProvider classes;
  SubjectProvider subjects;
  TopicProvider topics;
  LessonProvider lessons;
  LessonTrackingProvider tracking{LessonTrackingService()};
  lessons.setLessons(std::vector<LessonPtr>{lesson(9)});  // an earlier user's list and lesson
  // This leaves both providers filled for user 17: a list with lesson 9, lesson 9 as current, and
  // one track. The start-up for user 18 must replace all of it.
  ASSERT_TRUE(test::await(lessons.setLesson(lesson(9))));
  ASSERT_TRUE(test::await(tracking.updateHistory()));
  ASSERT_EQ(tracking.tracks().size(), 1u);
  setUser(std::nullopt);  // sign-out, then another user
  setUser(18);
  // Lesson 3 is in the middle of the sorted list, so restoring it can't be mistaken for taking the
  // first or the last entry.
  remembered_choice::write(remembered_choice::kLesson, 18, 3);

  // The lesson and tracking providers are passed as pointers, so the start-up changes these very
  // objects, stale contents included.
  ASSERT_TRUE(test::await(student::runStartUp(
      classes, subjects, topics, [] { return true; }, student::LegacyLessonState{&lessons, &tracking})));
  ASSERT_TRUE(lessons.lessons());
  std::vector<std::optional<qint64>> order;
  for (const auto& l : *lessons.lessons()) order.push_back(l->id);
  // Titles are sorted without regard to case: area, Perimeter, Volume gives 2, 3, 1. A plain
  // character comparison puts capitals first and would give 3, 1, 2. The sort must work on a copy
  // of the topic's list, as the last check shows.
  EXPECT_EQ(order, (std::vector<std::optional<qint64>>{2, 3, 1}));
  EXPECT_EQ(lessonIdOf(lessons.lesson()), 3);
  EXPECT_TRUE(tracking.tracks().empty());
  // The stored topic keeps its order.
  EXPECT_EQ(topics.activeTopic()->lessons->front()->id, 1);
}

TEST_F(LegacyState, HistoryAndBookmarksNewestFirst) {
  setUser(17);
  storeTrack(17, 1, "history", 1000);
  storeTrack(17, 2, "history", std::nullopt);  // no change date: the year 0
  storeTrack(17, 3, "history", 3000);
  storeTrack(17, 4, "bookmark", 500);
  storeTrack(17, 5, "bookmark", 2000);
  storeTrack(18, 6, "history", 9000);  // someone else's
  LessonTrackingProvider tracking{LessonTrackingService()};
  QSignalSpy changed(&tracking, &Notifier::changed);
  ASSERT_TRUE(test::await(tracking.updateHistory()));
  ASSERT_TRUE(test::await(tracking.updateBookmark()));
  EXPECT_EQ(changed.count(), 2);
  using Ids = std::vector<std::optional<qint64>>;
  // The change times are 3000 for lesson 3, 1000 for lesson 1 and none for lesson 2, which
  // therefore comes last. User 18's track is the newest in the store and still has to be absent.
  EXPECT_EQ(lessonIds(tracking.tracks()), (Ids{3, 1, 2}));
  EXPECT_EQ(lessonIds(tracking.bookmarks()), (Ids{5, 4}));
  // The answer keeps the order of the ids asked for, so 2 comes before 1 although the history has
  // them the other way round. Lesson 4 has just a bookmark and lesson 9 no track, so both drop
  // out.
  EXPECT_EQ(tracking.lessonsHistoryExists({4, 2, 9, 1}), (std::vector<qint64>{2, 1}));

  // Opening a lesson again puts it first after the next update.
  LessonProvider lessons;
  ASSERT_TRUE(test::await(lessons.setLesson(lesson(1))));
  ASSERT_TRUE(test::await(tracking.updateHistory()));
  // Lesson 1 appears once: opening it again moves its existing entry to the front and doesn't
  // leave a second one in the history.
  EXPECT_EQ(lessonIds(tracking.tracks()), (Ids{1, 3, 2}));
}

TEST_F(LegacyState, FullScreenNotifiesEvenOnTheSameValue) {
  FullScreenProvider full;
  QSignalSpy changed(&full, &Notifier::changed);
  EXPECT_FALSE(full.isFullScreen());
  // The value is already false here, and the call still counts as one of the three notifications.
  // A listener can't take a notification as proof that the value changed.
  full.setFullScreen(false);
  full.setFullScreen(true);
  full.setFullScreen(true);
  EXPECT_EQ(changed.count(), 3);
  EXPECT_TRUE(full.isFullScreen());
}

}  // namespace
}  // namespace ovk
