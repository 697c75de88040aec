/*
 * Checks the billing list from the text of single cells up to whole pages loaded from a scripted
 * demo server. Transactions pass from JSON through `billingRow` into the table's model, and the
 * tests read them back from the model rather than from widgets. A page is loaded by opening
 * "/billings" or by calling `getData`; its answer sets the rows, the page bar, and the error or
 * empty notice together. Where a script is set with a count of 1, the request after it gets the
 * demo data again. The tests therefore wait until a load has ended before they set the next
 * script.
 */
#include "core/json/json.h"
#include "support/admin_fixture.h"
#include "support/answers.h"
#include "ui/admin/billing/list/billing.h"
#include "ui/admin/billing/list/billing_table.h"
#include "ui/admin/components/page_number_bar.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace ovk::admin {
namespace {

// The helpers look widgets up by object name and cells by model index, so renaming a notice or
// moving a column has to be followed here.
class AdminBillingTest : public test::AdminTest {
 protected:
  // The rows whose item is the link to the account details.
  static std::vector<int> linkRows(BillingList* list) {
    // Asks the model and not the view, so rows scrolled out of sight are counted too. The link
    // belongs to column 1, the item.
    std::vector<int> rows;
    for (int r = 0; r < list->table()->rowCount(); ++r)
      if (list->table()->model()->index(r, 1).data(BillingTableModel::ActiveRole).toBool()) rows.push_back(r);
    return rows;
  }
  // Column 0 is the code, 1 the item and 2 the amount. The text is what the table displays,
  // already formatted.
  static QString cell(BillingList* list, int row, int column) {
    return list->table()->model()->index(row, column).data().toString();
  }
  static QWidget* failure(BillingList* list) {
    return list->findChild<QWidget*>(QStringLiteral("billing-error"));
  }
  static QWidget* emptyNotice(BillingList* list) {
    return list->findChild<QWidget*>(QStringLiteral("billing-empty"));
  }
  // Clicks the link of `row` as a user would, once the row is in view.
  static void clickLink(BillingList* list, int row) {
    // A click lands only on what the viewport shows, and `linkRect` is used in viewport
    // coordinates. The scroll comes first because it moves the rectangle.
    list->table()->scrollTo(list->table()->model()->index(row, 1));
    QTest::mouseClick(list->table()->viewport(), Qt::LeftButton, {}, list->table()->linkRect(row).center());
  }
};

// A row is active when its payment succeeded and its subscription is the school's current one. The
// item is `plan_name` as it stands, or else the plan's name with " Subscription", plus " Active"
// when active. Without a plan the name part is empty, which leaves the leading space. A missing
// amount reads 0 and a missing currency KES.
TEST_F(AdminBillingTest, Cells) {
  Subscription current;
  current.id.text = QStringLiteral("sub-s1");
  const char* sub = R"("subscription":{"id":"sub-s1","subscription_plan":{"name":"Gold"}})";
  // Hours run from 0 to 11 and neither hours nor minutes are padded: 15:07 becomes "3:7 PM", 12:30
  // becomes "0:30 PM" and 00:05 becomes "0:5 AM".
  const struct {
    const char* what;
    std::string json;
    bool withCurrent;
    const char* code;
    const char* item;
    bool active;
    const char* amount;
    const char* date;
  } rows[] = {
      {"active, no plan_name",
       std::string(R"({"code":"TX-1","status":"success","amount":1500,"currency":"KES",)") + sub +
           R"(,"created_at":"2025-01-05T15:07:00Z"})",
       true, "TX-1", "Gold Subscription Active", true, "KES 1,500", "5 Jan 2025, 3:7 PM"},
      {"active with plan_name", std::string(R"({"status":"success","plan_name":"School plan",)") + sub + "}",
       true, "", "School plan", true, "KES 0", ""},
      {"failed payment",
       std::string(R"({"status":"failed",)") + sub + R"(,"created_at":"2025-03-09T12:30:00Z"})", true, "",
       "Gold Subscription", false, "KES 0", "9 Mar 2025, 0:30 PM"},
      {"no subscription, school without one", R"({"status":"success","amount":1234567,"currency":"USD",
        "created_at":"2025-12-31T00:05:00Z"})",
       false, "", " Subscription", false, "USD 1,234,567", "31 Dec 2025, 0:5 AM"},
      {"another subscription", R"({"status":"success","subscription":{"id":"sub-9"}})", true, "",
       " Subscription", false, "KES 0", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const Transaction t = Transaction::fromJson(json::Json::parse(row.json));
    // A null pointer stands for a school without a subscription; then no transaction can be the
    // active one. In the last row there is a current one, but "sub-9" is not "sub-s1".
    const BillingRow cells = billingRow(t, row.withCurrent ? &current : nullptr);
    EXPECT_EQ(cells.code, QLatin1String(row.code));
    EXPECT_EQ(cells.itemName, QLatin1String(row.item));
    EXPECT_EQ(cells.active, row.active);
    EXPECT_EQ(cells.amount, QLatin1String(row.amount));
    EXPECT_EQ(cells.dateCreated, QLatin1String(row.date));
  }
}

// The demo school has 18 transactions at 15 to a page, so page 2 holds the remaining 3. The active
// one is the last of them, at index 2.
TEST_F(AdminBillingTest, TwoDemoPagesWithTheActiveRow) {
  signInAdmin();
  start();
  auto* list = open<BillingList>(QStringLiteral("/billings"));
  ASSERT_TRUE(list);
  // Both conditions are needed: the row count shows that the answer arrived, the loading flag that
  // the load has finished and the bar can be trusted to match.
  ASSERT_TRUE(test::spinUntil([&] { return list->table()->rowCount() == 15 && !list->pages().loading(); }));
  EXPECT_TRUE(list->pageBar()->isVisible());
  ASSERT_TRUE(test::await(list->getData(2)));
  EXPECT_EQ(list->table()->rowCount(), 3);
  EXPECT_EQ(list->pageBar()->current(), 2);
  ASSERT_EQ(linkRows(list), std::vector<int>{2});
  // This transaction has no plan name, so the text begins with a space, as in the cell rules
  // above.
  EXPECT_EQ(cell(list, 2, 1), QStringLiteral(" Subscription Active"));
  // A row without a link gives an empty rectangle, so a click there has nothing to hit.
  EXPECT_TRUE(list->table()->linkRect(1).isEmpty());
  clickLink(list, 2);
  EXPECT_EQ(router().location(), QStringLiteral("/account-details"));
}

// The middle row leaves `last_page` out: an unknown number of pages counts as one and hides the
// bar.
TEST_F(AdminBillingTest, BarOnlyForMoreThanOnePage) {
  signInAdmin();
  const struct {
    const char* meta;
    bool bar;
  } rows[] = {
      {R"({"current_page":1,"last_page":1})", false},
      {R"({"current_page":1})", false},
      {R"({"current_page":1,"last_page":2,"per_page":15,"total":18})", true},
  };
  start();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.meta);
    // Set without a count, so it answers every billing request of this round until
    // `clearScripts()`.
    server.script("GET", "/api/school/billing/:id/",
                  dev::Reply::json(200, std::string(R"({"data":[{"code":"A"}],"meta":)") + row.meta + "}"));
    auto* list = open<BillingList>(QStringLiteral("/billings"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(test::spinUntil([&] { return list->table()->rowCount() == 1 && !list->pages().loading(); }));
    EXPECT_EQ(list->pageBar()->isVisible(), row.bar);
    server.clearScripts();
    // Leaves the list, so that opening "/billings" in the next round loads it again under the new
    // script.
    open(QStringLiteral("/home"));
  }
}

// Page 3 is asked for and refused. The page number, the mark in the bar and the 15 rows must all
// stay at page 1, and a snack bar tells the user. A 401 is treated like a 500 in this respect.
TEST_F(AdminBillingTest, AFailedPageKeepsTheShownOneMarked) {
  signInAdmin();
  start();
  auto* list = open<BillingList>(QStringLiteral("/billings"));
  ASSERT_TRUE(list);
  ASSERT_TRUE(test::spinUntil([&] { return list->table()->rowCount() == 15 && !list->pages().loading(); }));
  for (int status : {401, 500}) {
    SCOPED_TRACE(status);
    server.script("GET", "/api/school/billing/:id/", dev::Reply::json(status, R"({"message":"No"})"), 1);
    ASSERT_TRUE(test::await(list->getData(3)));
    EXPECT_TRUE(SnackBar::of(list)->current());
    EXPECT_EQ(list->pages().page(), 1);
    EXPECT_EQ(list->pageBar()->current(), 1);
    EXPECT_EQ(list->table()->rowCount(), 15);
  }
  // Of two overlapping loads, the one started last decides: the first is
  // held, and the second goes out only once the first has reached the
  // server, so the scripted answer is the first one's; it comes last.
  server.script("GET", "/api/school/billing/:id/",
                test::heldAnswer(R"({"data":[],"meta":{"current_page":1}})"), 1);
  // Counts the billing requests the server has seen; `rfind` with position 0 tests whether the
  // path starts with the prefix.
  const auto billingRequests = [&] {
    const auto log = server.requests();
    return std::count_if(log.begin(), log.end(),
                         [](const auto& r) { return r.path.rfind("/api/school/billing/", 0) == 0; });
  };
  const auto before = billingRequests();
  // A QCoro task starts running when it is called and not when it is awaited, so this request is
  // on its way before the second load begins.
  QCoro::Task<void> first = list->getData(1);
  ASSERT_TRUE(test::spinUntil([&] { return billingRequests() > before; }));
  QCoro::Task<void> second = list->getData(2);
  ASSERT_TRUE(test::await(std::move(second)));
  // Page 2 is complete by now. The late answer is an empty page 1, so if it were applied, the list
  // would show no rows and page 1 instead of 3 rows and page 2.
  ASSERT_TRUE(test::releaseHeld(server));
  ASSERT_TRUE(test::await(std::move(first)));
  EXPECT_EQ(list->pages().page(), 2);
  EXPECT_EQ(list->table()->rowCount(), 3);
}

// A first load that failed says why and offers "Try again", never "No
// billing activity yet."; a later failure keeps the page shown.
TEST_F(AdminBillingTest, AFailedFirstLoadShowsWhyWithTryAgain) {
  signInAdmin();
  // Set before the app starts, so that the list's very first load meets it. The count of 1 lets
  // "Try again" succeed with the demo data.
  server.script("GET", "/api/school/billing/:id/", dev::Reply::json(500, R"({"message":"No"})"), 1);
  start();
  auto* list = open<BillingList>(QStringLiteral("/billings"));
  ASSERT_TRUE(list);
  ASSERT_TRUE(test::spinUntil([&] { return failure(list)->isVisible(); }));
  EXPECT_FALSE(emptyNotice(list)->isVisible());
  EXPECT_FALSE(list->table()->isVisible());
  auto* message = failure(list)->findChild<QLabel*>(QStringLiteral("error-message"));
  ASSERT_TRUE(message);
  // The text is the general one for a server error; the "No" sent by the server does not appear.
  EXPECT_EQ(message->text(), QStringLiteral("Something went wrong, please try again later."));
  EXPECT_TRUE(SnackBar::of(list)->current());
  auto* retry = failure(list)->findChild<BusyButton*>(QStringLiteral("try-again"));
  ASSERT_TRUE(retry);
  retry->click();
  ASSERT_TRUE(test::spinUntil([&] { return list->table()->rowCount() == 15 && !list->pages().loading(); }));
  EXPECT_FALSE(failure(list)->isVisible());
  EXPECT_TRUE(list->table()->isVisible());
  // Page 2 failing now leaves page 1 in place.
  server.script("GET", "/api/school/billing/:id/", dev::Reply::json(500, "{}"), 1);
  // The same failure has another result once rows are there: the error notice stays hidden and the
  // table keeps its page.
  ASSERT_TRUE(test::await(list->getData(2)));
  EXPECT_FALSE(failure(list)->isVisible());
  EXPECT_EQ(list->table()->rowCount(), 15);
}

// However many pages the school's billing fills, the page stays as wide as
// the window and the bar holds the ends and the pages around the one shown.
TEST_F(AdminBillingTest, ManyPagesStayInTheWindow) {
  // 10,020 transactions at 15 to a page make 668 pages, and 334 lies in the middle, where the bar
  // has to show both ends and the neighbours at once.
  signInAdmin();
  server.script("GET", "/api/school/billing/:id/",
                dev::Reply::json(200, R"({"data":[{"code":"TX-1","status":"success","amount":1500}],
                  "meta":{"current_page":334,"last_page":668,"per_page":15,"total":10020}})"));
  start();
  auto* list = open<BillingList>(QStringLiteral("/billings"));
  ASSERT_TRUE(list);
  ASSERT_TRUE(test::spinUntil([&] { return list->table()->rowCount() == 1 && !list->pages().loading(); }));
  for (const QSize size : {QSize(900, 700), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    app->resize(size);
    // Maps the widget's corner into the app's coordinates and asks for the whole rectangle to lie
    // inside the window. Being visible is not enough, since a widget may be visible and still
    // stick out.
    const auto inWindow = [&](QWidget* w) {
      return w->isVisible() &&
             QRect(QPoint(0, 0), size).contains(QRect(w->mapTo(app.get(), QPoint()), w->size()));
    };
    test::settlePosted();  // laid out
    // Would be larger than asked if the bar's minimum width pushed the window open, most likely at
    // 900.
    EXPECT_EQ(app->width(), size.width());
    EXPECT_TRUE(inWindow(list->table()));
    EXPECT_TRUE(inWindow(list->pageBar()));
    EXPECT_TRUE(inWindow(list->pageBar()->nextButton()));
    const std::vector<int> shown = list->pageBar()->shownPages();
    // Checked before `front()` and `back()`, which need a non-empty vector. The bar may show more
    // pages in the wide window, so there is a lower bound only.
    ASSERT_GE(shown.size(), 5u);
    EXPECT_EQ(shown.front(), 1);
    EXPECT_EQ(shown.back(), 668);
    EXPECT_TRUE(list->pageBar()->pageButton(334));
    EXPECT_TRUE(list->pageBar()->pageButton(335));
  }
}

// A server may put any number of transactions on a page: they show through
// the view, no widget of their own, each active one's link still working.
TEST_F(AdminBillingTest, TenThousandTransactionsMakeNoWidgetsOfTheirOwn) {
  // The measure is the number of widgets in the whole application with 1,000 rows and then with
  // 10,000. Equal counts mean that rows cost no widgets.
  signInAdmin();
  start();
  auto* list = open<BillingList>(QStringLiteral("/billings"));
  ASSERT_TRUE(list);
  ASSERT_TRUE(test::spinUntil([&] { return list->table()->rowCount() == 15 && !list->pages().loading(); }));
  // The window is on screen before anything is counted, so the view does its real work for the
  // rows in sight.
  EXPECT_TRUE(test::waitExposed(app.get()));
  // Every thousandth pays for the school's running subscription.
  const auto page = [](int rows) {
    // Builds one page of JSON with codes and amounts counting from 1. Rows 1000, 2000 and so on
    // carry the running subscription, so 1,000 rows give 1 link and 10,000 give 10.
    std::string body = R"({"data":[)";
    for (int i = 1; i <= rows; ++i) {
      if (i > 1) body += ',';
      body += R"({"code":"TX-)" + std::to_string(i) + R"(","status":"success","amount":)" +
              std::to_string(i) + (i % 1000 == 0 ? R"(,"subscription":{"id":"sub-s1"})" : "") + "}";
    }
    return body + R"(],"meta":{"current_page":1,"last_page":1}})";
  };
  qsizetype widgets[2] = {};
  for (const int rows : {1000, 10000}) {
    SCOPED_TRACE(rows);
    server.script("GET", "/api/school/billing/:id/", dev::Reply::json(200, page(rows)), 1);
    ASSERT_TRUE(test::await(list->getData(1)));
    ASSERT_EQ(list->table()->rowCount(), rows);
    // Brings the last rows into view before counting, so widgets made on demand while scrolling
    // would be included.
    list->table()->scrollToBottom();
    QCoreApplication::processEvents();
    // The comparison serves as the index: false stores the smaller run at 0, true the larger one
    // at 1.
    widgets[rows == 10000] = QApplication::allWidgets().size();
    EXPECT_EQ(cell(list, rows - 1, 0), QStringLiteral("TX-%1").arg(rows));
    EXPECT_EQ(linkRows(list).size(), static_cast<std::size_t>(rows / 1000));
  }
  EXPECT_EQ(widgets[1], widgets[0]);
  EXPECT_EQ(cell(list, 9999, 2), QStringLiteral("KES 10,000"));
  // Index 9999 is transaction 10,000, a multiple of 1,000, and therefore has a link to click.
  clickLink(list, 9999);
  EXPECT_EQ(router().location(), QStringLiteral("/account-details"));
}

}  // namespace
}  // namespace ovk::admin
