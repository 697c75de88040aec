/*
 * Runs the content download pages and the delete-files page against a scripted server and a
 * simulated disk. The fixture's server, disk, tree and files are the shared state: a test sets
 * them before it opens a page, and some change them mid-run to turn a failure into a success. The
 * flows work asynchronously, so the tests wait for a step, act on the widget shown for it and wait
 * again. Counts of requests and file fetches then show that finished work is not repeated.
 */
#include "core/services/class_service.h"
#include "support/answers.h"
#include "support/full_device.h"
#include "support/queue_scope_fixture.h"
#include "support/screenshot.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/student/screens/downloads/class_content_download.h"
#include "ui/student/screens/downloads/delete_files_screen.h"
#include "ui/student/screens/downloads/download_content.h"
#include "ui/student/shared/components/downloads/delete_files_widget.h"
#include "ui/student/shared/components/downloads/delete_ovk_files_widget.h"
#include "ui/student/shared/components/downloads/download_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ovk::test {
namespace {

// Turns each result into one line, such as "File download | Roots video | Ok", so that a whole run
// can be compared at once, its order included.
std::vector<std::string> rows(const std::vector<student::DownloadStats>& stats) {
  std::vector<std::string> out;
  for (const auto& s : stats)
    out.push_back(s.title.toStdString() + " | " + s.description.toStdString() +
                  (s.success ? " | Ok" : " | Failed"));
  return out;
}

class ContentDownloadScreensTest : public QueueScopeTest {
 protected:
  // The page is a child of window, which owns it, so the raw pointer is good for as long as the
  // window lives. Call this once per test: Qt does not replace a layout that a widget already has.
  // The callback only notes the wish to close, so the page and its flow can still be read
  // afterwards.
  DownloadContent* openPage() {
    auto* page = new DownloadContent(
        *scope, 1, 1, [this] { closed = true; }, window.get());
    window->setLayout(new QVBoxLayout);
    window->layout()->setContentsMargins(0, 0, 0, 0);
    window->layout()->addWidget(page);
    page->show();
    return page;
  }
  // Nothing sets this back to false; googletest builds a new fixture for each test, so each one
  // starts unclosed.
  bool closed = false;
};

TEST_F(ContentDownloadScreensTest, LowDiskThenTryAgainWithSpace) {
  disk->freeBytes = 5000;  // the subject's notes and video need 8000
  DownloadContent* page = openPage();
  const auto& flow = page->flow();
  ASSERT_TRUE(spinUntil([&] { return flow.step() == QStringLiteral("available-space"); }));
  ASSERT_TRUE(waitUntilQuiet());
  // Only finished steps are listed. The space check that stopped the run adds no line, not even a
  // failed one.
  EXPECT_EQ(rows(flow.stats()), (std::vector<std::string>{
                                    "Update content | Updating content from server | Ok",
                                    "Retrieve files | Retrieving all downloadable files | Ok",
                                }));
  EXPECT_FALSE(page->findChild<QPushButton*>(QStringLiteral("stats"))->isVisibleTo(page));
  auto* prompt = qobject_cast<DeleteOvkFilesWidget*>(page->body());
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->findChild<QLabel*>(QStringLiteral("lowDiskMessage"))->text(),
            DeleteOvkFilesWidget::message(QStringLiteral("/dev/fake0"), 8000));

  // The cast matters: shifting a plain 32-bit int by 40 is undefined, while in 64 bits it gives
  // 2^40 bytes.
  disk->freeBytes = qint64(1) << 40;
  Q_EMIT button(prompt, QStringLiteral("Try Again"))->triggered();
  ASSERT_TRUE(spinUntil([&] { return closed; }));
  // The first two lines appear once, since the retry goes on from the space check. That is also
  // why the disk was asked twice, once for each check, and the class tree requested only once.
  EXPECT_EQ(rows(flow.stats()), (std::vector<std::string>{
                                    "Update content | Updating content from server | Ok",
                                    "Retrieve files | Retrieving all downloadable files | Ok",
                                    "Check available space | Checking available free space on the disk | Ok",
                                    "File download | Plants topic text notes | Ok",
                                    "File download | Roots video | Ok",
                                    "Download files | Downloading media | Ok",
                                }));
  EXPECT_EQ(disk->asked, 2);
  EXPECT_EQ(requestsTo("/api/classes/with/subjects"), 1u);  // the update had succeeded
  ASSERT_TRUE(
      spinUntil([&] { return page->findChild<QPushButton*>(QStringLiteral("stats"))->isVisibleTo(page); }));
  EXPECT_EQ(onDisk(4), QByteArray::fromStdString(files.at(4).bytes));
  ASSERT_NE(SnackBar::of(window.get())->current(), nullptr);
}

// A device that fills under the run: the low-disk prompt, as when it was
// short before the run; "Try Again" with room downloads what is left.
TEST_F(ContentDownloadScreensTest, ADeviceThatFillsUnderTheRunOffersTheLowDiskPrompt) {
  // The full device is set up for the path of file 4, the video, so the run can pass its first
  // space check and store the notes before a write fails.
  ASSERT_TRUE(fullDeviceUnder(localPath(4)));
  // Holding the disk's answers lets the test step between the two space questions. The first must
  // be answered with room to spare, or the run stops before it writes anything; the second must
  // wait until freeBytes is down to 100.
  disk->held = true;
  DownloadContent* page = openPage();
  const auto& flow = page->flow();
  ASSERT_TRUE(spinUntil([&] { return disk->asked == 1; }));
  disk->held = false;
  ASSERT_TRUE(spinUntil([&] { return disk->answered == 1; }));
  disk->held = true;  // the volume as the full device leaves it
  // The error step also ends this wait, so a run that takes the wrong turn fails at the next
  // assert without sitting out the timeout. The wait below does the same.
  ASSERT_TRUE(spinUntil([&] { return disk->asked == 2 || flow.step() == QStringLiteral("error"); }));
  ASSERT_EQ(disk->asked, 2);
  disk->freeBytes = 100;
  disk->held = false;
  ASSERT_TRUE(spinUntil([&] {
    return flow.step() == QStringLiteral("available-space") || flow.step() == QStringLiteral("error");
  }));
  ASSERT_EQ(flow.step(), QStringLiteral("available-space"));
  settlePosted();
  auto* prompt = qobject_cast<DeleteOvkFilesWidget*>(page->body());
  ASSERT_NE(prompt, nullptr);
  // The message names the same 8000 bytes as a shortage found before the run, although the notes
  // are already stored.
  EXPECT_EQ(prompt->findChild<QLabel*>(QStringLiteral("lowDiskMessage"))->text(),
            DeleteOvkFilesWidget::message(QStringLiteral("/dev/fake0"), 8000));
  EXPECT_FALSE(page->findChild<QPushButton*>(QStringLiteral("stats"))->isVisibleTo(page));

  disk->freeBytes = qint64(1) << 40;
  Q_EMIT button(prompt, QStringLiteral("Try Again"))->triggered();
  ASSERT_TRUE(spinUntil([&] { return closed; }));
  EXPECT_EQ(onDisk(4), QByteArray::fromStdString(files.at(4).bytes));
  EXPECT_EQ(getsOf(1), 1);  // the notes were in before the device filled
}

TEST_F(ContentDownloadScreensTest, TheErrorStepShowsTheFailedResultsAndTriesAgain) {
  server.script("GET", "/api/files/show/4", dev::Reply::json(503, R"({"message":"busy"})"));
  DownloadContent* page = openPage();
  const auto& flow = page->flow();
  // The step alone is not enough, because the checks below read the table of failed results, which
  // must be open.
  ASSERT_TRUE(spinUntil([&] { return flow.step() == QStringLiteral("error") && page->failedShown(); }));
  EXPECT_FALSE(closed);
  // One file was refused, yet two results count as failed: the video in row 0 and one more line
  // besides it.
  EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("failed"))->text(), QStringLiteral("2 Failed"));
  auto* table = page->findChild<AllStats*>()->table();
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("Roots video"));
  EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("Failed"));
  // Items are counted from 0, so [1] is the video, after the notes. It carries the app's general
  // text and not the server's "busy".
  EXPECT_EQ(flow.items()[1]->error, QStringLiteral("An error has occurred."));
  // Stats asked for while the failed results are open changes nothing yet.
  page->findChild<QPushButton*>(QStringLiteral("stats"))->click();
  EXPECT_EQ(page->findChild<AllStats*>()->table()->rowCount(), 2);
  settleLayouts();
  screenshot(nullptr, QStringLiteral("download_content_page.png"));

  // The working answers must be back before the retry is triggered, or file 4 would meet the 503
  // again.
  serve();
  Q_EMIT page->body()->findChild<BusyButton*>(QStringLiteral("tryAgain"))->triggered();
  ASSERT_TRUE(spinUntil([&] { return closed; }));
  EXPECT_EQ(getsOf(1), 1);  // the notes were on disk already
  EXPECT_EQ(getsOf(4), 1);
}

// The results open and close below the Stats row, which stays put.
TEST_F(ContentDownloadScreensTest, ThePanelKeepsItsTopAsTheResultsOpenAndClose) {
  server.script("GET", "/api/files/show/4", dev::Reply::json(503, R"({"message":"busy"})"));
  DownloadContent* page = openPage();
  ASSERT_TRUE(
      spinUntil([&] { return page->flow().step() == QStringLiteral("error") && page->failedShown(); }));
  settleLayouts();
  auto* stats = page->findChild<QPushButton*>(QStringLiteral("stats"));
  auto* panel = page->findChild<QWidget*>(QStringLiteral("contentPanel"));
  // Measured in the page's coordinates, so the check fails if the panel is centred anew or grows
  // upwards when its height changes.
  const QPoint at = stats->mapTo(page, QPoint(0, 0));
  const int open = panel->height();
  // Starts with false because the run ends with the results open, and each click on "failed"
  // toggles them. The height must differ from the first one when closed and match it exactly when
  // opened again.
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "opened again" : "closed");
    page->findChild<QPushButton*>(QStringLiteral("failed"))->click();
    settleLayouts();
    EXPECT_EQ(page->failedShown(), shown);
    EXPECT_EQ(panel->height() == open, shown);
    EXPECT_EQ(stats->mapTo(page, QPoint(0, 0)), at);
    EXPECT_TRUE(page->rect().contains(QRect(panel->pos(), panel->size())));
    EXPECT_EQ(panel->geometry().center().x(), page->rect().center().x());
  }
  shootChecked(page, QStringLiteral("download_content_page_results"));
  // Repeats the bounds check in a smaller window with the results still open, when the panel is at
  // its tallest.
  window->resize(900, 700);
  settlePosted();
  EXPECT_TRUE(page->rect().contains(QRect(panel->pos(), panel->size())));
  shootChecked(page, QStringLiteral("download_content_page_results_900"));
}

TEST_F(ContentDownloadScreensTest, ClassDownloadRetrySkipsTheFilesOnDisk) {
  // Three files over two subjects; the video's record fails once.
  server.script("GET", "/api/files/show/4", dev::Reply::json(500, R"({"message":"oops"})"), 1);
  auto* body = new ClassContentDownload(*scope, 1);
  bool closedDialog = false;
  // The lambda writes to a local variable of the test, so the signal must not come after the test
  // has returned. With body as the context object, the connection ends when body does.
  QObject::connect(body, &ClassContentDownload::closeRequested, body, [&] { closedDialog = true; });
  QPointer<DownloadDialog> dialog =
      DownloadDialog::open(body, window.get(), -1, ClassContentDownload::kWidth);
  // Both parts are needed: a failure may be counted while other files are still on their way.
  ASSERT_TRUE(spinUntil([&] { return !body->flow().downloading() && body->flow().failures() == 1; }));
  EXPECT_EQ(body->findChild<QLabel*>(QStringLiteral("heading"))->text(),
            QStringLiteral("1 files failed to download"));
  auto* retry = body->findChild<BusyButton*>(QStringLiteral("retry"));
  ASSERT_TRUE(retry->isVisibleTo(body));
  // Progress reaches 100 although one of the three files failed, so it tells that the run is over
  // and not that it succeeded.
  EXPECT_EQ(body->flow().percent(), 100);
  EXPECT_FALSE(closedDialog);
  Q_EMIT retry->triggered();
  ASSERT_TRUE(spinUntil([&] { return closedDialog; }));
  // Files 1 and 6 arrived in the first run and were not fetched again. File 4 failed at its
  // record, before any fetch, so its single fetch belongs to the retry.
  EXPECT_EQ(getsOf(1), 1);
  EXPECT_EQ(getsOf(6), 1);
  EXPECT_EQ(getsOf(4), 1);
  // The stored class keeps the downloaded record with its local path.
  const auto stored = Boxes::classModels().get(vorn::Key(qint64(1)));
  ASSERT_TRUE(stored);
  // Read from the inside out: the first subject, its first topic, that topic's first lesson. No
  // level is checked, so the fixture's tree must hold at least one of each.
  const auto lesson = (*(*(*stored->subjects)[0]->topics)[0]->lessons)[0];
  EXPECT_EQ(lesson->media->localPath, localPath(4));
}

TEST_F(ContentDownloadScreensTest, AClassWithoutSubjectsOffersClose) {
  tree = nlohmann::json::array({classJson(1, {})});
  auto* body = new ClassContentDownload(*scope, 1);
  // QPointer becomes null when the dialog is destroyed, which is how the last check sees that
  // "Close" took it down.
  QPointer<DownloadDialog> dialog =
      DownloadDialog::open(body, window.get(), -1, ClassContentDownload::kWidth);
  ASSERT_TRUE(spinUntil([&] { return body->flow().nothingToDownload(); }));
  EXPECT_FALSE(body->findChild<BusyButton*>(QStringLiteral("retry"))->isVisibleTo(body));
  auto* close = body->findChild<BusyButton*>(QStringLiteral("close"));
  ASSERT_TRUE(close->isVisibleTo(body));
  Q_EMIT close->triggered();
  EXPECT_TRUE(spinUntil([&] { return dialog.isNull(); }));
}

TEST_F(ContentDownloadScreensTest, DeleteFilesPage) {
  // 3 << 20 is 3145728 bytes and 1 << 20 is 1048576, both far above the video of "Roots", which
  // together with the notes needs 8000. Largest first must therefore begin with "Leaves".
  addFile(8, "leaves.mp4", 3 << 20, "Video");
  addFile(9, "flowers.wav", 1 << 20, "Audio");
  tree = nlohmann::json::array({classJson(
      1, {subjectJson(1, {topicJson(11, "Plants", 1, 0, 0,
                                    {lessonJson(101, "Roots", 4, 5), lessonJson(102, "Leaves", 8, 0),
                                     lessonJson(103, "Flowers", 9, 0)})})})});
  // The fetch is checked for a result and for success before value() is read, and the classes are
  // stored before the page is built.
  auto fetched = await(ClassService().getClassesWithSubjects());
  ASSERT_TRUE(fetched && fetched->succeeded());
  ASSERT_TRUE(await(scope->get<ClassProvider>().updateClasses(fetched->value())));
  for (int id : {4, 8, 9}) putOnDisk(id, files.at(id).bytes.size());
  auto* page = new DeleteFilesScreen(student::legacy::LegacyContext{{}, scope.get()});
  window->setLayout(new QVBoxLayout);
  window->layout()->setContentsMargins(0, 0, 0, 0);
  window->layout()->addWidget(page);
  // The list is null at first, so neither its rows nor a selection can be asked for before this
  // wait ends.
  ASSERT_TRUE(spinUntil([&] { return page->files()->list() != nullptr; }));
  ASSERT_EQ(page->files()->list()->rows().size(), 3u);
  EXPECT_EQ(page->files()->list()->rows().front().name, QStringLiteral("Leaves"));  // largest first
  // Selection goes by lesson id: 103 is "Flowers", whose file has the id 9.
  page->files()->list()->setSelected(103, true);
  settlePosted();
  screenshot(nullptr, QStringLiteral("delete_files_page.png"));
}

}  // namespace
}  // namespace ovk::test
