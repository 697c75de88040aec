#pragma once

// The lesson player's logic against the devserver: the demo user signed in,
// catalogue records made in the test, scripted catalogue replies and the
// position reports the server received, each as one short text.

#include "core/models/lookups/lookups.h"
#include "core/services/offline_media/media_resolver.h"
#include "core/student/flows/route_args.h"
#include "support/fake_audio_player.h"
#include "support/student_fixture.h"
#include "ui/platform/router/router_view.h"
#include "ui/student/routes/student_router.h"
#include "ui/student/screens/player/lesson_player_screen.h"

#include <QLabel>
#include <QPointer>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <initializer_list>

namespace ovk::test {

// A medium "<lessonId>-<type>" of `type`, its address ending in `extension`
// ("" gives no address).
inline LessonMedia medium(const QString& lessonId, const QString& type, const QString& extension = {}) {
  LessonMedia m;
  m.id = lessonId + u'-' + type.toLower();
  m.mediaType = type;
  if (!extension.isEmpty()) m.signedUrl = QStringLiteral("https://cdn.test/") + m.id + extension;
  return m;
}

inline catalogue::Lesson lessonOf(const QString& id,
                                  std::initializer_list<QString> types = {QStringLiteral("VIDEO")}) {
  catalogue::Lesson l;
  l.id = id;
  l.name = QStringLiteral("Lesson ") + id;
  for (const QString& t : types) l.media.push_back(medium(id, t));
  return l;
}

inline catalogue::Topic topicOf(const QString& id, std::optional<double> fraction = std::nullopt) {
  catalogue::Topic t;
  t.id = id;
  t.name = QStringLiteral("Topic ") + id;
  if (fraction) t.progress = TopicProgress{0, 2, *fraction};
  return t;
}

// The JSON of a lesson list reply for lessons with one video each.
inline std::string lessonsReply(std::initializer_list<const char*> ids) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const char* id : ids)
    list.push_back({{"id", id},
                    {"name", std::string("Lesson ") + id},
                    {"media", {{{"id", std::string(id) + "-video"}, {"media_type", "VIDEO"}}}}});
  return nlohmann::ordered_json{{"lessons", list}}.dump();
}

// The player's logic and its screen against the devserver: the demo user
// signed in, a real offline cache in a temporary folder, position reports
// and bookmark states accepted, and (for the screen) the student router
// whose other pages only say what they were opened with.
class PlayerTest : public StudentTest {
 protected:
  void SetUp() override {
    StudentTest::SetUp();
    signIn();
    cache = std::make_shared<OfflineCache>(support.path());
    AppEnv::install<OfflineCache>(cache);
    AppEnv::install(std::make_shared<MediaResolver>(cache));
    // The position reports are accepted whatever lesson they name.
    server.script("POST", "/api/progress/profiles/:id/lessons/:lesson/position",
                  dev::Reply::json(200, R"({"progress":{}})"));
    server.script("GET", "/api/bookmarks/profiles/:id/lessons/:lesson",
                  dev::Reply::json(200, R"({"bookmarked":false})"));
  }
  void TearDown() override {
    view.reset();
    app.reset();
    StudentTest::TearDown();
  }

  // Pushes the player for `args` in a router shown at 1280x800.
  student::LessonPlayerScreen* openPlayer(const student::LessonPlayerArgs& args) {
    if (!app) startRouter();
    student::StudentContext{auth, &app->router()}.pushNamed(QStringLiteral("lesson-player"), args);
    student::LessonPlayerScreen* screen = nullptr;
    EXPECT_TRUE(spinUntil([&] {
      return (screen = qobject_cast<student::LessonPlayerScreen*>(view->currentPage())) != nullptr;
    }));
    return screen;
  }
  QString shownPage() const {
    return view && view->currentPage() ? view->currentPage()->objectName() : QString();
  }

  // A player opened on `lesson` of topic "T1" (lessons A, B) in a unit of
  // the topics T1, T2, T3.
  static student::LessonPlayerArgs argsAt(const QString& lesson = QStringLiteral("A")) {
    student::LessonPlayerArgs a;
    a.profileCard.profile.id = QStringLiteral("p-1");
    a.profileCard.profile.name = QStringLiteral("Amani");
    a.level =
        ProgramLevel{QStringLiteral("1"), QStringLiteral("G4"), QStringLiteral("Grade 4"), std::nullopt};
    a.unit.id = QStringLiteral("1");
    a.unit.name = QStringLiteral("Mathematics");
    a.unitTopics = {topicOf(QStringLiteral("T1")), topicOf(QStringLiteral("T2")),
                    topicOf(QStringLiteral("T3"))};
    a.topic = a.unitTopics.front();
    a.lessons = {lessonOf(QStringLiteral("A")), lessonOf(QStringLiteral("B"))};
    a.lesson = lesson == QStringLiteral("B") ? a.lessons[1] : a.lessons[0];
    return a;
  }

  // Each position report received: "<lesson>:<medium> <position>/<duration
  // or -> [done]".
  QStringList positionReports() const {
    QStringList out;
    for (const auto& r : server.requests()) {
      if (r.method != "POST" || r.path.find("/position") == std::string::npos) continue;
      const auto body = nlohmann::json::parse(r.body);
      const std::string lesson = r.path.substr(0, r.path.rfind('/'));
      QString line =
          QString::fromStdString(lesson.substr(lesson.rfind('/') + 1)) + u':' +
          QString::fromStdString(body.value("media_id", std::string())) + u' ' +
          QString::number(body.value("position", -1.0)) + u'/' +
          (body.contains("duration") ? QString::number(body["duration"].get<double>()) : QStringLiteral("-"));
      if (body.value("mark_completed", false)) line += QStringLiteral(" done");
      out << line;
    }
    return out;
  }
  qsizetype countOf(const std::string& method, const std::string& pathPart) const {
    qsizetype n = 0;
    for (const auto& r : server.requests())
      if (r.method == method && r.path.find(pathPart) != std::string::npos) ++n;
    return n;
  }

  TempFolder support;
  std::shared_ptr<OfflineCache> cache;
  std::unique_ptr<student::StudentRouter> app;
  std::unique_ptr<router::RouterView> view;
  // Each read-along pane's player, while it lives.
  std::vector<QPointer<FakeAudioPlayer>> players;

 private:
  static QWidget* namedPage(const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(text);
    return label;
  }
  void startRouter() {
    student::StudentPages pages;
    pages.chooser = [](const router::RouteState&) { return namedPage(QStringLiteral("chooser")); };
    pages.studentHome = [](const router::RouteState&, const ProfileCard& c) {
      return namedPage(QStringLiteral("student-home ") + c.profile.id);
    };
    pages.topicLessons = [](const router::RouteState&, const student::TopicLessonsArgs& a) {
      return namedPage(QStringLiteral("topic-lessons ") + a.level.id + u'/' + a.unit.id + u'/' +
                       a.initialTopicId.value_or(QStringLiteral("-")));
    };
    pages.lessonPlayer = [this](const router::RouteState& s, const student::LessonPlayerArgs& a) {
      return new student::LessonPlayerScreen(student::StudentContext{auth, s.router}, a, [this] {
        auto* fake = new FakeAudioPlayer;
        players.push_back(fake);
        return fake;
      });
    };
    app = std::make_unique<student::StudentRouter>(auth, pages);
    view = std::make_unique<router::RouterView>(&app->router());
    view->resize(1280, 800);
    view->show();
  }
};

}  // namespace ovk::test
