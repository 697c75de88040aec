/*
 * Drives the bookmarks screen against a scripted server and checks what the rows, the error view,
 * the snack bar and the pushed route show. Each test that opens the screen scripts the list reply
 * first, since open() hands the screen back only when its first load is over. Replies and widget
 * changes arrive on the event loop, so the tests spin until a condition holds and look at the
 * widgets after that. One test needs no screen: it runs putBack on plain lists of ids.
 */
#include "ui/student/screens/bookmarks/bookmarks_screen.h"

#include "core/errors/error_model.h"
#include "core/student/flows/bookmarks_flow.h"
#include "core/student/flows/lesson_opening.h"
#include "support/entry_pages_fixture.h"
#include "ui/shared/components/style/elided_label.h"
#include "ui/student/shared/components/entry_page_parts.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ovk::test {
namespace {

using student::BookmarksFlow;
using student::LessonPlayerArgs;

using dev::Reply;

const std::string kBookmarksList = "/api/bookmarks/profiles/p-1";

// The fixed created_at is what the first test reads back as "Saved Mar 5, 2025", so a new date
// here needs a new subtitle there.
Json bookmark(const std::string& id, const std::string& lesson, const std::string& topic = "t1") {
  return Json{{"id", id}, {"created_at", "2025-03-05T10:00:00Z"}, {"lesson", lessonChain(lesson, topic)}};
}

// With no rows this still gives {"bookmarks":[]}, because list starts as an array and not as null.
// The step to the empty view relies on that.
std::string bookmarksReply(std::initializer_list<Json> rows) {
  Json list = Json::array();
  for (const Json& r : rows) list.push_back(r);
  return Json{{"bookmarks", list}}.dump();
}

class BookmarksScreenTest : public EntryPagesTest {
 protected:
  // The size is set before show(), so the first layout already has 1280 by 800; the row limits in
  // the long-list test are counted at that size. loading() turning false says that the flow is
  // done, not that the widgets have caught up, hence the settle() after the wait.
  std::unique_ptr<student::BookmarksScreen> open() {
    auto screen = std::make_unique<student::BookmarksScreen>(context(), card(QStringLiteral("p-1")));
    screen->resize(1280, 800);
    screen->show();
    spinUntil([&] { return !screen->flow()->loading(); });
    settle();
    return screen;
  }
  // The shown rows' lesson names, joined by ",".
  static QString rows(QWidget* screen) {
    // Hidden rows are left out, so a list that lies behind the error view reads as an empty
    // string. fullText() gives the whole name even where the label shortens it on screen.
    QStringList out;
    for (auto* row : screen->findChildren<QWidget*>(QStringLiteral("bookmark-row")))
      if (row->isVisibleTo(screen))
        out << row->findChild<ElidedLabel*>(QStringLiteral("lesson-name"))->fullText();
    return out.join(u',');
  }
  // The index counts all bookmark-row children, hidden ones too, and is not checked against their
  // number. Rows move up after a removal, so work the index out anew for the next call.
  static void removeRow(QWidget* screen, int index) {
    auto found = screen->findChildren<QWidget*>(QStringLiteral("bookmark-row"));
    found[index]->findChild<QToolButton*>(QStringLiteral("remove-bookmark"))->click();
  }
};

TEST_F(BookmarksScreenTest, ListEmptyAndErrorWithTryAgain) {
  // The second bookmark has only a lesson id and name, with no date, unit or topic: its row must
  // still appear, with an empty subtitle and no stray separators. The trailing 1 lets this script
  // answer one request, so the reload below meets the next script.
  server.script(
      "GET", kBookmarksList,
      Reply::json(200, bookmarksReply({bookmark("b1", "l1"),
                                       Json{{"id", "b2"}, {"lesson", {{"id", "l2"}, {"name", "Bare"}}}}})),
      1);
  auto screen = open();
  EXPECT_EQ(rows(screen.get()), QStringLiteral("Lesson l1,Bare"));
  const auto subtitles = screen->findChildren<ElidedLabel*>(QStringLiteral("subtitle"));
  ASSERT_EQ(subtitles.size(), 2);
  EXPECT_EQ(subtitles[0]->fullText(), QStringLiteral("Unit u1 · Topic t1 · Saved Mar 5, 2025"));
  EXPECT_EQ(subtitles[1]->fullText(), QString());
  shoot(screen.get(), QStringLiteral("bookmarks"));

  // A failed load keeps the rows behind the error view; "Try again" loads anew.
  server.script("GET", kBookmarksList, Reply::json(500, R"({"message":"Server down"})"), 1);
  screen->flow()->load();
  spinUntil([&] { return !screen->flow()->loading(); });
  settle();
  auto* error = screen->findChild<QWidget*>(QStringLiteral("list-error"));
  ASSERT_NE(error, nullptr);
  EXPECT_FALSE(error->findChild<QLabel*>(QStringLiteral("error-message"))->text().isEmpty());
  EXPECT_EQ(screen->flow()->entries().size(), 2u);
  EXPECT_EQ(rows(screen.get()), QString());

  server.script("GET", kBookmarksList, Reply::json(200, bookmarksReply({})), 1);
  // The wait that follows looks for the empty view itself. Don't use the error pointer after it:
  // the last check shows that the list-error widget is gone by then.
  press(error->findChild<QWidget*>(QStringLiteral("try-again")));
  spinUntil([&] { return screen->findChild<QWidget*>(QStringLiteral("bookmarks-empty")) != nullptr; });
  EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("empty-heading"))->text(),
            QStringLiteral("No bookmarks yet."));
  EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("list-error")), nullptr);
}

TEST_F(BookmarksScreenTest, RemovalRefusedOfflineBringsTheRowBack) {
  server.script("GET", kBookmarksList,
                Reply::json(200, bookmarksReply({bookmark("b1", "l1"), bookmark("b2", "l2")})));
  // The fault has to be set on a finished Reply, so a lambda called on the spot builds it. A
  // dropped connection brings neither a status nor a message, which is why the checks at the end
  // ask only that some text follows the fixed prefix.
  server.script("DELETE", kBookmarksList + "/lessons/l1", [] {
    Reply dropped;
    dropped.fault = Reply::Fault::DropConnection;
    return dropped;
  }());
  auto screen = open();
  removeRow(screen.get(), 0);
  EXPECT_EQ(screen->flow()->entries().size(), 1u);  // gone at once
  spinUntil([&] { return !plainSnack(screen.get()).isEmpty(); });
  settle();
  EXPECT_EQ(rows(screen.get()), QStringLiteral("Lesson l1,Lesson l2"));
  EXPECT_TRUE(plainSnack(screen.get()).startsWith(QStringLiteral("Could not remove bookmark: ")));
  EXPECT_GT(plainSnack(screen.get()).size(), QStringLiteral("Could not remove bookmark: ").size());
}

TEST_F(BookmarksScreenTest, ARefusedRemovalKeepsALaterOneThatSucceeded) {
  // The refused bookmark, l2, sits between one that is left alone and one that is removed for
  // good. Putting the whole earlier list back would revive l3 as well, so the end must read l1,l2.
  server.script(
      "GET", kBookmarksList,
      Reply::json(200, bookmarksReply({bookmark("b1", "l1"), bookmark("b2", "l2"), bookmark("b3", "l3")})));
  // The refusal is held until the later removal was answered, however slow the machine.
  Reply refused = Reply::json(422, R"({"message":"Bookmark is locked."})");
  refused.fault = Reply::Fault::StallBody;
  server.script("DELETE", kBookmarksList + "/lessons/l2", refused);
  server.script("DELETE", kBookmarksList + "/lessons/l3",
                Reply::json(200, R"({"message":"Bookmark removed."})"));
  auto screen = open();
  removeRow(screen.get(), 1);
  settle();
  ASSERT_EQ(rows(screen.get()), QStringLiteral("Lesson l1,Lesson l3"));
  removeRow(screen.get(), 1);  // "Lesson l3" now sits second
  ASSERT_TRUE(spinUntil([&] { return sent("DELETE", "/lessons/l3") == 1; }));
  settle();
  // Both rows are gone here although only l3 has its answer; l2 is still waiting for its refusal.
  EXPECT_EQ(rows(screen.get()), QStringLiteral("Lesson l1"));
  // Released on every pass: a stall that began after one release waits for the next.
  ASSERT_TRUE(spinUntil([&] {
    server.releaseStalls();
    return !plainSnack(screen.get()).isEmpty();
  }));
  settle();
  EXPECT_EQ(rows(screen.get()), QStringLiteral("Lesson l1,Lesson l2"));
  // The expected text comes from ErrorMessagesEn and not from the reply's "Bookmark is locked.".
  // The message is dereferenced unchecked, so the 422 entry must have one.
  EXPECT_EQ(plainSnack(screen.get()),
            QStringLiteral("Could not remove bookmark: ") + *ErrorMessagesEn::e422().message);
}

// Where a refused removal puts its entries back, in the list as it is then.
TEST_F(BookmarksScreenTest, ARefusedRemovalPutsBackOnlyWhatItTook) {
  // putBack accepts this local type, so it must stay a template that needs nothing from an entry
  // beyond its id.
  struct Entry {
    QString id;
  };
  const auto list = [](const char* ids) {
    std::vector<Entry> out;
    // Without SkipEmptyParts an empty string would split into one empty part, and the "empty list"
    // row would start with a nameless entry.
    for (const QString& id : QString::fromLatin1(ids).split(u',', Qt::SkipEmptyParts)) out.push_back({id});
    return out;
  };
  const auto text = [](const std::vector<Entry>& entries) {
    QStringList ids;
    for (const Entry& e : entries) ids << e.id;
    return ids.join(u',');
  };
  // In each row, now is the list when the refusal arrives and after is the list expected then.
  // Taken {1} is b: with c gone, "a,d" becomes "a,b,d", b still following a. Taken {2} is c: none
  // of its neighbours is in "z", so it goes to the front, "c,z". An id that is already there, like
  // b in "x,b,y", is not added twice.
  const struct {
    const char* name;
    std::vector<std::size_t> taken;  // indexes in a,b,c,d
    const char* now;
    const char* after;
  } rows[] = {
      {"nothing changed", {1}, "a,c,d", "a,b,c,d"},
      {"its neighbour went meanwhile", {1}, "a,d", "a,b,d"},
      {"the first, its follower gone", {0}, "c,d", "a,c,d"},
      {"two of one lesson", {1, 2}, "a,d", "a,b,c,d"},
      {"a newer load brought it back", {1}, "x,b,y", "x,b,y"},
      {"a newer load without its neighbours", {2}, "z", "c,z"},
      {"the last into an empty list", {3}, "", "d"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<Entry> now = list(row.now);
    // The indexes in taken refer to the second argument, the list before the removal, and not to
    // now.
    student::putBack(now, list("a,b,c,d"), row.taken);
    EXPECT_EQ(text(now), QString::fromLatin1(row.after));
  }
}

TEST_F(BookmarksScreenTest, ALongListMakesRowsOnlyNearTheView) {
  Json list = Json::array();
  for (int i = 0; i < 10000; ++i) list.push_back(bookmark("b" + std::to_string(i), "l" + std::to_string(i)));
  server.script("GET", kBookmarksList, Reply::json(200, Json{{"bookmarks", list}}.dump()));
  server.script("DELETE", kBookmarksList + "/lessons/l9998",
                Reply::json(200, R"({"message":"Bookmark removed."})"));
  auto screen = open();
  // Counts row widgets, not entries. The limit of 40 against 10000 entries fails as soon as the
  // screen makes a widget for each bookmark.
  const auto made = [&] { return screen->findChildren<QWidget*>(QStringLiteral("bookmark-row")).size(); };
  EXPECT_GT(made(), 0);
  EXPECT_LE(made(), 40);

  auto* page = screen->findChild<QAbstractScrollArea*>(QStringLiteral("bookmarks-list"));
  QScrollBar* bar = page->verticalScrollBar();
  // Searches afresh on each call, because row widgets come and go with scrolling and removals.
  // Null means that no row is made for that lesson at the moment.
  const auto row = [&](const QString& name) -> QWidget* {
    for (QWidget* r : screen->findChildren<QWidget*>(QStringLiteral("bookmark-row")))
      if (r->findChild<ElidedLabel*>(QStringLiteral("lesson-name"))->fullText() == name) return r;
    return nullptr;
  };
  // One jump to the end may not be enough: if the range grows as rows are made, the old maximum is
  // no longer the end. Each pass jumps again until the last row exists and the bar stands at its
  // maximum.
  ASSERT_TRUE(spinUntil([&] {
    bar->setValue(bar->maximum());
    settle();
    return row(QStringLiteral("Lesson l9999")) != nullptr && bar->value() == bar->maximum();
  }));
  EXPECT_LE(made(), 40);

  // The row before the last goes at once; the last one still opens its lesson.
  row(QStringLiteral("Lesson l9998"))->findChild<QToolButton*>(QStringLiteral("remove-bookmark"))->click();
  settle();
  EXPECT_EQ(screen->flow()->entries().size(), 9999u);
  EXPECT_EQ(row(QStringLiteral("Lesson l9998")), nullptr);
  ASSERT_TRUE(spinUntil([&] { return sent("DELETE", "/lessons/l9998") == 1; }));
  QWidget* last = nullptr;
  // The assignment inside the condition leaves last pointing at the row found by the pass that
  // succeeded, and isVisible() is asked only when it is not null.
  ASSERT_TRUE(spinUntil([&] { return (last = row(QStringLiteral("Lesson l9999"))) && last->isVisible(); }));
  press(last);
  ASSERT_TRUE(spinUntil([&] { return shownRoute() == QStringLiteral("lesson-player"); }));
  ASSERT_NE(pushedArgs(), nullptr);
  EXPECT_EQ(pushedArgs()->lesson.id, QStringLiteral("l9999"));
}

TEST_F(BookmarksScreenTest, OpeningABookmarkWhoseTopicIsGone) {
  server.script("GET", kBookmarksList, Reply::json(200, bookmarksReply({bookmark("b1", "l9", "t9")})));
  // Held back so that the opening is still busy at the second press and at the busy() check;
  // releaseHeld() then lets it finish with no topics at all.
  server.script("GET", "/api/lookups/topics", heldAnswer(R"({"topics":[]})"));
  server.script("GET", "/api/curriculum/topics/t9/lessons",
                Reply::json(404, R"({"message":"Topic not found."})"));
  auto screen = open();
  auto* row = screen->findChild<QWidget*>(QStringLiteral("bookmark-row"));
  press(row);
  press(row);  // the ring is up: ignored
  EXPECT_TRUE(screen->opening()->busy());
  ASSERT_TRUE(releaseHeld(server));
  ASSERT_TRUE(spinUntil([&] { return shownRoute() == QStringLiteral("lesson-player"); }));
  settle();
  // A single lookup after two presses proves that the second one started nothing.
  EXPECT_EQ(sent("GET", "/api/lookups/topics"), 1u);
  EXPECT_FALSE(screen->opening()->busy());
  EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("opening-ring")), nullptr);

  const LessonPlayerArgs* args = pushedArgs();
  ASSERT_NE(args, nullptr);
  EXPECT_EQ(args->profileCard.profile.id, QStringLiteral("p-1"));
  EXPECT_EQ(args->level.id + u'/' + args->level.code + u'/' + args->level.name,
            QStringLiteral("g4/G4/Grade 4"));
  EXPECT_EQ(args->unit.id + u'/' + args->unit.name, QStringLiteral("u1/Unit u1"));
  ASSERT_EQ(args->unitTopics.size(), 1u);
  EXPECT_EQ(args->unitTopics[0].id, QStringLiteral("t9"));
  EXPECT_EQ(args->topic.id + u'/' + args->topic.code + u'/' + args->topic.name,
            QStringLiteral("t9/T-t9/Topic t9"));
  // The count is 0 while lessons holds one entry, so don't take it for the size of that list.
  EXPECT_EQ(args->topic.lessonsCount, 0);
  ASSERT_EQ(args->lessons.size(), 1u);
  EXPECT_EQ(args->lesson.id + u'/' + args->lesson.name, QStringLiteral("l9/Lesson l9"));
  EXPECT_EQ(args->lessons[0].id, QStringLiteral("l9"));
}

}  // namespace
}  // namespace ovk::test
