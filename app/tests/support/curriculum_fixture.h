#pragma once

// The student pages of the learner's road against the devserver with the
// demo curriculum, signed in as the demo user, with a router whose pushes
// the test reads back.

#include "core/student/flows/route_args.h"
#include "model/curriculum_demo.h"
#include "support/student_fixture.h"
#include "ui/platform/router/router.h"
#include "ui/student/routes/student_router.h"
#include "ui/student/student_context.h"

#include <QLabel>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace ovk::test {

class CurriculumTest : public StudentTest {
 protected:
  void SetUp() override {
    StudentTest::SetUp();
    {
      std::lock_guard lock(server.modelMutex());
      dev::addCurriculumDemo(server.model());
    }
    signIn();
    app = std::make_unique<student::StudentRouter>(auth, student::defaultStudentPages(auth));
  }
  void TearDown() override {
    page.reset();
    app.reset();
    StudentTest::TearDown();
  }

  // Amani's card as the chooser hands it over.
  static ProfileCard amani() {
    ProfileCard card;
    card.profile.id = QStringLiteral("p-1");
    card.profile.name = QStringLiteral("Amani");
    card.program = ProgramSummary{QStringLiteral("1"), QStringLiteral("UPPER-PRIMARY"),
                                  QStringLiteral("Upper Primary"), 6};
    SubscriptionSummary subscription;
    subscription.id = QStringLiteral("sub-1");
    subscription.daysRemaining = 24;
    subscription.source = QStringLiteral("individual");
    card.subscription = subscription;
    return card;
  }
  static ProgramLevel level(const char* id, const char* name) {
    ProgramLevel l;
    l.id = QString::fromUtf8(id);
    l.name = QString::fromUtf8(name);
    return l;
  }
  static Unit unit(const char* id, const char* name) {
    Unit u;
    u.id = QString::fromUtf8(id);
    u.name = QString::fromUtf8(name);
    return u;
  }

  student::StudentContext context() { return student::StudentContext{auth, &app->router()}; }
  template <typename Page>
  Page& show(std::unique_ptr<Page> made, QSize size = QSize(1280, 800)) {
    page = std::move(made);
    page->resize(size);
    page->show();
    return static_cast<Page&>(*page);
  }

  // The route on top and its argument, once a push reached the router.
  QString topName() const { return app->router().current().name; }
  template <typename Args>
  const Args* topArgs() const {
    return std::any_cast<Args>(&app->router().current().extra);
  }
  std::size_t depth() const { return app->router().stack().size(); }

  // Requests to `path` whose query `key` is `value`.
  std::size_t requestsWith(const std::string& path, const char* key, const std::string& value) const {
    std::size_t n = 0;
    for (const auto& r : server.requests()) n += r.path == path && r.queryParam(key) == value;
    return n;
  }
  // The texts of the visible labels under `in`, in tree order.
  static QStringList texts(QWidget* in) {
    QStringList out;
    for (QLabel* l : in->findChildren<QLabel*>())
      if (l->isVisibleTo(in) && !l->text().isEmpty()) out << l->text();
    return out;
  }
  template <typename W = QWidget>
  static W* named(QWidget* in, const QString& name, const char* property = nullptr,
                  const QString& value = {}) {
    for (W* w : in->findChildren<W*>(name))
      if (!property || w->property(property).toString() == value) return w;
    return nullptr;
  }
  static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
  // What a double click delivers: a click, then a double-click press and its release.
  static void doubleClick(QWidget* w) {
    const QPoint at = w->rect().center();
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
  }

  std::unique_ptr<student::StudentRouter> app;
  std::unique_ptr<QWidget> page;
};

}  // namespace ovk::test
