/*
 * Tests the billing history screen: paging through the subscriptions, the format of the rows,
 * status colours, the empty and error states, and columns that line up with their titles. A test
 * scripts the server's list first, since opening the screen already loads it, and then reads the
 * widgets by object name. The list arrives whole and is divided into pages on the client. Each
 * page turn builds a new table and leaves the old one to be deleted later, so widgets are looked
 * up again after a turn and posted events are run before rows are counted.
 */
#include "ui/student/screens/billing/billing_screen.h"

#include "core/student/flows/billing_history_flow.h"
#include "support/account_fixture.h"
#include "support/answers.h"
#include "support/layout_check.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/style/theme.h"

#include <QComboBox>
#include <QPointer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace ovk::student {
namespace {

using dev::Reply;

// `count` subscriptions "s-1" ... in the server's order.
std::string listOf(int count) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  // Ids count from 1, so a list of 51 ends with "s-51", one entry more than the starting page size
  // of 50.
  for (int i = 1; i <= count; ++i) list.push_back({{"id", "s-" + std::to_string(i)}, {"status", "active"}});
  return nlohmann::ordered_json{{"subscriptions", list}}.dump();
}

class BillingScreenTest : public test::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
  }
  // Waits for the load to end, not to succeed, so the error cases can use it too. Scripts have to
  // be set before the call, and the caller owns the screen.
  std::unique_ptr<BillingScreen> open() {
    auto screen = std::make_unique<BillingScreen>(StudentContext{auth, nullptr}, card(QStringLiteral("p-1")));
    screen->resize(1280, 800);
    test::spinUntil([&] { return !screen->flow()->loading(); });
    return screen;
  }
  // "<range> rows=<n> first previous next last" (each pager icon as + or -).
  static QString pager(BillingScreen& screen) {
    test::settlePosted();  // the old body goes later
    auto* range = screen.findChild<QLabel*>(QStringLiteral("range"));
    // Without a pager there are no page buttons either, so this has to return before they are
    // looked up and used.
    if (!range) return QStringLiteral("(no pager)");
    QString out = range->text() + QStringLiteral(" rows=") +
                  QString::number(screen.findChildren<QWidget*>(QStringLiteral("billing-row")).size());
    for (const char* name : {"first-page", "previous-page", "next-page", "last-page"})
      out += screen.findChild<QToolButton*>(QString::fromLatin1(name))->isEnabled() ? QStringLiteral(" +")
                                                                                    : QStringLiteral(" -");
    return out;
  }
  // click() does nothing on a disabled button, so a press turns the page only where pager() shows
  // a plus for it.
  static void press(BillingScreen& screen, const char* name) {
    screen.findChild<QToolButton*>(QString::fromLatin1(name))->click();
  }
};

// At 50 to a page, 51 entries make two pages, the second with a single row. On an end page the two
// icons that point past it are disabled.
TEST_F(BillingScreenTest, PagesFiftyOneEntries) {
  server.script("GET", "/api/subscriptions", Reply::json(200, listOf(51)));
  auto screen = open();
  EXPECT_EQ(pager(*screen), QStringLiteral("1–50 of 51 rows=50 - - + +"));
  press(*screen, "next-page");
  EXPECT_EQ(pager(*screen), QStringLiteral("51–51 of 51 rows=1 + + - -"));
  press(*screen, "first-page");
  EXPECT_EQ(pager(*screen), QStringLiteral("1–50 of 51 rows=50 - - + +"));
  press(*screen, "last-page");
  EXPECT_EQ(pager(*screen), QStringLiteral("51–51 of 51 rows=1 + + - -"));
}

// A page turn lets the old table go for a later turn; the page deleted
// before that turn takes it along.
TEST_F(BillingScreenTest, ATableLetGoDiesWithItsPage) {
  server.script("GET", "/api/subscriptions", Reply::json(200, listOf(51)));
  auto screen = open();
  // A QPointer becomes null once its widget is destroyed, so it can tell the old table's end
  // without touching freed memory.
  const QPointer<QWidget> before = screen->findChild<QWidget*>(QStringLiteral("billing-history"));
  ASSERT_TRUE(before);
  press(*screen, "next-page");
  // No posted events have run since the press, so the old table is still alive, yet a lookup by
  // name already finds the new one.
  ASSERT_TRUE(before);
  ASSERT_NE(screen->findChild<QWidget*>(QStringLiteral("billing-history")), before.data());
  // No event loop runs after this, so the old table can only be gone if it was still a child of
  // the screen and was destroyed along with it.
  screen.reset();
  EXPECT_FALSE(before);
}

TEST_F(BillingScreenTest, ChangingThePageSizeReturnsToPageOne) {
  server.script("GET", "/api/subscriptions", Reply::json(200, listOf(51)));
  auto screen = open();
  auto* sizes = screen->findChild<QComboBox*>(QStringLiteral("page-size"));
  // activated() reports a choice made by the user and is not sent when code sets the index, so it
  // is emitted by hand. findData() finds the entry by its stored value, not by its text.
  Q_EMIT sizes->activated(sizes->findData(10));
  press(*screen, "next-page");
  press(*screen, "next-page");
  // Two turns at 10 to a page lead to page 3, entries 21 to 30, with pages on both sides, so all
  // four icons are enabled.
  EXPECT_EQ(pager(*screen), QStringLiteral("21–30 of 51 rows=10 + + + +"));
  // The pager is built again with the page, so the combo box found earlier may be gone by now.
  sizes = screen->findChild<QComboBox*>(QStringLiteral("page-size"));
  Q_EMIT sizes->activated(sizes->findData(25));
  EXPECT_EQ(pager(*screen), QStringLiteral("1–25 of 51 rows=25 - - + +"));
  screen->flow()->setPageSize(7);  // not offered: nothing changes
  EXPECT_EQ(screen->flow()->pageSize(), 25);
}

TEST_F(BillingScreenTest, NoSubscriptionsShowTheEmptyStateWithoutAPager) {
  server.script("GET", "/api/subscriptions", Reply::json(200, R"({"subscriptions":[]})"));
  auto screen = open();
  EXPECT_NE(screen->findChild<QWidget*>(QStringLiteral("billing-empty")), nullptr);
  EXPECT_EQ(pager(*screen), QStringLiteral("(no pager)"));
}

TEST_F(BillingScreenTest, RowFormatsAndDefaults) {
  // Rows show local time, so the zone is fixed for the test: 21:05:09Z on January 4 is three hours
  // later in Nairobi, 12:05:09 AM on January 5. tzset() makes the C library read the changed
  // variable.
  const QByteArray zone = qgetenv("TZ");
  qputenv("TZ", "Africa/Nairobi");  // UTC+3 all year
  tzset();
  // The amount comes once as text and once as a number, and both must end up with two decimals.
  // The last two entries leave fields out to bring up the defaults.
  server.script("GET", "/api/subscriptions", Reply::json(200, R"({"subscriptions":[
    {"id":"ab12-cd34-ef56","status":"active","plan":"monthly","amount":"1500.00","currency":"KES",
     "created_at":"2025-01-04T21:05:09Z"},
    {"id":"abcd","status":"pending","plan":"termly","amount":5000,"currency":"USD","created_at":"2025-01-05T09:00:00Z"},
    {"id":"x1","status":"suspended","created_at":"2025-01-05T10:07:00Z"},
    {"status":"paused"}]})"));
  auto screen = open();
  const auto rows = screen->findChildren<QWidget*>(QStringLiteral("billing-row"));
  ASSERT_EQ(rows.size(), 4);
  // The code is the id without dashes, in capitals and cut to six characters: ab12-cd34-ef56 gives
  // AB12CD, while the shorter abcd stays whole as ABCD.
  const char* expected[] = {
      "AB12CD|Monthly Subscription|KES 1500.00|January 5, 2025 at 12:05:09 AM",
      "ABCD|Termly Subscription|USD 5000.00|January 5, 2025 at 12:00:00 PM",
      "X1|Subscription|KES 0.00|January 5, 2025 at 1:07:00 PM",
      "|Subscription|KES 0.00|—",
  };
  for (int i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    QStringList cells;
    for (const char* name : {"code", "item", "amount", "date"})
      cells << rows[i]->findChild<QLabel*>(QString::fromLatin1(name))->text();
    EXPECT_EQ(cells.join(u'|'), QString::fromUtf8(expected[i]));
  }
  struct Colour {
    const char* status;
    QRgb color;
  } colours[] = {{"active", theme::kActiveGreen}, {"pending", theme::kAmber},
                 {"expired", theme::kRed},        {"cancelled", theme::kRed},
                 {"suspended", theme::kRed},      {"paused", theme::withAlpha(theme::kBlack, 97)}};
  // Asks the colour function directly, so it also covers statuses that none of the rows above
  // have, such as expired and cancelled.
  for (const auto& c : colours) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(BillingScreen::statusColor(QString::fromLatin1(c.status)), c.color);
  }
  // An empty value is treated as if the variable had not been set. The second tzset() is needed
  // for the old zone to take effect again.
  if (zone.isEmpty())
    qunsetenv("TZ");
  else
    qputenv("TZ", zone);
  tzset();
}

TEST_F(BillingScreenTest, FailedLoadsShowTheErrorBlockUntilTryAgainSucceeds) {
  struct Case {
    const char* name;
    Reply reply;
    const char* message;  // nullptr: whatever the session's end says
  } cases[] = {
      {"server error", Reply::json(500, R"({"message":"down"})"), "down"},
      {"signed out", Reply::json(401, R"({"message":"Unauthenticated."})"), nullptr},
      {"malformed", Reply::json(200, "not json"), "Something went wrong, please try again later."},
      {"dropped",
       [] {
         Reply r = Reply::json(200, "{}");
         r.fault = Reply::Fault::DropConnection;
         return r;
       }(),
       "Unable to connect to Server."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.clearScripts();
    server.script("GET", "/api/subscriptions", c.reply);
    auto screen = open();
    test::settlePosted();
    auto* retry = screen->findChild<BusyButton*>(QStringLiteral("try-again"));
    ASSERT_NE(retry, nullptr);
    EXPECT_FALSE(screen->findChild<QLabel*>(QStringLiteral("error-title"))->text().isEmpty());
    // The model's words: never the status, the address or the reply's body.
    const QString message = screen->findChild<QLabel*>(QStringLiteral("error-message"))->text();
    if (c.message) {
      EXPECT_EQ(message, QString::fromUtf8(c.message));
    }
    EXPECT_FALSE(message.contains(QStringLiteral("HTTP")) || message.contains(u'{') ||
                 message.contains(QStringLiteral("127.0.0.1")))
        << message.toStdString();
    // From here on the server gives its demo answer, and the emptied log leaves only the retry to
    // be counted.
    server.clearScripts();
    server.clearRequests();
    retry->click();
    screen->flow()->load();  // ignored: the first retry is running
    test::spinUntil([&] { return !screen->flow()->loading(); });
    // Only the retry's; the header's account menu fetches the cards on its own time.
    EXPECT_EQ(requestsTo("/api/subscriptions"), std::size_t{1});
    // The demo family's whole history on page 1.
    EXPECT_EQ(pager(*screen), QStringLiteral("1–15 of 15 rows=15 - - - -"));
    EXPECT_EQ(screen->flow()->page(), 1);
  }
}

// The column titles stand over their columns, with or without the rows'
// scroll bar, and nothing is cut at any window size.
TEST_F(BillingScreenTest, TitlesStayOverTheirColumnsAtEverySize) {
  server.script("GET", "/api/subscriptions", Reply::json(200, listOf(51)));
  auto screen = open();
  screen->show();
  const char* cells[] = {"code", "item", "amount", "date"};
  for (const QSize size : {QSize(900, 700), QSize(1280, 800), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    screen->resize(size);
    EXPECT_TRUE(test::spinUntil([&] { return screen->size() == size; }));
    test::settlePosted();
    auto* table = screen->findChild<QWidget*>(QStringLiteral("billing-table"));
    auto* row = screen->findChild<QWidget*>(QStringLiteral("billing-row"));
    ASSERT_TRUE(table && row);
    // Title i is paired with cells[i] below, so the titles must have been created in the same
    // order as the names in that array.
    const auto titles = table->findChildren<QLabel*>(QStringLiteral("column-title"));
    ASSERT_EQ(titles.size(), 4);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(cells[i]);
      auto* cell = row->findChild<QWidget*>(QString::fromLatin1(cells[i]));
      ASSERT_TRUE(cell);
      // A cell's box is its column: the code's text sits inside a box as wide.
      QWidget* box = cell->parentWidget() == row ? cell : cell->parentWidget();
      // Titles and cells have different parents, so both are mapped to the table before their left
      // edges are compared.
      EXPECT_EQ(titles[i]->mapTo(table, QPoint()).x(), box->mapTo(table, QPoint()).x());
      EXPECT_EQ(titles[i]->width(), box->width());
    }
    const auto problems = test::checkLayout(screen.get());
    EXPECT_TRUE(problems.isEmpty()) << test::describe(problems).toStdString();
    shoot(screen.get(), QStringLiteral("billing-%1").arg(size.width()));
  }
}

// No script is set, so the picture shows the demo family's own history.
TEST_F(BillingScreenTest, Screenshot) {
  auto screen = open();
  screen->show();
  shoot(screen.get(), QStringLiteral("billing_history"));
}

}  // namespace
}  // namespace ovk::student
