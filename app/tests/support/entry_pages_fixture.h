#pragma once

// The bookmarks and history pages against the devserver: the demo family
// signed in, replies built from short rows, and a router that only records
// where the pages go.

#include "core/student/flows/route_args.h"
#include "support/account_fixture.h"
#include "support/answers.h"
#include "ui/platform/router/router.h"
#include "ui/student/student_context.h"

#include <QCoreApplication>
#include <QEvent>

#include <nlohmann/json.hpp>

namespace ovk::test {

using Json = nlohmann::ordered_json;

// A lesson with its topic, unit and level as the list replies nest them.
inline Json lessonChain(const std::string& lesson, const std::string& topic, const std::string& unit = "u1") {
  return Json{{"id", lesson},
              {"code", "L-" + lesson},
              {"name", "Lesson " + lesson},
              {"topic",
               {{"id", topic},
                {"code", "T-" + topic},
                {"name", "Topic " + topic},
                {"unit",
                 {{"id", unit},
                  {"code", "U-" + unit},
                  {"name", "Unit " + unit},
                  {"program_level",
                   {{"id", "g4"},
                    {"code", "G4"},
                    {"name", "Grade 4"},
                    {"program", {{"name", "Upper Primary"}}}}}}}}}};
}

class EntryPagesTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    router::RouterConfig config;
    const auto blank = [](const router::RouteState&) -> QWidget* { return nullptr; };
    for (const char* name : {"lesson-player", "payment", "student-home"})
      config.routes.push_back(router::Route::page(QStringLiteral("/") + QString::fromLatin1(name),
                                                  QString::fromLatin1(name), blank));
    config.routes.push_back(router::Route::page(QStringLiteral("/"), QStringLiteral("home"), blank));
    pages = std::make_unique<router::Router>(std::move(config));
  }
  void TearDown() override {
    pages.reset();
    AccountTest::TearDown();
  }
  student::StudentContext context() { return student::StudentContext{auth, pages.get()}; }
  // The message of the window's plain snack bar, or "" when none is shown.
  static QString plainSnack(QWidget* anyWidget) {
    const auto* plain = SnackBar::of(anyWidget)->currentPlain();
    return plain ? plain->message() : QString();
  }
  // Lets queued rebuilds and deferred deletions run.
  static void settle() { settlePosted(); }
  // The name of the route shown now.
  QString shownRoute() const { return pages->current().name; }
  const student::LessonPlayerArgs* pushedArgs() const {
    return std::any_cast<student::LessonPlayerArgs>(&pages->current().extra);
  }
  std::size_t sent(const std::string& method, const std::string& part) const {
    std::size_t n = 0;
    for (const auto& r : server.requests()) n += r.method == method && r.path.find(part) != std::string::npos;
    return n;
  }

  std::unique_ptr<router::Router> pages;
};

}  // namespace ovk::test
