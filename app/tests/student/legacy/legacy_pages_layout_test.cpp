#include "core/models/subscription.h"
#include "support/layout_check.h"
#include "support/legacy_fixture.h"
#include "ui/student/legacy/topic_lessons_screen.h"

#include <QAbstractScrollArea>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace ovk {
namespace {

using LegacyPagesLayout = test::LegacyTest;

// The topic page of a topic with notes, quiz and syllabus, at each window
// size: every control whole and in view, no sideways scrolling, and the
// filter group apart from the documents.
TEST_F(LegacyPagesLayout, TopicPageHoldsAtEveryWindowSize) {
  User user;
  Subscription subscription;
  subscription.expiryDate = json::fromQDateTime(QDateTime::currentDateTime().addDays(20).addSecs(3600));
  user.subscription = subscription;
  signInDemo(user);
  ASSERT_NO_FATAL_FAILURE(loadDemoTree(311));
  show(QStringLiteral("/topic/311"));
  spin();
  for (const QSize size : {QSize(900, 700), QSize(1280, 800), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    view->resize(size);
    EXPECT_TRUE(test::spinUntil([&] { return view->size() == size; }));
    spin();
    auto* main = page<student::legacy::MainWidget>();
    ASSERT_TRUE(main);
    auto* scroll = main->findChild<QAbstractScrollArea*>();
    ASSERT_TRUE(scroll);
    auto* syllabus = page<QPushButton>(QStringLiteral("document-syllabus"));
    auto* all = page<QPushButton>(QStringLiteral("filter-all"));
    ASSERT_TRUE(syllabus && all);
    const auto apart = [&] {
      const QRect s(syllabus->mapTo(view.get(), QPoint()), syllabus->size());
      const QRect a(all->mapTo(view.get(), QPoint()), all->size());
      return !s.adjusted(-6, -6, 6, 6).intersects(a);
    };
    // A new width may move the filter group and lay the bar out again, in
    // steps: the page is checked once it has settled, not at the first step.
    QList<test::LayoutProblem> problems;
    test::spinUntil([&] {
      problems = test::checkLayout(view->window());
      return problems.isEmpty() && apart() && !scroll->horizontalScrollBar()->isVisible();
    });
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(apart()) << "Syllabus touches All";
    EXPECT_TRUE(problems.isEmpty()) << test::describe(problems).toStdString();
    shoot(view.get(), QStringLiteral("legacy-topic-%1").arg(size.width()));
  }
}

}  // namespace
}  // namespace ovk
