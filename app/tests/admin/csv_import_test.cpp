/*
 * Takes CSV files through the import dialog of the students or teachers list, from the choice of a
 * file to the bodies sent to the server. Picking a file turns it into rows that are ready or
 * skipped, and "Import" then sends the ready ones in file order. A refused row stops the run and
 * is not sent again, while a row that failed for another reason stays in line for the next
 * "Import". `openDialog` has to come first, as it sets the `list` and `shown` that the other
 * helpers use. Requests are cleared before a run, so that the bodies found afterwards belong to
 * that run alone.
 */
#include "admin/people/csv_import_dialog.h"
#include "admin/people/people_list.h"
#include "people_fixture.h"
#include "shared/components/buttons/busy_button.h"
#include "shared/components/popup_form/popup_form.h"

#include <QLabel>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace ovk::admin {
namespace {

// Works for both sides: students and teachers share the dialog and differ in route, columns and
// the address the rows go to.
class CsvImportTest : public test::PeopleTest {
 protected:
  // Opens the side's import dialog from its list.
  CsvImportPanel* openDialog(bool students) {
    list = open<PeopleList>(students ? QStringLiteral("/students") : QStringLiteral("/teachers"));
    if (!list) return nullptr;
    // The list's own first load is over before the dialog opens, so it does not mix with the
    // requests and rows the tests look at later.
    test::spinUntil([&] { return !list->pages().loading() && !list->pages().rows().empty(); });
    list->onAddChoice(QStringLiteral("csv"));
    shown = dialog<PopupForm>(QStringLiteral("csv-import-dialog"));
    // Null when the list or the dialog did not appear, or when the popup holds another form; the
    // callers assert on it.
    return shown ? qobject_cast<CsvImportPanel*>(shown->form()) : nullptr;
  }
  static bool idle(CsvImportPanel* panel) { return !panel->busy(); }
  void pickFile(CsvImportPanel* panel) {
    // The popup's submit button is the one that chooses a file; "Import" is a separate button on
    // the panel.
    QTest::mouseClick(shown->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return idle(panel); }));
  }
  void importRows(CsvImportPanel* panel) {
    QTest::mouseClick(panel->importButton(), Qt::LeftButton);
    // The click may return before the run has begun, and an idle panel would then pass for a
    // finished one. So the start is awaited first, for up to two seconds. A run short enough to be
    // missed between two looks is covered by the check for idle.
    ASSERT_TRUE(test::spinUntil([&] { return panel->import().running(); }, std::chrono::seconds(2)) ||
                idle(panel));
    ASSERT_TRUE(test::spinUntil([&] { return idle(panel); }));
  }
  // The outcome is the last column, whichever side is open. A row without such a cell gives an
  // empty text.
  static QString outcome(CsvImportPanel* panel, int row) {
    QTableWidget* t = panel->rowsTable();
    QTableWidgetItem* item = t->item(row, t->columnCount() - 1);
    return item ? item->text() : QString();
  }

  PeopleList* list = nullptr;
  // Turns null when the closed dialog is destroyed, which the tests use to see that it is gone.
  QPointer<PopupForm> shown;
};

TEST_F(CsvImportTest, FilesToPreviewAndBodies) {
  signInAdmin();
  start();
  // One row is a whole path through the dialog: the file, the message, the number of ready rows,
  // the skipped lines with reasons, and the exact JSON sent. The order of keys in the bodies
  // matters, since they are compared as text. An admission number is sent twice, also as the
  // student number, and phones 712345678 and 0712345678 both leave as 0712345678.
  struct Case {
    const char* name;
    bool students;
    std::optional<QByteArray> file;  // nothing: the file dialog is cancelled
    QString message;                 // the dialog's message, empty when none
    int ready;
    std::vector<std::pair<int, QString>> skipped;  // line, reason
    std::vector<std::string> bodies;               // sent by "Import"
  } cases[] = {
      {"semicolons and a byte order mark",
       true,
       QByteArray("\xEF\xBB\xBF"
                  "First;Last;Adm;Password\r\nZawadi;Mwangi;ADM-3001;zawadi2026\r\nImani;Chege;ADM-3002;"
                  "imani20266\r\n"),
       {},
       2,
       {},
       {R"({"first_name":"Zawadi","last_name":"Mwangi","school_id":"1","admission_number":"ADM-3001","student_number":"ADM-3001","password":"zawadi2026"})",
        R"({"first_name":"Imani","last_name":"Chege","school_id":"1","admission_number":"ADM-3002","student_number":"ADM-3002","password":"imani20266"})"}},
      {"quotes keep a comma and JSON text inside one value",
       true,
       QByteArray("h,h,h,h\n\"Otieno, "
                  "Jr\",\"\"\"},\"\"school_id\"\":\"\"9\",ADM-3003,otieno2026\nA,B,ADM-3004,abcdefgh\n"),
       {},
       2,
       {},
       {R"({"first_name":"Otieno, Jr","last_name":"\"},\"school_id\":\"9","school_id":"1","admission_number":"ADM-3003","student_number":"ADM-3003","password":"otieno2026"})",
        R"({"first_name":"A","last_name":"B","school_id":"1","admission_number":"ADM-3004","student_number":"ADM-3004","password":"abcdefgh"})"}},
      {"a header and one person are too few",
       true,
       QByteArray("h,h,h,h\nA,B,ADM-3005,abcdefgh\n"),
       QStringLiteral("File cannot be empty."),
       0,
       {},
       {}},
      {"not UTF-8",
       true,
       QByteArray("h,h,h,h\nA,B,X,p\xC3\x28wwwwww\nC,D,Y,abcdefgh\n"),
       QStringLiteral("The file is not valid UTF-8 text."),
       0,
       {},
       {}},
      {"wrong cell count, empty cell, short and long password reported with their lines",
       true,
       QByteArray("h,h,h,h\n\nA,B,ADM-3006\nC,D,ADM-3007,short\n\"E\nF\",G,ADM-3008,abcdefghijklmnopqrstu\nH,"
                  " ,ADM-3009,abcdefgh\nI,J,ADM-3010,abcdefghijklmnopqrst\n"),
       {},
       1,
       {{3, QStringLiteral("It has 3 cells; 4 are needed.")},
        {4, QStringLiteral("The password is shorter than 8 characters.")},
        {5, QStringLiteral("The password is longer than 20 characters.")},
        {7, QStringLiteral("The Last Name cell is empty.")}},
       {R"({"first_name":"I","last_name":"J","school_id":"1","admission_number":"ADM-3010","student_number":"ADM-3010","password":"abcdefghijklmnopqrst"})"}},
      {"a phone with or without its zero",
       false,
       QByteArray(
           "h,h,h,h,h\nRuth,K,712345678,ruth@x.test,ruthteach26\nSam,M,0712345678,sam@x.test,samteach26\n"),
       {},
       2,
       {},
       {R"({"first_name":"Ruth","last_name":"K","school_id":"1","phone":"0712345678","email":"ruth@x.test","password":"ruthteach26"})",
        R"({"first_name":"Sam","last_name":"M","school_id":"1","phone":"0712345678","email":"sam@x.test","password":"samteach26"})"}},
      {"a cancelled file dialog", true, std::nullopt, {}, 0, {}, {}},
      // A file that cannot be opened: the file system's words.
      {"an unreadable file",
       true,
       QByteArray("missing"),
       QStringLiteral("No such file or directory"),
       0,
       {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CsvImportPanel* panel = openDialog(c.students);
    ASSERT_TRUE(panel);
    // Clears the previous case's choice; left without an answer, the file dialog behaves as
    // cancelled.
    files->answer.reset();
    if (c.file) pick(*c.file);
    // The content "missing" is a mark for this case and is not imported: the answer is replaced by
    // a path at which no file was made, so opening it fails.
    if (c.file == QByteArray("missing")) files->answer = folder.file(QStringLiteral("gone.csv"));
    pickFile(panel);
    EXPECT_EQ(panel->messageLabel()->isVisible(), !c.message.isEmpty());
    // A part of the text is enough, because the dialog may put words of its own around the file
    // system's.
    if (!c.message.isEmpty())
      EXPECT_TRUE(panel->messageLabel()->text().contains(c.message))
          << panel->messageLabel()->text().toStdString();
    EXPECT_EQ(panel->import().count(PeopleImport::State::Ready), c.ready);
    std::vector<std::pair<int, QString>> skipped;
    // Skipped rows are compared in the order of the file and with their reasons, so a lost or
    // doubled report fails as well.
    for (const auto& r : panel->import().rows())
      if (r.state == PeopleImport::State::Skipped) skipped.emplace_back(r.line, r.reason);
    EXPECT_EQ(skipped, c.skipped);
    // No password shows in the preview.
    for (int r = 0; r < panel->rowsTable()->rowCount(); ++r) {
      const QString shownPassword =
          panel->rowsTable()->item(r, panel->rowsTable()->columnCount() - 2)->text();
      // The mask is eight bullets whatever the password's length, so the preview does not give the
      // length away. The column is the last but one, just before the outcome.
      EXPECT_TRUE(shownPassword.isEmpty() || shownPassword == QString(8, QChar(0x2022)));
    }
    EXPECT_EQ(panel->importButton()->isVisible(), c.ready > 0);
    const std::string path = c.students ? "/api/students/quick-create" : "/api/create-teacher";
    server.clearRequests();
    if (c.ready > 0) importRows(panel);
    // Also checked when nothing was ready: the list of bodies is then empty, so a request sent by
    // mistake is noticed.
    EXPECT_EQ(bodiesTo(path), c.bodies);
    // A file whose every ready row was created closes the dialog.
    EXPECT_EQ(shown.isNull() || !shown->isVisible(), c.ready > 0);
    if (shown) shown->reject();
    // The next case finds its dialog by the same object name, so this one has to be gone first.
    test::spinUntil([&] { return shown.isNull(); });
  }
}

// The three people show the three outcomes in turn: created, refused, and not reached. The later
// runs then tell which of these states are final.
TEST_F(CsvImportTest, ARefusedRowStopsTheImportAndImportGoesOnWithTheRest) {
  signInAdmin();
  start();
  CsvImportPanel* panel = openDialog(true);
  ASSERT_TRUE(panel);
  // ADM-1005 belongs to a demo student already.
  pick(
      QByteArray("h;h;h;h\nZawadi;Mwangi;ADM-4001;zawadi2026\nAmani;Kiprop;ADM-1005;amani2026pw\n"
                 "Imani;Chege;ADM-4002;imani2026\n"));
  pickFile(panel);
  server.clearRequests();
  importRows(panel);
  EXPECT_EQ(outcome(panel, 0), QStringLiteral("Created"));
  EXPECT_EQ(outcome(panel, 1), QStringLiteral("Refused: The admission number has already been taken."));
  EXPECT_EQ(outcome(panel, 2), QStringLiteral("Not sent yet"));
  EXPECT_EQ(panel->messageLabel()->text(),
            QStringLiteral("Line 3: The admission number has already been taken."));
  EXPECT_TRUE(shown->isVisible());
  // One request for the created row and one for the refused row; the third person was never sent.
  EXPECT_EQ(bodiesTo("/api/students/quick-create").size(), 2u);

  // The last row fails without a refusal: it is sent again on the next "Import".
  server.clearRequests();
  // Fails one request with a server error, which says nothing about the row itself. That is why
  // the row stays open, unlike the refused one.
  server.script("POST", "/api/students/quick-create", dev::Reply::json(500, R"({"message":"Server Error"})"),
                1);
  importRows(panel);
  EXPECT_TRUE(outcome(panel, 2).startsWith(QStringLiteral("Failed, will be sent again")))
      << outcome(panel, 2).toStdString();
  EXPECT_EQ(snackMessage(list), QStringLiteral("Something went wrong, please try again later."));

  server.clearRequests();
  importRows(panel);
  // Only the row not created yet went out; the refused and the created ones did not.
  const auto bodies = bodiesTo("/api/students/quick-create");
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_NE(bodies[0].find("ADM-4002"), std::string::npos);
  EXPECT_EQ(outcome(panel, 2), QStringLiteral("Created"));
  // Created and refused are both final, so no row is left to send and the button goes.
  EXPECT_FALSE(panel->importButton()->isVisible());

  server.clearRequests();
  // The dialog did not close by itself because one row was refused, so the test closes it.
  shown->reject();
  // Closing the dialog reloads page 1 and counts everyone the dialog created.
  ASSERT_TRUE(test::spinUntil([&] {
    for (const auto& r : server.requests())
      if (r.path == "/api/students/quick-list/1/" && r.query.find("currentPage=1") != std::string::npos)
        return true;
    return false;
  }));
  // The two are ADM-4001 from the first run and ADM-4002 from the third: the count covers the
  // dialog's whole life and leaves out the refused row.
  EXPECT_EQ(snackMessage(list), QStringLiteral("2 new students added successfully."));
}

}  // namespace
}  // namespace ovk::admin
