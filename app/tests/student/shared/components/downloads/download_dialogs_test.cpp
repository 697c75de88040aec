/*
 * Drives the class download dialogs against a scripted server and a fake disk, spinning the event
 * loop until the expected state shows. The fixture puts a download body into a dialog and waits
 * for its first attempt to end; the tests then read which view the body chose and press its
 * buttons. Server replies, queue state and free bytes have to be set before the body opens,
 * because the first attempt starts with it. One test needs no widgets and checks the placement
 * arithmetic alone, and the last two follow the pause button and the progress ring as the queues
 * change.
 */
#include "core/models/lesson.h"
#include "support/queue_scope_fixture.h"
#include "support/screenshot.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/student/shared/components/downloads/delete_ovk_files_widget.h"
#include "ui/student/shared/components/downloads/download_buttons.h"
#include "ui/student/shared/components/downloads/download_dialog.h"
#include "ui/student/shared/components/downloads/download_error_widget.h"
#include "ui/student/shared/components/downloads/held_placement.h"
#include "ui/student/shared/components/downloads/progress_screen.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace ovk::test {
namespace {

using View = DownloadAttemptWidget::View;

class DownloadDialogsTest : public QueueScopeTest {
 protected:
  // Opens the subject body in its dialog and waits for its first answer.
  DownloadAttemptWidget* openSubject(qint64 subject = 1) {
    // A body counts as answered once it has made at least one attempt and is idle; checking
    // idleness alone could also pass before the first attempt had begun.
    auto* body = new BackgroundDownloadWidget(*scope, 1, subject);
    dialog = DownloadDialog::open(body, window.get());
    EXPECT_TRUE(spinUntil([&] { return body->attempts() > 0 && !body->busy(); }));
    return body;
  }
  static QString text(QWidget* w, const char* name) {
    auto* label = w->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
  }
  // Goes null by itself once the dialog is destroyed, which the tests use to see that it really
  // closed.
  QPointer<DownloadDialog> dialog;
};

TEST_F(DownloadDialogsTest, EachBodyView) {
  struct Row {
    const char* name;
    std::function<void()> before;
    View view;
    QString message;  // of the error view or the low-disk prompt
  };
  const Row rows[] = {
      {"accepted: the progress screen", [] {}, View::Download, {}},
      {"paused", [this] { subjectQueue().pauseAll(); }, View::Error, DownloadError::paused().message},
      {"the class tree fails",
       [this] { server.script("GET", "/api/classes/with/subjects", dev::Reply::json(401, "{}")); },
       View::Error, DownloadError::updateContent().message},
      {"low disk: the shortfall and the disk", [this] { disk->freeBytes = 5000; }, View::Delete,
       DeleteOvkFilesWidget::message(QStringLiteral("/dev/fake0"), 10000)},
      {"the free space cannot be read",
       [] { AppEnv::install<DiskSpace>(std::make_shared<UnreadableDisk>()); }, View::Error,
       QStringLiteral("Could not fetch download content: The free space of the disk cannot be read")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A row starts from a fresh scope with ample space, 1 TiB, and with the normal disk installed
    // again, since a row may have swapped it for an unreadable one. The row's own change must come
    // last or this setup would undo it.
    makeScope();
    serve();
    clearDownloads();
    disk->freeBytes = qint64(1) << 40;
    AppEnv::install<DiskSpace>(disk);
    row.before();
    DownloadAttemptWidget* body = openSubject();
    EXPECT_EQ(body->view(), row.view);
    if (row.view == View::Download) {
      EXPECT_NE(body->findChild<ProgressScreen*>(), nullptr);
      EXPECT_TRUE(spinUntil([&] { return subjectQueue().isDone(); }));  // nothing lands in the next row
    }
    if (row.view == View::Error) {
      EXPECT_EQ(text(body->content(), "message"), row.message);
    }
    if (row.view == View::Delete) {
      EXPECT_EQ(text(body->content(), "lowDiskMessage").toStdString(), row.message.toStdString());
      // No lesson file on disk: nothing to offer for deletion.
      EXPECT_FALSE(button(body->content(), QStringLiteral("Delete OVK Media"))->isVisibleTo(body));
    }
    dialog->close();
  }
}

TEST_F(DownloadDialogsTest, TheDialogIsModalAndOnlyItsBodyClosesIt) {
  subjectQueue().pauseAll();
  DownloadAttemptWidget* body = openSubject();
  ASSERT_TRUE(dialog->isModal());
  EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::Popup));
  QTest::keyClick(dialog, Qt::Key_Escape);
  QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(5, 5));
  // The pointer is tested first: had either input closed the dialog, it could already be gone.
  EXPECT_TRUE(dialog && dialog->isVisible());
  body->content()->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
  EXPECT_TRUE(spinUntil([&] { return dialog.isNull(); }));
}

TEST_F(DownloadDialogsTest, RetryPressedTwiceQuicklyStartsOneAttempt) {
  disk->freeBytes = 5000;
  DownloadAttemptWidget* body = openSubject();
  ASSERT_EQ(body->view(), View::Delete);
  // While held, the disk gives no answer, so the second attempt stays busy long enough for both
  // presses to arrive. Emitting the signal goes straight to the slots, whatever the button itself
  // would do with a repeated click.
  disk->held = true;
  auto* tryAgain = button(body->content(), QStringLiteral("Try Again"));
  ASSERT_NE(tryAgain, nullptr);
  Q_EMIT tryAgain->triggered();
  Q_EMIT tryAgain->triggered();
  EXPECT_TRUE(body->busy());
  EXPECT_TRUE(tryAgain->isLoading());
  EXPECT_EQ(body->attempts(), 2);
  // More space first, release second: the waiting attempt then finds enough room and moves on to
  // the progress screen. That makes two attempts and two disk questions, the opening one and one
  // retry.
  disk->freeBytes = qint64(1) << 40;
  disk->held = false;
  ASSERT_TRUE(spinUntil([&] { return !body->busy(); }));
  EXPECT_EQ(body->view(), View::Download);
  EXPECT_EQ(disk->asked, 2);

  // The error view's Retry likewise, while the class tree's failure is held
  // back. A request of the earlier scope may still come: every one held is
  // let go.
  dialog->close();
  // The server keeps the handler, so the flag is shared with it instead of living on this test's
  // stack. It starts false: the opening attempt gets its 500 at once and reaches the error view,
  // and later requests wait.
  auto hold = std::make_shared<std::atomic<bool>>(false);
  server.script("GET", "/api/classes/with/subjects", [hold](const dev::RecordedRequest&) {
    return *hold ? heldAnswer("{}", 500) : dev::Reply::json(500, "{}");
  });
  makeScope();
  server.clearRequests();
  DownloadAttemptWidget* again = openSubject();
  ASSERT_EQ(again->view(), View::Error);
  *hold = true;
  auto* retry = again->content()->findChild<BusyButton*>(QStringLiteral("retry"));
  Q_EMIT retry->triggered();
  Q_EMIT retry->triggered();
  EXPECT_TRUE(again->busy());
  EXPECT_EQ(again->attempts(), 2);
  // Released on each poll, since a single release could come before the held request has reached
  // the server.
  ASSERT_TRUE(spinUntil([&] {
    server.releaseStalls();
    return !again->busy();
  }));
  EXPECT_EQ(requestsTo("/api/classes/with/subjects"), 2u);
}

TEST(DialogPlaceTest, CentredFirstThenTheTopStaysInsideTheArea) {
  const QRect area(100, 50, 1280, 800);
  struct Row {
    const char* name;
    QSize box;
    QRect area;
    // Measured from the area's top edge, so 250 in an area that begins at y 50 means y 300. Empty
    // stands for a box not placed before.
    std::optional<int> top;
    QPoint at;
  };
  // The first box gets x = 100 + (1280 - 600) / 2 = 440 and y = 50 + (800 - 300) / 2 = 300. The
  // 700 high box would end at 1000, past the bottom at 850, so it moves up to 850 - 700 - 16 =
  // 134, with a gap of 16. At 790 high that gap would push it to 44, above the area's top, so it
  // sits flush with the bottom at 60.
  const Row rows[] = {
      {"first: centred", {600, 300}, area, std::nullopt, {440, 300}},
      {"grown: the top stays", {600, 500}, area, 250, {440, 300}},
      {"grown past the bottom: up as far as needed", {600, 700}, area, 250, {440, 134}},
      {"at the bottom: clear of the edge", {600, 500}, area, 600, {440, 334}},
      {"no room for the gaps: at the edges", {600, 790}, area, 250, {440, 60}},
      {"taller than the area: at its top", {600, 900}, area, 250, {440, 50}},
      {"the area moved: the box with it", {600, 300}, QRect(0, 0, 1280, 800), 250, {340, 250}},
      {"the area narrowed: centred across", {600, 300}, QRect(100, 50, 900, 700), 250, {250, 300}},
      {"wider than the area: at its left", {1400, 300}, area, 250, {100, 300}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(heldPlace(row.box, row.area, row.top), QRect(row.at, row.box));
  }
}

// Opening the details grows the dialog downwards: Pause stays under the
// pointer; a window that shrinks takes the dialog along inside it.
TEST_F(DownloadDialogsTest, TheDialogGrowsDownwardsAndStaysInsideTheWindow) {
  // Lesson files stop after 100 bytes, which keeps the download running and the Pause button up
  // while the geometry is measured.
  server.script("GET", "/f/:slug", [this](const dev::RecordedRequest& r) {
    for (const auto& [id, f] : files) {
      if (f.slug != r.param("slug")) continue;
      dev::Reply reply = dev::Reply::text(200, f.bytes, "application/octet-stream");
      reply.fault = dev::Reply::Fault::StallBody;
      reply.faultAfter = 100;
      return reply;
    }
    return dev::Reply::json(404, R"({"message":"Not found."})");
  });
  window->resize(1280, 1100);  // room below for the details
  DownloadAttemptWidget* body = openSubject();
  ASSERT_EQ(body->view(), View::Download);
  auto* pause = body->findChild<QWidget*>(QStringLiteral("pause"));
  auto* details = body->findChild<QPushButton*>(QStringLiteral("detailsToggle"));
  ASSERT_TRUE(spinUntil([&] { return pause->isVisible() && details->isVisible(); }));
  settleLayouts();
  // Taken after the layouts settle and in screen coordinates, so a dialog that moves is noticed as
  // well as a button that moves inside it.
  const QPoint at = pause->mapToGlobal(QPoint(0, 0));
  const int height = dialog->height();
  details->click();
  ASSERT_TRUE(spinUntil([&] { return dialog->height() > height; }));
  settleLayouts();
  EXPECT_EQ(pause->mapToGlobal(QPoint(0, 0)), at) << height << " -> " << dialog->height();
  // Its rounded corners are left out of its shape as it grows.
  EXPECT_FALSE(dialog->mask().contains(dialog->rect().bottomRight()));
  EXPECT_TRUE(dialog->mask().contains(dialog->rect().center()));
  screenshot(dialog, QStringLiteral("queue_dialog_details.png"));

  window->resize(900, 700);
  const auto inside = [&] {
    return QRect(window->mapToGlobal(QPoint(0, 0)), window->size()).contains(dialog->geometry());
  };
  EXPECT_TRUE(spinUntil(inside)) << dialog->geometry().x() << "," << dialog->geometry().y();
  screenshot(dialog, QStringLiteral("queue_dialog_details_900.png"));
  server.releaseStalls();
  dialog->close();
}

TEST_F(DownloadDialogsTest, PauseButtonWhenOnlyOneQueueIsPaused) {
  PauseDownloadsButton button(*scope, theme::kNavy);
  EXPECT_EQ(button.toolTip(), QStringLiteral("Pause downloads"));
  // One paused queue is enough for the button to show paused, and a click then resumes both; with
  // none paused a click pauses both.
  lessonQueue().pauseAll();
  ASSERT_TRUE(spinUntil([&] { return button.showsPaused(); }));
  EXPECT_EQ(button.toolTip(), QStringLiteral("Resume downloads"));
  button.click();
  EXPECT_FALSE(subjectQueue().paused());
  EXPECT_FALSE(lessonQueue().paused());
  ASSERT_TRUE(spinUntil([&] { return !button.showsPaused(); }));
  button.click();
  EXPECT_TRUE(subjectQueue().paused());
  EXPECT_TRUE(lessonQueue().paused());

  // A queue the root replaced is followed too.
  scope->get<ClassProvider>().notifyListeners();
  ASSERT_TRUE(spinUntil([&] { return button.showsPaused(); }));  // the lesson queue still is
  button.click();
  EXPECT_FALSE(lessonQueue().paused());
}

TEST_F(DownloadDialogsTest, AppBarRingFollowsTheSubjectQueue) {
  DownloadAppBarButton ring(*scope);
  EXPECT_EQ(ring.fraction(), 0);
  ASSERT_TRUE(await(subjectQueue().addContentToDownload(1, 1)));
  ASSERT_TRUE(spinUntil([&] { return subjectQueue().isDone(); }));
  ASSERT_TRUE(spinUntil([&] { return ring.fraction() == 1.0; }));
  // Marks the widget hidden first, so that the shown state checked below comes from the click.
  subjectQueue().onHideWidget();
  ring.click();
  EXPECT_TRUE(subjectQueue().widgetShown());
  auto* screen =
      qApp->activeModalWidget() ? qApp->activeModalWidget()->findChild<ProgressScreen*>() : nullptr;
  if (!screen) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (!screen && w->isVisible()) screen = w->findChild<ProgressScreen*>();
  }
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->view().buttons, student::ProgressScreenView::Buttons::Close);
  screen->window()->close();
}

}  // namespace
}  // namespace ovk::test
