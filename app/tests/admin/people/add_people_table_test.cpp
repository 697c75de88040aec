/*
 * Fills in the table at "/students/add/multiple", which adds several students at once, and
 * compares the rows left in it with the requests the server received. A submit first checks every
 * row and sends nothing if one is invalid, then creates the students row by row and stops at the
 * first that fails. Created rows leave the table while the others keep their text, so submitting
 * again sends only what is left. Once all are created, the people list comes back with the success
 * message.
 */
#include "ui/admin/people/add_people_table.h"

#include "support/answers.h"
#include "support/people_fixture.h"
#include "ui/admin/people/people_list.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/inputs/table_text_field.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ovk::admin {
namespace {

class AddPeopleTableTest : public test::PeopleTest {
 protected:
  AddPeopleTable* openTable() { return open<AddPeopleTable>(QStringLiteral("/students/add/multiple")); }
  // Types with real key events, which respect a read-only field and the length limit as a user's
  // typing would. The field is cleared first, so the text replaces what was there.
  static void type(AddPeopleTable* t, int row, const QString& key, const QString& text) {
    TableTextField* f = t->cell(row, key);
    ASSERT_TRUE(f);
    QTest::mouseClick(f->lineEdit(), Qt::LeftButton);
    f->lineEdit()->clear();
    QTest::keyClicks(f->lineEdit(), text);
  }
  // The last name and the password are the same for every row, so only the first name and the
  // number tell rows apart.
  static void fillRow(AddPeopleTable* t, int row, const QString& first, const QString& number) {
    type(t, row, QStringLiteral("first_name"), first);
    type(t, row, QStringLiteral("last_name"), QStringLiteral("Demo"));
    type(t, row, QStringLiteral("student_number"), number);
    type(t, row, QStringLiteral("password"), QStringLiteral("password1"));
  }
  // The cell is used without a null check, so the row and the key must exist.
  static QString value(AddPeopleTable* t, int row, const char* key) {
    return t->cell(row, QLatin1String(key))->value();
  }
};

TEST_F(AddPeopleTableTest, RowsOfANewPageAndDeletingOne) {
  signInAdmin();
  start();
  AddPeopleTable* table = openTable();
  ASSERT_TRUE(table);
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->number(0)->text(), QStringLiteral("1"));
  EXPECT_EQ(table->number(1)->text(), QStringLiteral("2"));
  EXPECT_FALSE(table->deleteButton(0)->isVisible());
  EXPECT_TRUE(table->deleteButton(1)->isVisible());

  QTest::mouseClick(table->addRowButton(), Qt::LeftButton);
  ASSERT_EQ(table->rowCount(), 3);
  fillRow(table, 1, QStringLiteral("Second"), QStringLiteral("S-2"));
  fillRow(table, 2, QStringLiteral("Third"), QStringLiteral("S-3"));
  // With the middle of three rows deleted, the third moves up with its text and its number changes
  // from 3 to 2.
  QTest::mouseClick(table->deleteButton(1), Qt::LeftButton);
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->number(1)->text(), QStringLiteral("2"));
  EXPECT_EQ(value(table, 1, "first_name"), QStringLiteral("Third"));
  EXPECT_EQ(value(table, 1, "student_number"), QStringLiteral("S-3"));
  // New passwords keep to what the sign-in page takes.
  type(table, 1, QStringLiteral("password"), QStringLiteral("123456789012345678901"));
  EXPECT_EQ(value(table, 1, "password"), QStringLiteral("12345678901234567890"));
}

TEST_F(AddPeopleTableTest, AnUntouchedRowStopsTheSubmit) {
  signInAdmin();
  start();
  AddPeopleTable* table = openTable();
  ASSERT_TRUE(table);
  fillRow(table, 0, QStringLiteral("First"), QStringLiteral("S-1"));
  // Seven characters are below the minimum length, so the filled row has an error of its own
  // besides the four of the empty one.
  type(table, 0, QStringLiteral("password"), QStringLiteral("1234567"));
  server.clearRequests();
  QTest::mouseClick(table->submitButton(), Qt::LeftButton);
  // That nothing was sent can be told only once the traffic has come to rest, as a request could
  // still be on its way right after the click.
  ASSERT_TRUE(test::waitUntilQuiet());
  EXPECT_TRUE(bodiesTo("/api/students/quick-create").empty());
  EXPECT_EQ(table->cell(0, QStringLiteral("password"))->errorText(), validators::kMinLengthMessage);
  for (const char* key : {"first_name", "last_name", "student_number", "password"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(table->cell(1, QLatin1String(key))->errorText(), validators::kRequiredMessage);
  }
}

TEST_F(AddPeopleTableTest, AFailureWithoutARefusalKeepsWhatWasTyped) {
  signInAdmin();
  start();
  AddPeopleTable* table = openTable();
  ASSERT_TRUE(table);
  fillRow(table, 0, QStringLiteral("Zawadi"), QStringLiteral("ADM-7001"));
  fillRow(table, 1, QStringLiteral("Imani"), QStringLiteral("ADM-7002"));
  // The second row fails: the first is created and leaves, the count is told with the failure.
  auto calls = std::make_shared<int>(0);
  server.script("POST", "/api/students/quick-create", [calls](const dev::RecordedRequest&) {
    return ++*calls == 1 ? dev::Reply::json(201, R"({"student":{"id":901}})") : dev::Reply::json(503, "{}");
  });
  QTest::mouseClick(table->submitButton(), Qt::LeftButton);
  // The row count alone would be too early: the first row may already have left while the second
  // request still runs.
  ASSERT_TRUE(test::spinUntil([&] { return !table->loading() && table->rowCount() == 1; }));
  EXPECT_EQ(table->rowCount(), 1);
  EXPECT_EQ(value(table, 0, "first_name"), QStringLiteral("Imani"));
  EXPECT_EQ(value(table, 0, "password"), QStringLiteral("password1"));
  ASSERT_TRUE(SnackBar::of(table)->current());
  EXPECT_EQ(SnackBar::of(table)->current()->title(), QStringLiteral("An error has occurred."));
  // Only the beginning is compared, because the words for the failure itself follow the count.
  EXPECT_TRUE(snackMessage(table).startsWith(QStringLiteral("1 of 2 students was added. ")))
      << snackMessage(table).toStdString();
}

TEST_F(AddPeopleTableTest, TheSecondOfThreeRefused) {
  signInAdmin();
  start();
  auto* list = open<PeopleList>(QStringLiteral("/students"));
  ASSERT_TRUE(list);
  // The choice changes the page by itself, so the table is taken from the view once it has become
  // the current page.
  list->onAddChoice(QStringLiteral("multiple"));
  AddPeopleTable* table = nullptr;
  ASSERT_TRUE(
      test::spinUntil([&] { return (table = qobject_cast<AddPeopleTable*>(app->view().currentPage())); }));
  QTest::mouseClick(table->addRowButton(), Qt::LeftButton);
  fillRow(table, 0, QStringLiteral("Zawadi"), QStringLiteral("ADM-6001"));
  fillRow(table, 1, QStringLiteral("Amani"), QStringLiteral("ADM-1005"));  // taken in the demo
  fillRow(table, 2, QStringLiteral("Imani"), QStringLiteral("ADM-6003"));
  server.clearRequests();
  // Only the first create is held back, which keeps the table loading for as long as the checks
  // below need. The later ones get the demo's own answers, among them the refusal of ADM-1005.
  server.script("POST", "/api/students/quick-create", test::heldAnswer(R"({"student":{"id":900}})", 201), 1);
  QTest::mouseClick(table->submitButton(), Qt::LeftButton);
  // While the requests run, rows and cells are inert.
  EXPECT_TRUE(table->loading());
  QTest::mouseClick(table->addRowButton(), Qt::LeftButton);
  QTest::mouseClick(table->deleteButton(2), Qt::LeftButton);
  EXPECT_EQ(table->rowCount(), 3);
  QTest::keyClicks(table->cell(2, QStringLiteral("first_name"))->lineEdit(), QStringLiteral("x"));
  // The double click would select the word and Backspace would delete it, so deleting is tried as
  // well as typing.
  QTest::mouseDClick(table->cell(2, QStringLiteral("first_name"))->lineEdit(), Qt::LeftButton);
  QTest::keyClick(table->cell(2, QStringLiteral("first_name"))->lineEdit(), Qt::Key_Backspace);
  EXPECT_EQ(value(table, 2, "first_name"), QStringLiteral("Imani"));
  // Nothing would end the loading without this release, so it must come before the wait.
  ASSERT_TRUE(test::releaseHeld(server));
  ASSERT_TRUE(test::spinUntil([&] { return !table->loading(); }));

  // The created first row left the table; the refusal shows under its row only.
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(value(table, 0, "first_name"), QStringLiteral("Amani"));
  EXPECT_EQ(table->cell(0, QStringLiteral("student_number"))->errorText(),
            QStringLiteral("The admission number has already been taken."));
  // The third row shows no error because it was never sent: the refusal of the second ended the
  // run, which is why only two requests are counted.
  EXPECT_EQ(table->cell(1, QStringLiteral("student_number"))->errorText(), std::nullopt);
  EXPECT_EQ(bodiesTo("/api/students/quick-create").size(), 2u);
  // Not every row was created: no success, the count of those that were.
  ASSERT_TRUE(SnackBar::of(table)->current());
  EXPECT_NE(SnackBar::of(table)->current()->type(), CustomSnackBarType::success());
  // The row is named by its place in the table as it now stands: the refused row was number 2 and
  // became 1 when the created one left.
  EXPECT_EQ(snackMessage(table),
            QStringLiteral("1 of 3 students was added; row 1 was not: correct it and submit again."));
  EXPECT_FALSE(table->cell(0, QStringLiteral("first_name"))->lineEdit()->isReadOnly());

  // The second submit sends only the rows left, each once.
  type(table, 0, QStringLiteral("student_number"), QStringLiteral("ADM-6002"));
  server.clearRequests();
  QTest::mouseClick(table->submitButton(), Qt::LeftButton);
  ASSERT_TRUE(
      test::spinUntil([&] { return qobject_cast<PeopleList*>(app->view().currentPage()) != nullptr; }));
  const auto bodies = bodiesTo("/api/students/quick-create");
  ASSERT_EQ(bodies.size(), 2u);
  // The text is searched as one piece, so it also fixes the order of the fields and the school id,
  // and shows that the corrected number was sent.
  EXPECT_NE(bodies[0].find(
                R"("first_name":"Amani","last_name":"Demo","school_id":"1","admission_number":"ADM-6002")"),
            std::string::npos);
  EXPECT_NE(bodies[1].find("ADM-6003"), std::string::npos);
  // The table's page is no longer the current one, so the message is read through the list now
  // shown.
  auto* back = qobject_cast<PeopleList*>(app->view().currentPage());
  EXPECT_EQ(snackMessage(back), QStringLiteral("New Students added successfully."));
}

// A long table refused low down: the refused row, first once the created
// rows left, comes into view with its message, wherever the page was scrolled.
TEST_F(AddPeopleTableTest, ARefusedRowComesIntoView) {
  signInAdmin();
  start();
  AddPeopleTable* table = openTable();
  ASSERT_TRUE(table);
  constexpr int kRows = 20;
  while (table->rowCount() < kRows) table->addRow();
  // Row 2 gets the taken number. Rows 0 and 1 are created before it and leave, so 18 of the 20
  // rows stay and the refused one is then row 0.
  for (int i = 0; i < kRows; ++i) {
    for (const char* key : {"first_name", "last_name", "password"})
      table->cell(i, QLatin1String(key))->lineEdit()->setText(QStringLiteral("student-%1").arg(i));
    // ADM-1005 belongs to a demo student already.
    table->cell(i, QStringLiteral("student_number"))
        ->lineEdit()
        ->setText(i == 2 ? QStringLiteral("ADM-1005") : QStringLiteral("ADM-83%1").arg(i));
  }
  // The new rows must be laid out first, or the scroll bar would not know its range yet.
  test::settlePosted();
  QScrollBar* bar = table->scrollArea()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum());  // where "Submit" is
  table->submit();
  ASSERT_TRUE(test::spinUntil([&] { return !table->loading(); }));
  // The removed rows and the scrolling have to settle too before positions are measured.
  test::settlePosted();
  ASSERT_EQ(table->rowCount(), kRows - 2);
  TableTextField* refused = table->cell(0, QStringLiteral("student_number"));
  EXPECT_EQ(refused->errorText(), QStringLiteral("The admission number has already been taken."));
  QWidget* viewport = table->scrollArea()->viewport();
  // The row's position is mapped into the viewport's coordinates, so the check asks for the whole
  // row to be visible, not just its top edge.
  const QRect line(table->line(0)->mapTo(viewport, QPoint(0, 0)), table->line(0)->size());
  EXPECT_TRUE(viewport->rect().contains(line))
      << "row at " << line.y() << ".." << line.bottom() << ", view 0.." << viewport->height();
}

// A long table is checked a slice at a time: the window has turns before
// the last row is checked, and a row left empty still stops the submit.
TEST_F(AddPeopleTableTest, ALongTableIsCheckedWithoutHoldingTheWindow) {
  signInAdmin();
  start();
  AddPeopleTable* table = openTable();
  ASSERT_TRUE(table);
  constexpr int kRows = 600;
  while (table->rowCount() < kRows) table->addRow();
  // The loop stops one short, so row 599 stays empty and is the only invalid one.
  for (int i = 0; i + 1 < kRows; ++i) {
    for (const char* key : {"first_name", "last_name", "student_number", "password"})
      table->cell(i, QLatin1String(key))->lineEdit()->setText(QStringLiteral("student-%1").arg(i));
  }
  int turns = 0;
  // A timer of 0 ms fires whenever the event loop gets a turn, so its count shows whether the
  // check let the window work in between.
  QTimer idleTurn;
  QObject::connect(&idleTurn, &QTimer::timeout, [&] { ++turns; });
  idleTurn.start(0);
  server.clearRequests();
  table->submit();
  EXPECT_TRUE(table->loading());
  // Right after submit() returns, the last row has no error yet, which shows that the check has
  // not reached it.
  EXPECT_EQ(table->cell(kRows - 1, QStringLiteral("first_name"))->errorText(), std::nullopt);
  ASSERT_TRUE(test::spinUntil([&] { return !table->loading(); }));
  EXPECT_GT(turns, 0);
  EXPECT_EQ(table->cell(kRows - 1, QStringLiteral("first_name"))->errorText(), validators::kRequiredMessage);
  // The row just before it is filled in and must stay without an error.
  EXPECT_EQ(table->cell(kRows - 2, QStringLiteral("first_name"))->errorText(), std::nullopt);
  EXPECT_TRUE(bodiesTo("/api/students/quick-create").empty());
  // A submit stopped by the check leaves every row in place.
  EXPECT_EQ(table->rowCount(), kRows);
}

}  // namespace
}  // namespace ovk::admin
