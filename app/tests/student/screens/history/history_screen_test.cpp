/*
 * Opens the history screen against a scripted server and checks the cards it shows, the requests
 * it sends and how it takes being destroyed midway. A test scripts the replies first, because
 * open() starts the load and returns once the flow is no longer loading. After that it works on
 * the widgets by object name and compares what is left in the view, in flow()->entries() and in
 * the server's request log. Requests and page rebuilds come later than the click that causes them,
 * so the checks wait with settle(), spinUntil() or waitUntilQuiet() first.
 */
#include "ui/student/screens/history/history_screen.h"

#include "core/student/flows/history_flow.h"
#include "core/student/flows/lesson_opening.h"
#include "support/entry_pages_fixture.h"
#include "ui/shared/components/style/theme.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <set>

namespace ovk::test {
namespace {

using dev::Reply;

// Holds the same p-1 as the default card of open(); the scripts of this path answer the screen
// only while the two agree.
const std::string kHistoryList = "/api/progress/profiles/p-1/history";

// An unfinished row carries completed_at as null and a fractional percent (37.5), a finished one a
// timestamp and 100. The rows share the "t1" chain, so they differ by lesson, id and completion
// alone.
Json entry(const std::string& id, const std::string& lesson, bool completed = false) {
  Json e{{"completed", completed},
         {"completed_at", completed ? Json("2025-03-05T15:07:00Z") : Json()},
         {"last_activity_at", "2025-03-05T15:07:00Z"},
         {"started_at", "2025-03-01T09:00:00Z"},
         {"time_spent_seconds", 61},
         {"percent", completed ? 100 : 37.5},
         {"lesson", lessonChain(lesson, "t1")}};
  // An empty id leaves the key out of the row instead of sending "", which gives the entry that
  // the server cannot be asked to delete.
  if (!id.empty()) e["id"] = id;
  return e;
}

// Starts from an explicit array so that no rows give "history":[] and not null; the header test
// depends on that.
std::string historyReply(const std::vector<Json>& rows) {
  Json list = Json::array();
  for (const Json& r : rows) list.push_back(r);
  return Json{{"history", list}}.dump();
}

class HistoryScreenTest : public EntryPagesTest {
 protected:
  // Hands over ownership so that a test can destroy the screen at a chosen moment with reset().
  // The list reply has to be scripted before the call.
  std::unique_ptr<student::HistoryScreen> open(ProfileCard shown = card(QStringLiteral("p-1"))) {
    auto screen = std::make_unique<student::HistoryScreen>(context(), std::move(shown));
    screen->resize(1280, 800);
    screen->show();
    // The result of the wait is not checked here; a load that never ends shows up in the caller's
    // own expectations.
    spinUntil([&] { return !screen->flow()->loading(); });
    settle();
    return screen;
  }
  // Looks the cards up afresh at each call, since a removal builds the page again and older
  // pointers may no longer hold. The tests use the position in this list as the position in the
  // history.
  static QList<QWidget*> cards(QWidget* screen) {
    return screen->findChildren<QWidget*>(QStringLiteral("history-card"));
  }
  // The card at index must exist, as neither the index nor the button found is checked.
  static void removeCard(QWidget* screen, int index) {
    cards(screen)[index]->findChild<QToolButton*>(QStringLiteral("remove-entry"))->click();
  }
};

// Tries both sides of each limit: two columns begin at 760 inside the margins and three at 1100.
// Four cards are enough to fill a row of three and start another.
TEST_F(HistoryScreenTest, ColumnsByTheWidthInsideTheMargins) {
  server.script("GET", kHistoryList,
                Reply::json(200, historyReply({entry("h1", "l1"), entry("h2", "l2", true), entry("h3", "l3"),
                                               entry("h4", "l4")})));
  auto screen = open();
  shoot(screen.get(), QStringLiteral("history"));
  const struct {
    int inside;
    int columns;
  } rows[] = {{759, 1}, {760, 2}, {1099, 2}, {1100, 3}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.inside);
    auto* scroll = screen->findChild<QAbstractScrollArea*>(QStringLiteral("history-page"));
    // Whatever the scroll bar takes, the viewport ends up exactly this wide.
    const int wanted = row.inside + 2 * student::HistoryScreen::kSideMargin;
    // Each pass adds what the viewport still lacks to the screen's width. One pass may not do,
    // because the resize can itself change the room left to the viewport; the assertion below
    // catches four passes that did not get there.
    for (int i = 0; i < 4 && scroll->viewport()->width() != wanted; ++i) {
      screen->resize(screen->width() + wanted - scroll->viewport()->width(), 800);
      settle();
    }
    ASSERT_EQ(scroll->viewport()->width(), wanted);
    // Cards in one column share their x, so the number of different values is the number of
    // columns. With three columns the fourth card wraps under the first and adds no new value.
    std::set<int> lefts;
    for (QWidget* c : cards(screen.get())) lefts.insert(c->x());
    EXPECT_EQ(static_cast<int>(lefts.size()), row.columns);
    // What the gaps leave is shared out in whole pixels: at 1100 with a spacing of s each card is
    // (1100 - 2s) / 3 wide, rounded down.
    const int width = (row.inside - (row.columns - 1) * student::HistoryScreen::kCardSpacing) / row.columns;
    EXPECT_EQ(cards(screen.get())[0]->width(), width);
  }
}

// h1 and h3 are both of lesson l1. Closing h3 takes both cards away, 4 to 2, while a single DELETE
// names h3.
TEST_F(HistoryScreenTest, CardsOfOneLessonGoTogetherAndOnlyTheEntrysIdIsSent) {
  server.script("GET", kHistoryList,
                Reply::json(200, historyReply({entry("h1", "l1"), entry("h2", "l2"), entry("h3", "l1", true),
                                               entry("", "l3")})));
  server.script("DELETE", "/api/progress/history/h3",
                Reply::json(200, R"({"message":"History entry deleted."})"));
  auto screen = open();
  ASSERT_EQ(cards(screen.get()).size(), 4);
  // Has to come before the log is cleared, so that requests still under way from opening do not
  // spoil the exact count of one below.
  awaitMenuCards();
  server.clearRequests();
  removeCard(screen.get(), 2);
  settle();
  EXPECT_EQ(cards(screen.get()).size(), 2);
  spinUntil([&] { return !server.requests().empty(); });
  // Gives a second, unwanted DELETE time to arrive before the requests are counted.
  settle();
  const auto sent = server.requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method + " " + sent[0].path, "DELETE /api/progress/history/h3");

  // An entry without id leaves the view only.
  server.clearRequests();
  // h2 and the l3 entry are left, in this order, so index 1 is the one without id.
  removeCard(screen.get(), 1);
  settle();
  ASSERT_EQ(screen->flow()->entries().size(), 1u);
  EXPECT_EQ(screen->flow()->entries()[0].id, QStringLiteral("h2"));
  // A request that must not come cannot be waited for, so the test waits until nothing is going on
  // and then looks at the log.
  ASSERT_TRUE(waitUntilQuiet());
  EXPECT_TRUE(server.requests().empty());

  removeCard(screen.get(), 0);
  spinUntil([&] { return screen->findChild<QWidget*>(QStringLiteral("history-empty")) != nullptr; });
  settle();
  shoot(screen.get(), QStringLiteral("history-empty"));
}

TEST_F(HistoryScreenTest, ALongHistoryMakesCardsOnlyNearTheView) {
  std::vector<Json> rows;
  // Each row has a lesson of its own, so closing one card removes exactly one entry and 9999
  // remain.
  for (int i = 0; i < 10000; ++i)
    rows.push_back(entry("h" + std::to_string(i), "l" + std::to_string(i), i % 3 == 0));
  server.script("GET", kHistoryList, Reply::json(200, historyReply(rows)));
  server.script("DELETE", "/api/progress/history/h9999",
                Reply::json(200, R"({"message":"History entry deleted."})"));
  auto screen = open();
  EXPECT_GT(cards(screen.get()).size(), 0);
  EXPECT_LE(cards(screen.get()).size(), 30);

  // At the end the last card is made, still among few, and its close mark works.
  auto* page = screen->findChild<QAbstractScrollArea*>(QStringLiteral("history-page"));
  QScrollBar* bar = page->verticalScrollBar();
  // Searches just the cards made at the moment. Null therefore means both "not scrolled there yet"
  // and, after the removal, "gone".
  const auto lastCard = [&]() -> QWidget* {
    for (QWidget* c : cards(screen.get()))
      if (c->findChild<QLabel*>(QStringLiteral("title"))->text() == QStringLiteral("L-l9999 : Lesson l9999"))
        return c;
    return nullptr;
  };
  // The estimated height of the rows not yet seen settles as they are measured.
  ASSERT_TRUE(spinUntil([&] {
    bar->setValue(bar->maximum());
    settle();
    // The maximum can grow while rows are measured, so having the card is not enough: the bar must
    // also still stand at the newest maximum.
    return lastCard() != nullptr && bar->value() == bar->maximum();
  }));
  EXPECT_LE(cards(screen.get()).size(), 30);
  EXPECT_TRUE(page->viewport()->rect().contains(lastCard()->geometry()));
  server.clearRequests();
  lastCard()->findChild<QToolButton*>(QStringLiteral("remove-entry"))->click();
  settle();
  EXPECT_EQ(screen->flow()->entries().size(), 9999u);
  EXPECT_EQ(lastCard(), nullptr);
  EXPECT_LE(cards(screen.get()).size(), 30);
  // The page made again stays at the end of the list.
  page = screen->findChild<QAbstractScrollArea*>(QStringLiteral("history-page"));
  EXPECT_GT(page->verticalScrollBar()->value(), 0);
  ASSERT_TRUE(spinUntil([&] { return sent("DELETE", "/api/progress/history/h9999") == 1; }));
}

// A list made again lets the old grid go for a later turn; that grid still
// lays out and makes cards through the page, so it must not outlive it.
TEST_F(HistoryScreenTest, AGridLetGoDiesWithItsPage) {
  std::vector<Json> rows;
  for (int i = 0; i < 300; ++i) rows.push_back(entry("h" + std::to_string(i), "l" + std::to_string(i)));
  server.script("GET", kHistoryList, Reply::json(200, historyReply(rows)));
  server.script("DELETE", "/api/progress/history/h0",
                Reply::json(200, R"({"message":"History entry deleted."})"));
  auto screen = open();
  // A QPointer turns null when its widget is destroyed, which lets the test ask about the old page
  // without touching freed memory.
  const QPointer<QWidget> before = screen->findChild<QWidget*>(QStringLiteral("history-page"));
  ASSERT_TRUE(before);
  removeCard(screen.get(), 0);
  // Only the page's queued rebuild runs: nothing deleted later has gone yet.
  QCoreApplication::sendPostedEvents(screen.get(), QEvent::MetaCall);
  // The old page must still be alive here, next to its successor, or the check after reset() would
  // prove nothing.
  ASSERT_TRUE(before);
  ASSERT_NE(screen->findChild<QWidget*>(QStringLiteral("history-page")), before.data());
  // Destroys the screen while the old page still waits for its deletion; the page has to go with
  // it at once, with no turn of the event loop between.
  screen.reset();
  EXPECT_FALSE(before);
  ASSERT_TRUE(waitUntilQuiet());
}

TEST_F(HistoryScreenTest, HeaderDaysAndRenewal) {
  server.script("GET", kHistoryList, Reply::json(200, historyReply({})));
  // 7 days are still red and 8 are white; a card without a number of days is red too. The school's
  // card is the one without a renew button.
  const struct {
    const char* name;
    ProfileCard card;
    QRgb days;
    bool renew;
  } rows[] = {
      {"7 days", card(QStringLiteral("p-1"), 7), theme::kRed, true},
      {"8 days", card(QStringLiteral("p-1"), 8), theme::kWhite, true},
      {"school", card(QStringLiteral("p-1"), 30, QStringLiteral("school")), theme::kWhite, false},
      {"no subscription", card(QStringLiteral("p-1"), std::nullopt), theme::kRed, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto screen = open(row.card);
    auto* days = screen->findChild<QLabel*>(QStringLiteral("days-to-go"));
    ASSERT_NE(days, nullptr);
    EXPECT_EQ(days->styleSheet(), theme::textSheet(row.days));
    auto* renew = screen->findChild<QWidget*>(QStringLiteral("renew"));
    EXPECT_EQ(renew != nullptr, row.renew);
    if (renew) {
      press(renew);
      spinUntil([&] { return shownRoute() == QStringLiteral("payment"); });
      // any_cast on a pointer gives null for another type instead of throwing, so a wrong argument
      // ends in the assertion below.
      const auto* profileId = std::any_cast<QString>(&pages->current().extra);
      ASSERT_NE(profileId, nullptr);
      EXPECT_EQ(*profileId, QStringLiteral("p-1"));
      // Without this the payment page would stay on top and the next row's wait would succeed
      // before its own press had any effect.
      pages->pop();
    }
  }
}

TEST_F(HistoryScreenTest, AnswersAfterThePageWentReachNoPlayer) {
  server.script("GET", kHistoryList, Reply::json(200, historyReply({entry("h1", "l1")})));
  server.script("GET", "/api/lookups/topics", heldAnswer(R"({"topics":[]})"));
  auto screen = open();
  const AnswersTakenIn answers(server);
  press(screen->findChild<QWidget*>(QStringLiteral("open-lesson")));
  EXPECT_TRUE(screen->opening()->busy());
  ASSERT_TRUE(spinUntil([&] { return server.heldReplies() == 1; }));  // the topics reached the server
  // The order matters: the screen goes while the topics are held, and only then is the answer let
  // out to find its receiver gone.
  screen.reset();
  server.releaseStalls();
  ASSERT_TRUE(answers.waitForAll());  // the topics answered or let go
  settlePosted();
  EXPECT_EQ(shownRoute(), QStringLiteral("home"));
  // Looks through the top-level windows because a ring left behind there would not be found under
  // the destroyed screen.
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_NE(w->objectName(), QStringLiteral("opening-ring"));
}

}  // namespace
}  // namespace ovk::test
