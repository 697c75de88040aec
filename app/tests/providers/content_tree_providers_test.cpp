/*
 * Drives the class, subject and topic providers against a local store and a test server, and
 * checks what they remember, notify and compute. Data goes down the tree: the active class
 * supplies the subject list, the active subject supplies the topic list, so start-up has to run in
 * that order. What outlives a provider sits in the boxes under keys that carry the user id, so
 * tests switch users with setUser and reopen the store with restartStore to tell stored state from
 * state held in memory. The last test closes the store and repeats the main calls without it.
 */
#include "core/models/class_model.h"
#include "core/models/id_tracker.h"
#include "core/models/lesson_progress_tracker.h"
#include "core/models/topic_progress_tracker.h"
#include "core/providers/class_provider.h"
#include "core/providers/remembered_choice.h"
#include "core/providers/subject_provider.h"
#include "core/providers/topic_provider.h"
#include "core/services/class_service.h"
#include "core/shared/helpers/file_helper.h"
#include "support/legacy_flow_fixture.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ovk {
namespace {

using json::Json;

// The lessons keep the order of the ids given and share one title, so tests can tell them apart by
// id alone.
Json topicJson(int id, std::vector<int> lessonIds) {
  Json lessons = Json::array();
  for (int lesson : lessonIds) lessons.push_back(Json{{"id", lesson}, {"title", "Lesson"}});
  return Json{{"id", id}, {"title", "Topic"}, {"lessons", lessons}};
}

// Class 7: subjects 21 (topics 301, 302) and 22; class 8: subject 23 (topic 401).
void storeTree() {
  const Json seven{
      {"id", 7},
      {"name", "Grade 4"},
      {"subjects",
       Json::array({Json{{"id", 21}, {"topics", Json::array({topicJson(301, {1, 2}), topicJson(302, {3})})}},
                    Json{{"id", 22}, {"topics", Json::array()}}})}};
  const Json eight{
      {"id", 8},
      {"name", "Grade 5"},
      {"subjects", Json::array({Json{{"id", 23}, {"topics", Json::array({topicJson(401, {4})})}}})}};
  // Class 8 is put before class 7 on purpose: a list that comes back as 7, 8 then follows the keys
  // and not the order of insertion.
  auto box = Boxes::classModels();
  (void)box.put(8, ClassModel::fromJson(eight));
  (void)box.put(7, ClassModel::fromJson(seven));
}

// A null record and a record without an id both give nullopt, so a comparison with nullopt doesn't
// tell the two apart.
std::optional<qint64> idOf(const auto& record) { return record ? record->id : std::nullopt; }

class ContentTreeProvidersTest : public test::LegacyFlowTest {
 protected:
  // The start of the student app: class, then its subjects, then their topics.
  struct Started {
    // The id active at each level after start-up, nullopt where nothing is active. returnedTracker
    // is the id in the record that the topic start-up hands back, which is empty when no topic was
    // remembered, even though a first topic is then active.
    std::optional<qint64> classId, subjectId, topicId, returnedTracker;
  };
  // Makes new providers on each call, so a choice can reach them through the store alone and not
  // through an object left from an earlier step. The result holds plain ids, which stay valid
  // after the providers are gone.
  Started startAll() {
    ClassProvider classes;
    SubjectProvider subjects;
    TopicProvider topics;
    EXPECT_TRUE(test::await(classes.startUp()));
    const auto active = classes.activeClass();
    // With no active class there is no subject list to dereference, so an empty one goes in and
    // the start-up still runs. The topics below are handled the same way.
    EXPECT_TRUE(
        test::await(subjects.startUp(active ? *active->subjects : std::vector<std::shared_ptr<Subject>>{})));
    const auto subject = subjects.activeSubject();
    const auto tracker = test::await(
        topics.startUp(subject ? *subject->topics : std::vector<std::shared_ptr<persisted::Topic>>{}));
    return {idOf(active), idOf(subject), idOf(topics.activeTopic()), tracker ? idOf(*tracker) : std::nullopt};
  }
};

TEST_F(ContentTreeProvidersTest, ActiveChoicesArePerUserAndSurviveARestart) {
  storeTree();
  setUser(17);
  {
    ClassProvider classes;
    ASSERT_EQ(classes.classes()->size(), 2u);
    EXPECT_EQ(classes.classes()->front()->id, 7);  // key order
    SubjectProvider subjects;
    TopicProvider topics;
    const auto eight = classes.classes()->at(1);
    // User 17 picks from class 8, which is not the first in the list. The ids 8, 23 and 401 found
    // later can therefore come from the remembered choices alone, as the default would give 7, 21
    // and 301.
    ASSERT_TRUE(test::await(classes.setClass(eight)));
    ASSERT_TRUE(test::await(subjects.setActiveSubject(eight->subjects->at(0))));
    ASSERT_TRUE(test::await(topics.setTopic(eight->subjects->at(0)->topics->at(0))));
  }
  setUser(18);
  {
    const Started fresh = startAll();  // nothing remembered: the first of each list
    EXPECT_EQ(fresh.classId, 7);
    EXPECT_EQ(fresh.subjectId, 21);
    EXPECT_EQ(fresh.topicId, 301);
    EXPECT_EQ(fresh.returnedTracker, std::nullopt);
    TopicProvider topics;
    ClassProvider classes;
    // User 18 remembers a topic but no class and no subject. The next start falls back to class 7
    // and subject 21, and topic 302 is in that subject's list, so it can be restored.
    ASSERT_TRUE(test::await(topics.setTopic(classes.classes()->at(0)->subjects->at(0)->topics->at(1))));
  }

  // Reopening the store shows that the choices were written to it and are not merely held by the
  // open boxes.
  restartStore();
  EXPECT_EQ(Boxes::idTracker().get("class_17")->name, QStringLiteral("class"));
  setUser(17);
  const Started seventeen = startAll();
  EXPECT_EQ(seventeen.classId, 8);
  EXPECT_EQ(seventeen.subjectId, 23);
  EXPECT_EQ(seventeen.topicId, 401);
  EXPECT_EQ(seventeen.returnedTracker, 401);
  setUser(18);
  EXPECT_EQ(startAll().topicId, 302);
  setUser(std::nullopt);  // no stored user: keys of user 0, nothing remembered
  EXPECT_EQ(startAll().classId, 7);
  // The start just above made class 7 active by default, yet left no record: falling back to the
  // first entry doesn't count as a choice.
  EXPECT_FALSE(Boxes::idTracker().get("class_0"));
}

TEST_F(ContentTreeProvidersTest, StartUpAndSettersEdgeCases) {
  setUser(17);
  {
    ClassProvider empty;  // first start: no classes at all
    QSignalSpy changed(&empty, &Notifier::changed);
    ASSERT_TRUE(test::await(empty.startUp()));
    EXPECT_FALSE(empty.activeClass());
    // Start-up notifies once even though the list is empty and nothing became active, so a
    // listener learns that it has finished.
    EXPECT_EQ(changed.count(), 1);
    TopicProvider topics;
    // The awaited value is an optional around the pointer. An optional without a value is unequal
    // to a null pointer, so this passes only if the task finished and returned null.
    EXPECT_EQ(test::await(topics.startUp({})), std::shared_ptr<IdTracker>());
  }
  storeTree();
  ClassProvider classes;
  SubjectProvider subjects;
  TopicProvider topics;
  const auto& seven = classes.classes()->at(0);
  QSignalSpy subjectChanged(&subjects, &Notifier::changed);
  ASSERT_TRUE(test::await(subjects.startUp(*seven->subjects)));
  EXPECT_EQ(idOf(subjects.activeSubject()), 21);
  EXPECT_EQ(subjectChanged.count(), 0);  // nothing remembered: no notification
  // A null subject leaves the active one in place but still notifies, unlike a null topic, which
  // clears the active topic further down.
  ASSERT_TRUE(test::await(subjects.setActiveSubject(nullptr)));
  EXPECT_EQ(idOf(subjects.activeSubject()), 21);
  EXPECT_EQ(subjectChanged.count(), 1);

  ASSERT_TRUE(test::await(topics.setTopic(seven->subjects->at(0)->topics->at(0))));
  ASSERT_TRUE(test::await(topics.setTopic(nullptr)));  // clears, keeps the remembered topic
  EXPECT_FALSE(topics.activeTopic());
  EXPECT_EQ(Boxes::idTracker().get("topic_17")->id, 301);

  // A remembered class that has left the list gives none, not the first.
  remembered_choice::write(remembered_choice::kClass, 17, 99);
  ASSERT_TRUE(test::await(classes.startUp()));
  EXPECT_FALSE(classes.activeClass());
}

TEST_F(ContentTreeProvidersTest, TopicProgressIsTheMeanOfItsLessons) {
  storeTree();
  setUser(17);
  TopicProvider topics;
  // The tracker key is "topic-", the user id, "-" and the topic id, with 0 standing in when no
  // topic is active. A topic without lessons gives 0.0 here and not a division by zero.
  ASSERT_TRUE(test::await(topics.updateProgress()));  // no active topic: topic 0, nothing opened
  auto none = Boxes::topicProgressTracker().get("topic-17-0");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->total, 0);
  EXPECT_EQ(none->opened, 0);
  EXPECT_EQ(none->percentage, 0.0);

  auto lessonProgress =
      Boxes::store().box<std::shared_ptr<LessonProgressTracker>>(box_names::kLessonProgressTracker);
  auto half = std::make_shared<LessonProgressTracker>();
  // Topic 301 has lessons 1 and 2. User 17 has 50 percent on lesson 2 and no record for lesson 1,
  // which counts as 0: (0 + 50) / 2 = 25, with 1 of 2 opened. If user 18's record for lesson 1
  // leaked in, the mean would be 50 with 2 opened.
  half->percentage = 50.0;
  (void)lessonProgress.put("17-2", half);
  (void)lessonProgress.put("18-1", std::make_shared<LessonProgressTracker>(*half));  // someone else's
  ClassProvider classes;
  ASSERT_TRUE(test::await(topics.setTopic(classes.classes()->at(0)->subjects->at(0)->topics->at(0))));
  QSignalSpy changed(&topics, &Notifier::changed);
  ASSERT_TRUE(test::await(topics.updateProgress()));
  EXPECT_EQ(changed.count(), 1);
  restartStore();
  const auto stored = Boxes::topicProgressTracker().get("topic-17-301");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->total, 2);
  EXPECT_EQ(stored->opened, 1);
  EXPECT_DOUBLE_EQ(*stored->percentage, 25.0);
}

TEST_F(ContentTreeProvidersTest, TreeFromTheServerWithDownloadedFiles) {
  signIn(1);
  setUser(1);
  ClassProvider classes;
  auto fetched = test::await(ClassService().getClassesWithSubjects());
  ASSERT_TRUE(fetched && fetched->succeeded());
  ASSERT_TRUE(test::await(classes.updateClasses(fetched->value())));
  const ClassProvider::LessonList all = classes.getAllLessons();
  // Two lessons are needed: the first gets a local file, the second stays without one for the
  // deletion below.
  ASSERT_GE(all.size(), 2u);
  const auto& downloaded = all[0];
  ASSERT_TRUE(downloaded->media && downloaded->media->slug);

  FileHelper::createFolder(FileHelper::downloadFolder());
  QFile file(FileHelper::localPathNow(downloaded->media->slug));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // One byte is enough for the lesson to count as local. The size reported later comes from the
  // media record and not from this file.
  file.write("x");
  file.close();

  auto local = test::await(classes.getAllLessonsWithFilesLocally());
  ASSERT_TRUE(local);
  ASSERT_EQ(local->size(), 1u);
  // This compares pointers: the result holds the same lesson object as the tree, which is why
  // localSize can be read through downloaded on the next line.
  EXPECT_EQ(local->at(0), downloaded);
  EXPECT_EQ(downloaded->localSize, static_cast<double>(downloaded->media->size.value_or(0)));
  EXPECT_EQ(test::await(classes.hasLessonsWithLocalFiles()), true);

  // A tree replaced by id: a snapshot taken before keeps the old class.
  const auto before = classes.classes();
  ASSERT_TRUE(test::await(classes.setClass(before->at(0))));
  // A separate object with the same id, so the pointer checks below can tell whether the entry was
  // swapped or the old one edited in place. The class was made active first because updateClass
  // has to replace the active one too.
  auto renamed = std::make_shared<ClassModel>(*before->at(0));
  renamed->name = QStringLiteral("Renamed");
  QSignalSpy changed(&classes, &Notifier::changed);
  classes.updateClass(renamed);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_NE(before->at(0)->name, QStringLiteral("Renamed"));
  EXPECT_EQ(classes.classes()->at(0), renamed);
  EXPECT_EQ(classes.activeClass(), renamed);
  EXPECT_EQ(classes.classes()->size(), before->size());

  // An id without a file is passed over; the notification comes once.
  ASSERT_TRUE(test::await(classes.deleteLocalFiles({*all[1]->id, *downloaded->id})));
  EXPECT_FALSE(QFile::exists(file.fileName()));
  // One notification came from updateClass and one from the deletion, although two ids were passed
  // to it.
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(test::await(classes.hasLessonsWithLocalFiles()), false);
}

// A failing store (here a closed one: every box call throws) costs the
// stored classes, the remembered choices and the progress, never the
// caller: each call goes on as with nothing stored.
TEST_F(ContentTreeProvidersTest, AFailingStoreDoesNotEscapeTheProviders) {
  setUser(17);
  closeStore();
  ClassProvider classes;
  EXPECT_TRUE(classes.classes()->empty());
  ASSERT_TRUE(test::await(classes.startUp()));
  EXPECT_FALSE(classes.activeClass());
  // The class is built in memory since the closed store can't supply one. The providers must be
  // able to work with objects handed to them directly.
  const auto seven = ClassModel::fromJson(
      Json{{"id", 7},
           {"subjects", Json::array({Json{{"id", 21}, {"topics", Json::array({topicJson(301, {1})})}}})}});
  ASSERT_TRUE(test::await(classes.setClass(seven)));
  EXPECT_EQ(idOf(classes.activeClass()), 7);
  TopicProvider topics;
  const auto topic = seven->subjects->at(0)->topics->at(0);
  // Without a readable remembered topic the start-up returns null, yet still makes the first topic
  // of the list active.
  EXPECT_EQ(test::await(topics.startUp({topic})), std::shared_ptr<IdTracker>());
  EXPECT_EQ(idOf(topics.activeTopic()), 301);
  ASSERT_TRUE(test::await(topics.setTopic(topic)));
  EXPECT_TRUE(test::await(topics.updateProgress()));
}

}  // namespace
}  // namespace ovk
