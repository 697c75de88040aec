/*
 * Opens the download and delete-files pages through the student router and checks how each of them
 * is left. A test signs in, scripts the server where it needs to, shows a route and waits for the
 * page to reach the right state before it clicks. The router's location then tells where the app
 * ended up.
 */
#include "support/legacy_fixture.h"
#include "ui/shared/components/app_bar/account_dropdown.h"
#include "ui/shared/components/app_bar/app_bar_widget.h"
#include "ui/student/screens/downloads/delete_files_screen.h"
#include "ui/student/screens/downloads/download_content.h"
#include "ui/student/shared/components/downloads/delete_files_widget.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace ovk {
namespace {

// The legacy download pages as the student router shows them.
class DownloadPages : public test::LegacyTest {
 protected:
  // A class tree of class 1 with subject 1, which holds one notes file (id
  // 77) whose record the server refuses, or nothing to download.
  void serveTree(bool failingFile) {
    const std::string file = R"({"id":77,"name":"notes.pdf","size":10,"slug":"notes-77.pdf"})";
    const std::string topics = failingFile
                                   ? R"([{"id":11,"title":"Plants","notes":)" + file + R"(,"lessons":[]}])"
                                   : std::string("[]");
    server.script("GET", "/api/classes/with/subjects",
                  dev::Reply::json(200, R"({"data":[{"id":1,"name":"Class 1","subjects":[{"id":1,"name":"S",)"
                                        R"("topics":)" +
                                            topics + "}]}]}"));
    // Without the file the topics are "[]" and no file record needs an answer. With it, the 503 is
    // what leads the run to the error step.
    if (failingFile)
      server.script("GET", "/api/files/show/77", dev::Reply::json(503, R"({"message":"busy"})"));
  }
  QString location() const { return router->router().location(); }
};

TEST_F(DownloadPages, TheDownloadPageLeavesToTheHomePageWhenThereIsNothingToGoBackTo) {
  signInDemo();
  struct Row {
    const char* how;
    bool pushed;      // over the chooser, or the first page
    bool failedFile;  // ends in the error step, left by "Close"
  };
  const Row rows[] = {
      {"first page, done", false, false},
      {"first page, Close", false, true},
      {"pushed, Close", true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.how);
    // All rows share one server, so the tree and the refusal of the row before must go first.
    server.clearScripts();
    serveTree(row.failedFile);
    if (row.pushed) {
      // Pushing over "/" gives the page something to go back to, while showing "/download"
      // directly gives it nothing. Both ways must end at "/".
      show(QStringLiteral("/"));
      router->router().push(QStringLiteral("/download"));
      spin();
    } else {
      show(QStringLiteral("/download"));
    }
    if (row.failedFile) {
      // A download with nothing failing may be over, and the page left, already.
      ASSERT_EQ(location(), QStringLiteral("/download"));
      auto* page = this->page<DownloadContent>();
      ASSERT_NE(page, nullptr);
      ASSERT_TRUE(test::spinUntil([&] { return page->flow().step() == QStringLiteral("error"); }));
      QPushButton* close = nullptr;
      // The button is looked up on each pass, as it may appear only after the step has changed,
      // and it must be visible before a real mouse click is sent to it.
      ASSERT_TRUE(test::spinUntil([&] {
        close = page->findChild<QPushButton*>(QStringLiteral("close"));
        return close && close->isVisible();
      }));
      QTest::mouseClick(close, Qt::LeftButton);
    }
    EXPECT_TRUE(test::spinUntil([&] { return location() == QStringLiteral("/"); }));
    // The location can change before the old page is gone, so the event loop runs once more before
    // the page is looked for.
    spin();
    EXPECT_EQ(page<DownloadContent>(), nullptr);
  }
}

TEST_F(DownloadPages, TheDeleteFilesPageWearsTheStudentAppBar) {
  signInDemo();
  show(QStringLiteral("/files/delete"));
  auto* page = this->page<DeleteFilesScreen>();
  ASSERT_NE(page, nullptr);
  AppBarWidget* bar = page->appBar();
  ASSERT_NE(bar, nullptr);
  // The first bar found among the page's children must be the one appBar() returns, so the checks
  // below are made on the bar that belongs to the page.
  EXPECT_EQ(page->findChild<AppBarWidget*>(), bar);
  EXPECT_EQ(bar->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("Delete Files"));
  EXPECT_TRUE(bar->homeButton()->isVisible());
  EXPECT_TRUE(bar->accountDropdown()->isVisible());
  ASSERT_TRUE(test::spinUntil([&] { return page->files()->list() != nullptr; }));
  for (const QSize size : {QSize(1280, 800), QSize(900, 700)}) {
    view->resize(size);
    spin();
    // QRect::right() is the last column inside the rectangle: a button that ends flush with a bar
    // 900 wide gives 899.
    EXPECT_LE(bar->homeButton()->geometry().right(), bar->width()) << size.width();
    shoot(view.get(), QStringLiteral("delete_files_page_%1").arg(size.width()));
  }
  // The view still has the last size of the loop, 900 by 700, so the click also proves that the
  // button can be reached in the narrower window.
  QTest::mouseClick(bar->homeButton(), Qt::LeftButton);
  EXPECT_TRUE(test::spinUntil([&] { return location() == QStringLiteral("/"); }));
}

}  // namespace
}  // namespace ovk
