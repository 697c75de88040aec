#include "core/platform/http/http_client.h"
#include "core/shared/helpers/csv_decoder.h"
#include "support/answers.h"
#include "support/people_fixture.h"
#include "ui/admin/people/csv_import_dialog.h"
#include "ui/admin/people/people_list.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/popup_form/popup_form.h"
#include "ui/shared/components/style/theme.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace ovk::admin {
namespace {

QByteArray utf16(std::u16string_view text) {
  return QByteArray(reinterpret_cast<const char*>(text.data()), static_cast<qsizetype>(text.size() * 2));
}

// The headings of `table` drawn narrower than their text needs.
QStringList cutHeadings(QTableWidget* table) {
  QStringList cut;
  QHeaderView* header = table->horizontalHeader();
  for (int c = 0; c < header->count(); ++c) {
    if (header->sectionSize(c) < header->sectionSizeHint(c)) cut << table->horizontalHeaderItem(c)->text();
  }
  return cut;
}

class CsvImportTest : public test::PeopleTest {
 protected:
  // Opens the side's import dialog from its list.
  CsvImportPanel* openDialog(bool students) {
    list = open<PeopleList>(students ? QStringLiteral("/students") : QStringLiteral("/teachers"));
    if (!list) return nullptr;
    test::spinUntil([&] { return !list->pages().loading() && !list->pages().rows().empty(); });
    list->onAddChoice(QStringLiteral("csv"));
    shown = dialog<PopupForm>(QStringLiteral("csv-import-dialog"));
    return shown ? qobject_cast<CsvImportPanel*>(shown->form()) : nullptr;
  }
  static bool idle(CsvImportPanel* panel) { return !panel->busy(); }
  void pickFile(CsvImportPanel* panel) {
    QTest::mouseClick(shown->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return idle(panel); }));
  }
  // A file whose every row was created closes the dialog, and the panel goes
  // with it, maybe in the same turn of the event loop that ends the import.
  void importRows(CsvImportPanel* panel) {
    QPointer<CsvImportPanel> alive = panel;
    QTest::mouseClick(panel->importButton(), Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return !alive || alive->import().running() || idle(alive); }));
    ASSERT_TRUE(test::spinUntil([&] { return !alive || idle(alive); }));
  }
  static QString outcome(CsvImportPanel* panel, int row) {
    QTableWidget* t = panel->rowsTable();
    QTableWidgetItem* item = t->item(row, t->columnCount() - 1);
    return item ? item->text() : QString();
  }

  void TearDown() override {
    {
      std::lock_guard lock(_held->mutex);
      _held->open = true;
    }
    _held->wake.notify_all();
    PeopleTest::TearDown();
  }

  // Creates answered by the demo model, each reply held until releaseOne()
  // lets exactly one go (the create is applied first).
  void holdCreates(const std::string& path) {
    server.script("POST", path, [this, held = _held](const dev::RecordedRequest& r) {
      dev::Reply reply = server.modelReply(r);
      std::unique_lock lock(held->mutex);
      held->wake.wait(lock, [&] { return held->open || held->permits > 0; });
      if (!held->open) --held->permits;
      return reply;
    });
  }
  void releaseOne() {
    {
      std::lock_guard lock(_held->mutex);
      ++_held->permits;
    }
    _held->wake.notify_all();
  }

  PeopleList* list = nullptr;
  QPointer<PopupForm> shown;
  const std::string studentsPath = "/api/students/quick-create";

 private:
  struct Held {
    std::mutex mutex;
    std::condition_variable wake;
    int permits = 0;
    bool open = false;
  };
  std::shared_ptr<Held> _held = std::make_shared<Held>();
};

TEST_F(CsvImportTest, FilesToPreviewAndBodies) {
  signInAdmin();
  start();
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
      // Its NUL bytes would otherwise reach every field of every body.
      {"UTF-16 without a byte order mark",
       true,
       utf16(u"h,h,h,h\nZawadi,Mwangi,ADM-3011,zawadi2026\nImani,Chege,ADM-3012,imani20266\n"),
       QStringLiteral("The file is not valid UTF-8 text."),
       0,
       {},
       {}},
      {"a NUL byte in UTF-8 text",
       true,
       QByteArray("h,h,h,h\nZawadi,Mwangi,ADM-3013,zawadi2026\nImani,Ch")
           .append('\0')
           .append("ege,ADM-3014,imani20266\n"),
       QStringLiteral("The file is not valid UTF-8 text."),
       0,
       {},
       {}},
      // Left open, the quote would make one cell of the rest of the file.
      {"a quote never closed",
       true,
       QByteArray("h,h,h,h\nA,B,ADM-3015,abcdefgh\n\"C,D,ADM-3016,abcdefgh\nE,F,ADM-3017,abcdefgh\n"),
       CsvDecoder::unclosedQuoteMessage(3),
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
      // A file that cannot be opened: a plain sentence that names it (the
      // file system's own words go to the log).
      {"an unreadable file",
       true,
       QByteArray("missing"),
       QStringLiteral("“gone.csv” cannot be imported. The file could not be opened. Check that it still "
                      "exists and that you may read it."),
       0,
       {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CsvImportPanel* panel = openDialog(c.students);
    ASSERT_TRUE(panel);
    files->answer.reset();
    if (c.file) pick(*c.file);
    if (c.file == QByteArray("missing")) files->answer = folder.file(QStringLiteral("gone.csv"));
    pickFile(panel);
    EXPECT_EQ(panel->messageLabel()->isVisible(), !c.message.isEmpty());
    if (!c.message.isEmpty()) {
      EXPECT_TRUE(panel->messageLabel()->text().contains(c.message))
          << panel->messageLabel()->text().toStdString();
    }
    EXPECT_EQ(panel->import().count(PeopleImport::State::Ready), c.ready);
    std::vector<std::pair<int, QString>> skipped;
    for (std::size_t i = 0; i < panel->import().size(); ++i) {
      if (panel->import().state(i) == PeopleImport::State::Skipped)
        skipped.emplace_back(panel->file()->line(i), panel->file()->skipReason(i).value_or(QString()));
    }
    EXPECT_EQ(skipped, c.skipped);
    // No password shows in the preview.
    for (int r = 0; r < panel->rowsTable()->rowCount(); ++r) {
      const QString shownPassword =
          panel->rowsTable()->item(r, panel->rowsTable()->columnCount() - 2)->text();
      EXPECT_TRUE(shownPassword.isEmpty() || shownPassword == QString(8, QChar(0x2022)));
    }
    EXPECT_EQ(panel->importButton()->isVisible(), c.ready > 0);
    const std::string path = c.students ? "/api/students/quick-create" : "/api/create-teacher";
    server.clearRequests();
    if (c.ready > 0) importRows(panel);
    EXPECT_EQ(bodiesTo(path), c.bodies);
    // A file whose every ready row was created closes the dialog.
    EXPECT_EQ(shown.isNull() || !shown->isVisible(), c.ready > 0);
    if (shown) shown->reject();
    test::spinUntil([&] { return shown.isNull(); });
  }
}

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
  EXPECT_EQ(bodiesTo("/api/students/quick-create").size(), 2u);

  // The last row fails without a refusal: it is sent again on the next "Import".
  server.clearRequests();
  server.script("POST", "/api/students/quick-create", dev::Reply::json(500, R"({"message":"Server Error"})"),
                1);
  importRows(panel);
  EXPECT_TRUE(outcome(panel, 2).startsWith(QStringLiteral("Failed, will be sent again")))
      << outcome(panel, 2).toStdString();
  // Whoever was added is counted with the failure.
  EXPECT_EQ(snackMessage(list),
            QStringLiteral("1 of 3 students was added. Something went wrong, please try again later."));

  server.clearRequests();
  importRows(panel);
  // Only the row not created yet went out; the refused and the created ones did not.
  const auto bodies = bodiesTo("/api/students/quick-create");
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_NE(bodies[0].find("ADM-4002"), std::string::npos);
  EXPECT_EQ(outcome(panel, 2), QStringLiteral("Created"));
  EXPECT_FALSE(panel->importButton()->isVisible());

  server.clearRequests();
  shown->reject();
  // Closing the dialog reloads page 1 and counts everyone the dialog created,
  // never as a success while one of them is missing.
  ASSERT_TRUE(test::spinUntil([&] {
    for (const auto& r : server.requests())
      if (r.path == "/api/students/quick-list/1/" && r.query.find("currentPage=1") != std::string::npos)
        return true;
    return false;
  }));
  ASSERT_TRUE(SnackBar::of(list)->current());
  EXPECT_EQ(SnackBar::of(list)->current()->title(), QStringLiteral("Import incomplete"));
  EXPECT_EQ(snackMessage(list), QStringLiteral("2 of 3 students were added."));
}

TEST_F(CsvImportTest, TheProgressReadsReadingFileUntilTheFirstIsCreatedAndOnlyImportSpins) {
  signInAdmin();
  start();
  CsvImportPanel* panel = openDialog(true);
  ASSERT_TRUE(panel);
  pick(
      QByteArray("h,h,h,h\nZawadi,Mwangi,ADM-5001,zawadi2026\nImani,Chege,ADM-5002,imani20266\n"
                 "Amani,Kiprop,ADM-5003,amani2026pw\n"));
  pickFile(panel);
  const QImage cancelIdle = shown->cancelButton()->grab().toImage();
  const QImage pickIdle = shown->submitButton()->grab().toImage();
  holdCreates(studentsPath);
  server.clearRequests();
  QTest::mouseClick(panel->importButton(), Qt::LeftButton);
  EXPECT_TRUE(panel->importButton()->isLoading());  // at once, not at the next refresh
  // "Pick a File" does nothing now, and looks it; Cancel would stop the import.
  EXPECT_EQ(shown->cancelButton()->grab().toImage(), cancelIdle);
  EXPECT_NE(shown->submitButton()->grab().toImage(), pickIdle);
  ASSERT_TRUE(test::spinUntil([&] { return bodiesTo(studentsPath).size() == 1; }));
  test::spinUntil([&] { return panel->progressLabel()->isVisible(); });
  EXPECT_EQ(panel->progressLabel()->text(), QStringLiteral("Reading file…"));
  EXPECT_TRUE(panel->importButton()->isLoading());
  EXPECT_FALSE(shown->submitButton()->isLoading());
  EXPECT_TRUE(shown->isLoading());  // "Pick a File" inert

  // One reply at a time: the second create stays held while the progress is read.
  releaseOne();
  ASSERT_TRUE(test::spinUntil([&] { return bodiesTo(studentsPath).size() == 2; }));
  EXPECT_TRUE(test::spinUntil([&] {
    return panel->progressLabel()->text() == QStringLiteral("Uploading row 1 of 3…");
  })) << panel->progressLabel()->text().toStdString();
  EXPECT_FALSE(shown->submitButton()->isLoading());
  releaseOne();
  ASSERT_TRUE(test::spinUntil([&] { return bodiesTo(studentsPath).size() == 3; }));
  releaseOne();
  // Everyone created: the dialog closes.
  EXPECT_TRUE(test::spinUntil([&] { return shown.isNull(); }));
}

// Cancel or Escape while a row is out: the import ends once that row is
// done, the dialog says how many were added, and so does the list once the
// dialog is closed, never as a success.
TEST_F(CsvImportTest, CancelAndEscapeStopAfterTheRowInFlight) {
  signInAdmin();
  start();
  holdCreates(studentsPath);
  const struct {
    const char* name;
    bool escape;
  } cases[] = {{"Cancel", false}, {"Escape", true}};
  int batch = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CsvImportPanel* panel = openDialog(true);
    ASSERT_TRUE(panel);
    QByteArray file("h,h,h,h\n");
    for (int i = 0; i < 7; ++i)
      file += "Zawadi,Mwangi,ADM-91" + QByteArray::number(batch) + QByteArray::number(i) + ",zawadi2026\n";
    ++batch;
    pick(file);
    pickFile(panel);
    server.clearRequests();
    QTest::mouseClick(panel->importButton(), Qt::LeftButton);
    releaseOne();
    releaseOne();
    // The third is out, its reply held.
    ASSERT_TRUE(test::spinUntil([&] { return bodiesTo(studentsPath).size() == 3; }));
    if (c.escape) {
      QTest::keyClick(shown, Qt::Key_Escape);
    } else {
      QTest::mouseClick(shown->cancelButton(), Qt::LeftButton);
    }
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(panel->import().stopping());
    EXPECT_EQ(panel->progressLabel()->text(), QStringLiteral("Stopping after the row being sent…"));
    EXPECT_TRUE(shown->cancelButton()->isDimmed());  // nothing more to stop
    releaseOne();
    ASSERT_TRUE(test::spinUntil([&] { return idle(panel); }));
    EXPECT_EQ(bodiesTo(studentsPath).size(), 3u);
    EXPECT_EQ(outcome(panel, 2), QStringLiteral("Created"));
    EXPECT_EQ(outcome(panel, 3), QStringLiteral("Not sent yet"));
    EXPECT_EQ(panel->messageLabel()->text(), QStringLiteral("Import cancelled: 3 of 7 students were added."));
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(shown->cancelButton()->isDimmed());

    // Now Cancel closes; the list reloads and counts who was added.
    SnackBar::hideCurrent(list);
    QTest::mouseClick(shown->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return shown.isNull(); }));
    ASSERT_TRUE(SnackBar::of(list)->current());
    EXPECT_EQ(SnackBar::of(list)->current()->title(), QStringLiteral("Import cancelled"));
    EXPECT_EQ(snackMessage(list), QStringLiteral("3 of 7 students were added."));
  }
}

// The session ends midway: the failure and, once the dialog is closed, the
// list count who was added, and word it as an ended session.
TEST_F(CsvImportTest, ASessionEndedMidwayIsToldWithWhoWasAdded) {
  signInAdmin();
  start();
  CsvImportPanel* panel = openDialog(true);
  ASSERT_TRUE(panel);
  QByteArray file("h,h,h,h\n");
  for (int i = 0; i < 5; ++i) file += "Zawadi,Mwangi,ADM-920" + QByteArray::number(i) + ",zawadi2026\n";
  pick(file);
  pickFile(panel);
  auto creates = std::make_shared<int>(0);
  server.script("POST", studentsPath, [this, creates](const dev::RecordedRequest& r) {
    return ++*creates <= 2 ? server.modelReply(r)
                           : dev::Reply::json(401, R"({"message":"Unauthenticated."})");
  });
  server.script("POST", "/api/refresh", dev::Reply::json(401, R"({"message":"Unauthenticated."})"));
  importRows(panel);
  const QString told =
      QStringLiteral("2 of 5 students were added. Your session has ended. Please sign in again.");
  const auto snack = [&] { return SnackBar::of(app.get())->current(); };
  ASSERT_TRUE(snack());
  EXPECT_EQ(snack()->title(), QStringLiteral("Session ended"));
  EXPECT_EQ(snack()->message(), told);
  server.clearRequests();
  shown->reject();
  ASSERT_TRUE(test::spinUntil([&] { return shown.isNull(); }));
  test::settlePosted();
  // Signed out, the page asks nothing whose refusal would cover it.
  EXPECT_TRUE(server.requests().empty());
  ASSERT_TRUE(snack());
  EXPECT_EQ(snack()->title(), QStringLiteral("Session ended"));
  EXPECT_EQ(snack()->message(), told);
}

// A create the server applied whose reply never came: the dialog looks the
// person up, tells it created, and never sends it again.
TEST_F(CsvImportTest, ACreateAppliedWhoseReplyNeverCameIsLookedUpNotSentAgain) {
  using namespace std::chrono_literals;
  struct Restore {
    ~Restore() { http::SendLimits::defaultTimeLimit = http::kDefaultTimeLimit; }
  } restore;
  http::SendLimits::defaultTimeLimit = 1s;
  signInAdmin();
  start();
  CsvImportPanel* panel = openDialog(true);
  ASSERT_TRUE(panel);
  pick(
      QByteArray("h,h,h,h\nZawadi,Mwangi,ADM-6001,zawadi2026\nImani,Chege,ADM-6002,imani20266\n"
                 "Amani,Kiprop,ADM-6003,amani2026pw\n"));
  pickFile(panel);
  // The second create is applied, then its reply stalls past the time limit
  // (the later script answers first).
  server.script(
      "POST", studentsPath,
      [this](const dev::RecordedRequest& r) {
        dev::Reply reply = server.modelReply(r);
        reply.fault = dev::Reply::Fault::StallBody;
        return reply;
      },
      1);
  server.script(
      "POST", studentsPath, [this](const dev::RecordedRequest& r) { return server.modelReply(r); }, 1);
  server.clearRequests();
  QTest::mouseClick(panel->importButton(), Qt::LeftButton);
  // Everyone created: the dialog closes.
  ASSERT_TRUE(test::spinUntil([&] { return shown.isNull(); }));
  server.releaseStalls();

  const auto bodies = bodiesTo(studentsPath);
  ASSERT_EQ(bodies.size(), 3u);
  EXPECT_NE(bodies[1].find("ADM-6002"), std::string::npos);
  // Looked up in the list after the second create, before the third went out.
  std::vector<std::size_t> creates;
  std::optional<std::size_t> lookUp;
  const auto requests = server.requests();
  for (std::size_t i = 0; i < requests.size(); ++i) {
    if (requests[i].path == studentsPath) creates.push_back(i);
    if (requests[i].path == "/api/students/quick-list/1/" && !lookUp) lookUp = i;
  }
  ASSERT_EQ(creates.size(), 3u);
  ASSERT_TRUE(lookUp);
  EXPECT_GT(*lookUp, creates[1]);
  EXPECT_LT(*lookUp, creates[2]);
  std::lock_guard lock(server.modelMutex());
  int withNumber = 0;
  for (const auto& s : server.model().schoolStudents) withNumber += s.admissionNumber == "ADM-6002";
  EXPECT_EQ(withNumber, 1);
}

// A file that cannot be imported takes the place of the one shown before:
// its summary, preview and "Import" go, and the message names the new file.
TEST_F(CsvImportTest, ARefusedFileReplacesThePreviewOfTheFileBefore) {
  signInAdmin();
  start();
  CsvImportPanel* panel = openDialog(true);
  ASSERT_TRUE(panel);
  // ADM-1005 belongs to a demo student already: the import stops there.
  pick(
      QByteArray("h,h,h,h\nZawadi,Mwangi,ADM-8101,zawadi2026\nAmani,Kiprop,ADM-1005,amani2026pw\n"
                 "Imani,Chege,ADM-8102,imani20266\n"));
  pickFile(panel);
  importRows(panel);
  ASSERT_TRUE(panel->importButton()->isVisible());
  pick(QByteArray("h,h,h,h\nZawadi,Mwangi,ADM-8103,zaw\xE9"
                  "di2026\nImani,Chege,ADM-8104,imani20266\n"),
       QStringLiteral("roll.csv"));
  pickFile(panel);
  EXPECT_FALSE(panel->file());
  EXPECT_FALSE(panel->summaryLabel()->isVisible());
  EXPECT_FALSE(panel->skippedLabel()->isVisible());
  EXPECT_EQ(panel->rowsTable()->rowCount(), 0);
  EXPECT_FALSE(panel->importButton()->isVisible());
  EXPECT_TRUE(panel->messageLabel()->isVisible());
  EXPECT_EQ(panel->messageLabel()->text(),
            QStringLiteral("“roll.csv” cannot be imported. The file is not valid UTF-8 text. Open it in your "
                           "spreadsheet program, save it again as CSV with the UTF-8 encoding, and pick the "
                           "saved file."));
  EXPECT_TRUE(cutHeadings(panel->rowsTable()).isEmpty());
  test::settlePosted();
  // The last column still takes the width that is left.
  EXPECT_EQ(panel->rowsTable()->horizontalHeader()->length(), panel->rowsTable()->viewport()->width());
}

// Both tables' headings show whole, before a file and with one, on both sides.
TEST_F(CsvImportTest, HeadingsShowWhole) {
  signInAdmin();
  start();
  app->resize(900, 700);
  for (bool students : {true, false}) {
    SCOPED_TRACE(students ? "students" : "teachers");
    CsvImportPanel* panel = openDialog(students);
    ASSERT_TRUE(panel);
    test::settlePosted();
    auto* columns = panel->findChild<QTableWidget*>(QStringLiteral("csv-columns"));
    ASSERT_TRUE(columns);
    EXPECT_EQ(cutHeadings(columns), QStringList());
    EXPECT_EQ(cutHeadings(panel->rowsTable()), QStringList());
    pick(students ? QByteArray("h,h,h,h\nZawadi,Mwangi,ADM-8201,zawadi2026\nI,C,ADM-8202,imani20266\n")
                  : QByteArray("h,h,h,h,h\nRuth Wanjiku Njeri Kariuki,Mwangi-Otieno-Kiprop,712345678,"
                               "ruth.wanjiku.kariuki@sunrise-academy.test,ruthteach26\nS,M,7,s@x.test,"
                               "samteach26\n"));
    pickFile(panel);
    EXPECT_EQ(cutHeadings(panel->rowsTable()), QStringList());
    // Long cells end in an ellipsis rather than push the outcomes out of view.
    test::settlePosted();
    EXPECT_LE(panel->rowsTable()->horizontalHeader()->length(), panel->rowsTable()->viewport()->width());
    shown->reject();
    test::spinUntil([&] { return shown.isNull(); });
  }
}

// At 150 % the rows' table keeps its whole frame, without a file and with one.
TEST_F(CsvImportTest, TheRowsTableKeepsItsFrameAtAScaleOf150) {
  signInAdmin();
  start();
  CsvImportPanel* panel = openDialog(true);
  ASSERT_TRUE(panel);
  // The colours of the middle of each edge (left, right, top, bottom), drawn at 150 %.
  const auto edges = [](QTableWidget* table) {
    constexpr qreal kScale = 1.5;
    QPixmap drawn(table->size() * kScale);
    drawn.setDevicePixelRatio(kScale);
    drawn.fill(Qt::red);
    table->render(&drawn);
    const QImage image = drawn.toImage();
    const int w = image.width();
    const int h = image.height();
    return std::vector<QRgb>{image.pixel(0, h / 2), image.pixel(w - 1, h / 2), image.pixel(w / 3, 0),
                             image.pixel(w / 3, h - 1)};
  };
  const std::vector<QRgb> framed(4, theme::kBorderGrey);
  for (const bool withFile : {false, true}) {
    SCOPED_TRACE(withFile ? "with a file" : "before a file");
    if (withFile) {
      QByteArray file("h,h,h,h\n");
      for (int i = 0; i < 60; ++i) file += "Zawadi,Mwangi,ADM-93" + QByteArray::number(i) + ",zawadi2026\n";
      pick(file);
      pickFile(panel);
      panel->rowsTable()->scrollToBottom();
    }
    test::settlePosted();
    EXPECT_EQ(edges(panel->rowsTable()), framed);
  }
}

// Long outcomes: the dialog grows while the window has room, then stays
// inside it and scrolls.
TEST_F(CsvImportTest, TheDialogStaysInsideTheWindowAndScrolls) {
  signInAdmin();
  start();
  app->resize(900, 700);
  CsvImportPanel* panel = openDialog(true);
  ASSERT_TRUE(panel);
  // Eleven lines of skipped rows, then one refused by a dozen messages.
  QByteArray file("h,h,h,h\nZawadi,Mwangi,ADM-8301,zawadi2026\n");
  for (int i = 0; i < 12; ++i) file += "Short,Password,ADM-84" + QByteArray::number(i) + ",abc\n";
  pick(file);
  pickFile(panel);
  std::string errors = "{";
  for (int i = 0; i < 12; ++i) {
    errors += (i ? ",\"" : "\"") + std::to_string(i) +
              ".first_name\":[\"This name was refused by the server for a reason long enough to wrap.\"]";
  }
  errors += "}";
  server.script("POST", studentsPath,
                dev::Reply::json(422, R"({"message":"The given data was invalid.","errors":)" + errors + "}"),
                1);
  importRows(panel);
  ASSERT_TRUE(panel->messageLabel()->isVisible());
  for (const QSize size : {QSize(900, 700), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    app->resize(size);
    test::settlePosted();
    const QRect window(app->mapToGlobal(QPoint(0, 0)), app->size());
    EXPECT_TRUE(window.contains(shown->frameGeometry()))
        << "dialog " << shown->frameGeometry().y() << ".." << shown->frameGeometry().bottom() << " in "
        << window.y() << ".." << window.bottom();
    // Scrolled only where the window has no room for all of it.
    EXPECT_EQ(panel->scrollArea()->verticalScrollBar()->maximum() > 0, size.height() == 700);
  }
}

// Two thousand rows: the window handles its events between every two rows,
// and the preview shows the first rows only.
TEST_F(CsvImportTest, TwoThousandRowsKeepTheWindowLive) {
  signInAdmin();
  start();
  CsvImportPanel* panel = openDialog(true);
  ASSERT_TRUE(panel);
  constexpr int kRows = 2000;
  QByteArray file("First Name,Last Name,Adm. No.,password\n");
  for (int i = 0; i < kRows; ++i) file += "Zawadi,Mwangi,ADM-7" + QByteArray::number(i) + ",zawadi2026\n";
  pick(file);
  pickFile(panel);
  EXPECT_EQ(panel->rowsTable()->rowCount(), CsvImportPanel::kPreviewRows);
  EXPECT_TRUE(panel->summaryLabel()->text().contains(QStringLiteral("2000 of 2000 people ready")))
      << panel->summaryLabel()->text().toStdString();

  // Counts the event loop's idle turns; each row must see some.
  int turns = 0;
  QTimer idleTurn;
  QObject::connect(&idleTurn, &QTimer::timeout, [&] { ++turns; });
  idleTurn.start(0);
  std::vector<int> turnsAtRow;
  QObject::connect(&panel->import(), &PeopleImport::rowChanged, panel,
                   [&](std::size_t) { turnsAtRow.push_back(turns); });
  QStringList progress;
  QObject::connect(&panel->import(), &PeopleImport::changed, panel, [&] {
    if (progress.isEmpty() || progress.back() != panel->progressLabel()->text())
      progress << panel->progressLabel()->text();
  });
  server.clearRequests();
  QTest::mouseClick(panel->importButton(), Qt::LeftButton);
  // Everyone created: the dialog closes.
  ASSERT_TRUE(test::spinUntil([&] { return shown.isNull(); }));
  idleTurn.stop();
  EXPECT_EQ(bodiesTo(studentsPath).size(), static_cast<std::size_t>(kRows));
  ASSERT_EQ(turnsAtRow.size(), static_cast<std::size_t>(kRows));
  int starved = 0;
  for (std::size_t i = 1; i < turnsAtRow.size(); ++i) starved += turnsAtRow[i] == turnsAtRow[i - 1];
  EXPECT_EQ(starved, 0);
  EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](const QString& t) {
    return t.startsWith(QStringLiteral("Uploading row ")) && t.endsWith(QStringLiteral(" of 2000…"));
  }));
}

}  // namespace
}  // namespace ovk::admin
