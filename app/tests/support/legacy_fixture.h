#pragma once

// The legacy flow's pages against the devserver: the app's boxes, a scope with
// the state holders the pages find, the demo user signed in, and the real
// student router over that scope.

#include "core/models/class_model.h"
#include "core/models/subject.h"
#include "core/models/topic.h"
#include "core/platform/scope/app_scope.h"
#include "core/providers/auth_provider.h"
#include "core/providers/class_provider.h"
#include "core/providers/download_provider.h"
#include "core/providers/full_screen_provider.h"
#include "core/providers/lesson_download_provider.h"
#include "core/providers/lesson_provider.h"
#include "core/providers/lesson_tracking_provider.h"
#include "core/providers/subject_provider.h"
#include "core/providers/subtopic_provider.h"
#include "core/providers/topic_provider.h"
#include "core/services/class_service.h"
#include "support/answers.h"
#include "support/legacy_flow_fixture.h"
#include "support/screenshot.h"
#include "ui/platform/router/router_view.h"
#include "ui/shared/components/style/theme.h"
#include "ui/student/legacy/legacy_context.h"
#include "ui/student/routes/student_router.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

namespace ovk::test {

class LegacyTest : public LegacyFlowTest {
 protected:
  void SetUp() override {
    LegacyFlowTest::SetUp();
    theme::loadAppFonts();
    scope = std::make_unique<AppScope>();
    AppScope& s = *scope;
    s.addLazy<FullScreenProvider>([] { return new FullScreenProvider; });
    s.addLazy<ClassProvider>([] { return new ClassProvider; });
    s.addLazy<SubjectProvider>([] { return new SubjectProvider; });
    s.addLazy<TopicProvider>([] { return new TopicProvider; });
    s.addLazy<SubtopicProvider>([] { return new SubtopicProvider; });
    s.addLazy<LessonProvider>([] { return new LessonProvider; });
    s.addLazy<LessonDownloadProvider>([] { return new LessonDownloadProvider; });
    s.addLazy<LessonTrackingProvider>([] { return new LessonTrackingProvider(LessonTrackingService()); });
    s.addLazy<AuthProvider>([] { return new AuthProvider; });
    s.addDerived<DownloadProvider, ClassProvider>(
        [](ClassProvider& classes) { return new DownloadProvider(classes); });
  }
  void TearDown() override {
    view.reset();
    router.reset();
    scope.reset();
    LegacyFlowTest::TearDown();
  }

  template <typename T>
  T& get() {
    return scope->get<T>();
  }

  // The demo user 1 signed in, with `user` as the session's user.
  void signInDemo(User user = {}) {
    signIn(1);
    user.id = 1;
    setUser(1);
    get<AuthProvider>().setUser(user);
  }
  // The server's tree in the class holder, Grade 4 active with its first
  // subject and the topic `topicId` of that subject.
  void loadDemoTree(qint64 topicId = 301) {
    auto fetched = await(ClassService().getClassesWithSubjects());
    ASSERT_TRUE(fetched && fetched->succeeded());
    auto& classes = get<ClassProvider>();
    ASSERT_TRUE(await(classes.updateClasses(fetched->value())));
    const auto grade4 = classes.classes()->at(0);
    ASSERT_TRUE(await(classes.setClass(grade4)));
    const auto maths = grade4->subjects->at(0);
    ASSERT_TRUE(await(get<SubjectProvider>().setActiveSubject(maths)));
    for (const auto& topic : *maths->topics)
      if (topic->id == topicId) {
        ASSERT_TRUE(await(get<TopicProvider>().setTopic(topic)));
      }
  }

  student::legacy::LegacyContext context() {
    return {student::StudentContext{&get<AuthProvider>(), router ? &router->router() : nullptr}, scope.get()};
  }

  // The student router with the application's pages, shown at `location`.
  void show(const QString& location) {
    router = std::make_unique<student::StudentRouter>(
        &get<AuthProvider>(), student::defaultStudentPages(&get<AuthProvider>(), scope.get()));
    view = std::make_unique<router::RouterView>(&router->router());
    view->resize(1280, 800);
    view->show();
    router->router().go(location);
    settlePosted();  // what the page does next is the test's to wait for
  }
  // The shown one first: a page left for deletion can still be found.
  template <typename T>
  T* page(const QString& name = {}) {
    if (!view) return nullptr;
    const auto all = view->findChildren<T*>(name);
    for (T* w : all)
      if (w->isVisible()) return w;
    return all.isEmpty() ? nullptr : all.first();
  }
  // Until what the last step set going is done: the worker pool idle, every
  // request answered, coalesced rebuilds and deferred deletions handled.
  static void spin() { ASSERT_TRUE(waitUntilQuiet()); }
  // Saves a picture of `w` as <build>/screenshots/<name>.png.
  static void shoot(QWidget* w, const QString& name) { test::shootChecked(w, name); }

  std::unique_ptr<AppScope> scope;
  std::unique_ptr<student::StudentRouter> router;
  std::unique_ptr<router::RouterView> view;
};

}  // namespace ovk::test
