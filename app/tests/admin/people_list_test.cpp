/*
 * Exercises the student and teacher lists through the real pages, with server replies scripted
 * where a test needs a special case. Most tests loop over kSides, so both lists must behave alike
 * apart from the paths, counts and messages held there. A scripted reply is set up just before the
 * action that uses it and serves one request; after that the demo data answers again. Since
 * replies arrive later, tests spin until the page shows the result before they check it.
 */
#include "admin/people/people_list.h"

#include "admin/components/page_number_bar.h"
#include "admin/people/status_switch.h"
#include "people_fixture.h"
#include "shared/components/delete_dialog/delete_dialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ovk::admin {
namespace {

// What differs between the two lists, for tests that run on both.
struct Side {
  const char* name;
  QString location;
  std::string listPath;    // with the demo school's id
  std::string personPath;  // status and delete: + "status/" or "delete/"
  // Rows on the first page, not the size of the whole list: at 15 to a page, 20 students show as
  // 15 and 6 teachers as 6.
  int demoRows;
  QString deleteMessage;
};

const Side kSides[] = {
    {"students", QStringLiteral("/students"), "/api/students/quick-list/1/", "/api/students/", 15,
     QStringLiteral("The student was successfully deleted.")},
    {"teachers", QStringLiteral("/teachers"), "/api/school/teachers/1/", "/api/teachers/", 6,
     QStringLiteral("The teacher was successfully deleted.")},
};

class PeopleListTest : public test::PeopleTest {
 protected:
  // Opens the list and waits for its first rows. A failed open gives null and a timeout is just
  // recorded, so callers assert the pointer before using it.
  PeopleList* openLoaded(const Side& side) {
    auto* list = open<PeopleList>(side.location);
    if (list)
      EXPECT_TRUE(test::spinUntil([&] { return !list->pages().loading() && list->table()->rowCount() > 0; }));
    return list;
  }
  static QString cell(PeopleList* list, int row, int column) {
    QTableWidgetItem* item = list->table()->item(row, column);
    // The marker tells a cell without an item from one whose text is empty, which the tests expect
    // for a record without a user.
    return item ? item->text() : QStringLiteral("<none>");
  }
  static StatusSwitch* statusOf(PeopleList* list, int row) {
    // The switch sits inside a wrapper widget in the last column but one, so it is looked up among
    // the children. Adding a column after it would break this index and the one in deleteOf.
    QWidget* w = list->table()->cellWidget(row, list->table()->columnCount() - 2);
    return w ? w->findChild<StatusSwitch*>() : nullptr;
  }
  static QToolButton* deleteOf(PeopleList* list, int row) {
    return qobject_cast<QToolButton*>(list->table()->cellWidget(row, list->table()->columnCount() - 1));
  }
};

TEST_F(PeopleListTest, LoadsAndRenders) {
  signInAdmin();
  start();
  for (const Side& side : kSides) {
    SCOPED_TRACE(side.name);
    PeopleList* list = openLoaded(side);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->table()->rowCount(), side.demoRows);
    EXPECT_EQ(list->pageBar()->isVisible(), side.demoRows == 15);  // 20 students, 6 teachers
    // A missing last_page has to count as a single page: the bar stays hidden, as it does when
    // last_page is 1.
    struct Case {
      const char* what;
      const char* body;
      int rows;
      bool bar;
    } cases[] = {
        {"an empty school", R"({"data":[],"meta":{"current_page":1,"last_page":1,"total":0}})", 0, false},
        {"a record without a user, last_page 1",
         R"({"data":[{"id":7,"status":true},{"id":8,"no":"A-8","user":{"first_name":"Zoë"}}],"meta":{"current_page":1,"last_page":1}})",
         2, false},
        {"no last_page", R"({"data":[{"id":7}],"meta":{"current_page":1}})", 1, false},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      // Scripted before the load, for one request, so each case gets its own body.
      server.script("GET", side.listPath, dev::Reply::json(200, c.body), 1);
      ASSERT_TRUE(test::await(list->getData(1), std::chrono::seconds(10)));
      EXPECT_EQ(list->table()->rowCount(), c.rows);
      EXPECT_EQ(list->pageBar()->isVisible(), c.bar);
      EXPECT_TRUE(list->refreshButton()->isVisible());
      EXPECT_TRUE(list->table()->horizontalHeader()->isVisible());
    }
    // The last case has one record without a user: empty names, a switch that is off.
    EXPECT_EQ(cell(list, 0, 0), QString());
    EXPECT_EQ(cell(list, 0, 1), QString());
    ASSERT_TRUE(statusOf(list, 0));
    EXPECT_FALSE(statusOf(list, 0)->isChecked());
  }
}

TEST_F(PeopleListTest, ARefusedSwitchFlipsBackAndIsInertMeanwhile) {
  signInAdmin();
  start();
  for (const Side& side : kSides) {
    SCOPED_TRACE(side.name);
    PeopleList* list = openLoaded(side);
    ASSERT_TRUE(list);
    // Kept to recognise the old widget later. The list puts a new switch in the cell when the
    // status changes, so after the click this pointer is compared but no longer read.
    StatusSwitch* status = statusOf(list, 0);
    ASSERT_TRUE(status);
    const bool was = status->isChecked();
    const QString id = list->pages().rows()[0].id;
    dev::Reply refused = dev::Reply::json(500, R"({"message":"No"})");
    // The delay holds the request open long enough to look at the row while it is busy.
    refused.delay = std::chrono::milliseconds(300);
    server.script("PATCH", side.personPath + "status/:id", refused, 1);
    server.clearRequests();
    QTest::mouseClick(status, Qt::LeftButton);
    // A different widget in the cell shows that the row was drawn anew after the click.
    ASSERT_TRUE(test::spinUntil([&] { return statusOf(list, 0) && statusOf(list, 0) != status; }));
    EXPECT_EQ(statusOf(list, 0)->isChecked(), !was);  // shown at once
    EXPECT_FALSE(statusOf(list, 0)->isEnabled());     // no second request while it runs
    // A second change for the same id is turned down while the first is pending, which the count
    // of PATCH requests below confirms.
    EXPECT_FALSE(list->pages().setStatus(id, was));
    ASSERT_TRUE(test::spinUntil([&] { return !list->pages().statusBusy(id); }));
    // Once the request has ended the row is drawn again, so the switch is fetched afresh on each
    // pass until it is enabled.
    ASSERT_TRUE(test::spinUntil([&] { return statusOf(list, 0) && statusOf(list, 0)->isEnabled(); }));
    EXPECT_EQ(statusOf(list, 0)->isChecked(), was);
    EXPECT_EQ(snackMessage(list), QStringLiteral("Something went wrong, please try again later."));
    int patches = 0;
    // The comparison adds 1 for a PATCH and 0 for other requests, such as reloads.
    for (const auto& r : server.requests()) patches += r.method == "PATCH";
    EXPECT_EQ(patches, 1);
    // A record without an id sends nothing.
    EXPECT_FALSE(list->pages().setStatus(QString(), true));
  }
}

TEST_F(PeopleListTest, DeleteTitleAndOutcomes) {
  signInAdmin();
  start();
  for (const Side& side : kSides) {
    SCOPED_TRACE(side.name);
    PeopleList* list = openLoaded(side);
    ASSERT_TRUE(list);
    server.script(
        "GET", side.listPath,
        dev::Reply::json(200, R"({"data":[{"id":1,"user":{"first_name":"gRACE <b>x</b>"}},{"id":2,"user":{}}],
                                           "meta":{"current_page":1,"last_page":1}})"),
        1);
    ASSERT_TRUE(test::await(list->getData(1), std::chrono::seconds(10)));
    // The failing delete runs first and must leave both rows; the second then removes row 0 and
    // leaves one. Row 1 has an empty user, so its title ends after "Delete ". For row 0, "gRACE"
    // is shown as "Grace" while the tags stay as literal text.
    struct Case {
      int row;
      const char* title;
      dev::Reply reply;
      int rowsAfter;
    } cases[] = {
        {1, "Delete ", dev::Reply::json(500, R"({"message":"No"})"), 2},
        {0, "Delete Grace <b>x</b>", dev::Reply::json(200, R"({"message":"Deleted."})"), 1},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.title);
      server.script("DELETE", side.personPath + "delete/:id", c.reply, 1);
      QTest::mouseClick(deleteOf(list, c.row), Qt::LeftButton);
      auto* confirm = dialog<DeleteDialog>(QStringLiteral("people-delete-dialog"));
      ASSERT_TRUE(confirm);
      EXPECT_EQ(confirm->windowTitle(), QLatin1String(c.title));
      // A name from the server shows as written, never as markup.
      for (QLabel* label : confirm->findChildren<QLabel*>())
        if (label->text() == QLatin1String(c.title)) EXPECT_EQ(label->textFormat(), Qt::PlainText);
      QTest::mouseClick(confirm->deleteButton(), Qt::LeftButton);
      // In the failing case the row count is already 2 before the reply, so the snack bar is what
      // shows that the answer has come.
      ASSERT_TRUE(test::spinUntil(
          [&] { return list->table()->rowCount() == c.rowsAfter && SnackBar::of(list)->current(); }));
      EXPECT_EQ(snackMessage(list), c.rowsAfter == 1
                                        ? side.deleteMessage
                                        : QStringLiteral("Something went wrong, please try again later."));
      // A message left standing would satisfy the next case's wait before its own reply arrived.
      SnackBar::hideCurrent(list);
    }
  }
}

TEST_F(PeopleListTest, PageThreeChosenAndAFailedPageThree) {
  signInAdmin();
  start();
  for (const Side& side : kSides) {
    SCOPED_TRACE(side.name);
    PeopleList* list = openLoaded(side);
    ASSERT_TRUE(list);
    const std::string fivePages =
        R"({"data":[{"id":1}],"meta":{"current_page":%d,"last_page":5,"per_page":15,"total":70}})";
    // Fills the page number into the body, which holds a single "%d". The current_page sent back
    // matters, since the bar marks the page the reply reports.
    auto pageReply = [&](int p) {
      std::string body = fivePages;
      body.replace(body.find("%d"), 2, std::to_string(p));
      return dev::Reply::json(200, body);
    };
    server.script("GET", side.listPath, pageReply(1), 1);
    ASSERT_TRUE(test::await(list->getData(1), std::chrono::seconds(10)));
    ASSERT_TRUE(list->pageBar()->isVisible());
    ASSERT_TRUE(list->pageBar()->pageButton(3));
    // A failed page 3 keeps page 1 marked.
    server.script("GET", side.listPath, dev::Reply::json(500, "{}"), 1);
    // Page 3 is asked for but answered with an error, so the list has to fall back to the page it
    // last loaded.
    QTest::mouseClick(list->pageBar()->pageButton(3), Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return SnackBar::of(list)->current() && !list->pages().loading(); }));
    // Gives the bar time to show its buttons again; the checks that follow decide whether the test
    // passes.
    test::spinUntil([&] { return list->pageBar()->pageButton(1) != nullptr; });
    EXPECT_EQ(list->pages().page(), 1);
    EXPECT_EQ(list->pageBar()->current(), 1);
    server.script("GET", side.listPath, pageReply(3), 1);
    // Emptied so that the last request looked at below belongs to this click.
    server.clearRequests();
    QTest::mouseClick(list->pageBar()->pageButton(3), Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return list->pageBar()->current() == 3 && !list->pages().loading(); }));
    EXPECT_EQ(server.requests().back().query, "itemsPerPage=15&currentPage=3");
  }
}

TEST_F(PeopleListTest, OfOverlappingLoadsTheLatestWins) {
  signInAdmin();
  start();
  const Side& side = kSides[0];
  PeopleList* list = openLoaded(side);
  ASSERT_TRUE(list);
  // The first load is answered late; the second goes out once the first has
  // reached the server, so the scripted answer is the first one's.
  dev::Reply late = dev::Reply::json(200, R"({"data":[],"meta":{"current_page":1}})");
  late.delay = std::chrono::milliseconds(300);
  server.script("GET", side.listPath, late, 1);
  // The count is taken before the first load, so a higher one proves that its request has reached
  // the server.
  const std::size_t before = server.requests().size();
  // A QCoro task starts running when it is called, so the request goes out without being awaited
  // here.
  QCoro::Task<void> first = list->getData(1);
  ASSERT_TRUE(test::spinUntil([&] { return server.requests().size() > before; }));
  QCoro::Task<void> second = list->getData(2);
  ASSERT_TRUE(test::await(std::move(second), std::chrono::seconds(10)));
  // The late answer must have come in before the checks, or the test would pass without the two
  // loads ever competing.
  ASSERT_TRUE(test::await(std::move(first), std::chrono::seconds(10)));
  EXPECT_EQ(list->pages().page(), 2);
  // Page 2 holds the 5 students left after the first 15. Had the late reply won, the table would
  // be empty and the page 1.
  EXPECT_EQ(list->table()->rowCount(), 5);
}

TEST_F(PeopleListTest, PageOneAgainAfterTheTablePageIsPopped) {
  signInAdmin();
  start();
  for (const Side& side : kSides) {
    SCOPED_TRACE(side.name);
    PeopleList* list = openLoaded(side);
    ASSERT_TRUE(list);
    list->onAddChoice(QStringLiteral("multiple"));
    ASSERT_TRUE(test::spinUntil(
        [&] { return router().location() == side.location + QStringLiteral("/add/multiple"); }));
    // The list already asked for page 1 when it opened; clearing here means that a match can come
    // just from going back.
    server.clearRequests();
    router().pop();
    ASSERT_TRUE(test::spinUntil([&] {
      for (const auto& r : server.requests())
        if (r.path == side.listPath && r.query == "itemsPerPage=15&currentPage=1") return true;
      return false;
    }));
    EXPECT_EQ(router().location(), side.location);
  }
}

}  // namespace
}  // namespace ovk::admin
