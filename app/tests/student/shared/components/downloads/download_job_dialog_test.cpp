/*
 * Checks the topic and lesson download dialogs against the jobs they show, then the standalone
 * DownloadProgress view. The dialogs look their job up by profile and by topic or medium, so a
 * test that holds the same job steers the dialog by writing job fields. A dialog already built
 * picks the new values up after notifyListeners and a settle; one built afterwards starts from
 * them. Several tests first let the job fail so that no work of its own is left to overwrite those
 * fields; others run a real download from the scripted server. As jobs outlive dialogs and tests,
 * the tests use different topic ids.
 */
#include "ui/student/shared/components/downloads/download_job_dialog.h"

#include "core/services/offline_media/lesson_download_job.h"
#include "core/services/offline_media/topic_download_job.h"
#include "support/answers.h"
#include "support/job_fixture.h"
#include "support/layout_check.h"
#include "support/screenshot.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/progress_bar.h"
#include "ui/shared/components/style/elided_label.h"
#include "ui/shared/components/style/theme.h"
#include "ui/student/shared/components/downloads/delete_ovk_files_widget.h"
#include "ui/student/shared/components/downloads/download_progress_views.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace ovk::test {
namespace {

// One character, U+2026. The titles of DownloadProgress at the end use three full stops instead,
// so the two are not interchangeable.
const QString kEllipsis = QString(QChar(0x2026));
// The jobs live for the process: this file's are its own, apart from the
// other job tests' (and each test's from the others').
const QString kProfile = QStringLiteral("dialogs");

class DownloadJobDialogTest : public DownloadJobTest {
 protected:
  // A topic job that settled on a failed lesson list, so the test sets its state.
  std::shared_ptr<TopicDownloadJob> idleTopicJob(const QString& topicId) {
    // The failing reply has to be scripted before the job exists, because getOrCreate sets it
    // going. Once the error shows, the job has stopped and its fields can be written freely. A
    // topic id used by another test would bring back that test's job with its old state.
    server.script("GET", "/api/curriculum/topics/" + topicId.toStdString() + "/lessons",
                  dev::Reply::json(500, R"({"message":"Server Error"})"));
    auto job = TopicDownloadJob::getOrCreate(kProfile, topic(topicId));
    EXPECT_TRUE(spinUntil([&] { return job->error.has_value(); }));
    return job;
  }
  // Clears these state flags and the error, which leaves the job in its plain downloading state.
  // Media, index and byte counts stay as they were, and listeners are not told, so a dialog
  // already open needs notifyListeners afterwards.
  static void reset(DownloadJob& job) {
    job.preparing = job.paused = job.done = job.alreadyCached = job.diskLow = false;
    job.error.reset();
  }
  static void settle() { settlePosted(); }
  template <typename W>
  static W* child(QWidget* d, const char* name) {
    return d->findChild<W*>(QString::fromLatin1(name));
  }
  // A missing child counts as hidden, so a check for hidden passes whether a view hides the widget
  // or has removed it. A check for shown fails in both cases.
  static bool shown(QWidget* w) { return w && w->isVisible(); }

  // The dialog centred on a 1280x800 grey window, into the build folder.
  static void shoot(QWidget* dialog, const QString& name) {
    // Resizes the dialog itself to its preferred size, so height checks have to come before a call
    // to this. The layout check runs on the live dialog, not on the picture.
    dialog->adjustSize();
    const QPixmap panel = dialog->grab();
    QPixmap shot(1280, 800);
    shot.fill(theme::color(theme::kWindowGrey));
    QPainter p(&shot);
    p.fillRect(shot.rect(), theme::color(theme::kScrim));
    p.drawPixmap((1280 - panel.width()) / 2, (800 - panel.height()) / 2, panel);
    p.end();
    const auto problems = test::checkLayout(dialog->window());
    EXPECT_TRUE(problems.isEmpty()) << qPrintable(name) << ":\n" << qPrintable(test::describe(problems));
    test::savePicture(shot, name);
  }
};

TEST_F(DownloadJobDialogTest, TopicStatesPickTitleAndButtons) {
  auto job = idleTopicJob(QStringLiteral("1"));
  TopicDownloadDialog dialog(kProfile, topic(QStringLiteral("1")));
  // Same profile and topic, same job: what the test writes to the job from here on reaches this
  // dialog.
  EXPECT_EQ(dialog.job(), job);
  dialog.show();
  // The failed list: its error, no details toggle, "Pause".
  settle();
  EXPECT_EQ(child<QLabel>(&dialog, "title")->text(), QStringLiteral("Error while downloading media."));
  EXPECT_FALSE(shown(child<QPushButton>(&dialog, "detailsToggle")));
  EXPECT_EQ(child<BusyButton>(&dialog, "pauseResume")->label(), QStringLiteral("Pause"));

  LessonMedia m;
  m.id = QStringLiteral("a");
  m.mediaType = QStringLiteral("VIDEO");
  m.fileSize = 1000;
  job->medias = {m, m};
  struct Row {
    const char* name;
    std::function<void(TopicDownloadJob&)> set;
    QString title;
    // Whether the button is on view; its label in the next field is compared only if it is.
    bool pauseShown;
    QString pause, close;
  };
  const Row rows[] = {
      {"preparing", [](TopicDownloadJob& j) { j.preparing = true; }, QStringLiteral("Preparing") + kEllipsis,
       false, QStringLiteral("Pause"), QStringLiteral("Hide")},
      {"downloading", [](TopicDownloadJob&) {}, QStringLiteral("Downloading Media") + kEllipsis, true,
       QStringLiteral("Pause"), QStringLiteral("Hide")},
      {"paused", [](TopicDownloadJob& j) { j.paused = true; }, QStringLiteral("Download paused"), true,
       QStringLiteral("Resume"), QStringLiteral("Hide")},
      {"failed file", [](TopicDownloadJob& j) { j.error = QStringLiteral("HTTP 206"); },
       QStringLiteral("Error while downloading media."), true, QStringLiteral("Pause"),
       QStringLiteral("Hide")},
      {"done", [](TopicDownloadJob& j) { j.done = true; },
       QStringLiteral("All media downloaded successfully"), false, QStringLiteral("Pause"),
       QStringLiteral("Close")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The flags of the row before are cleared first, so one state shows at a time. The downloading
    // row sets nothing, as it is what remains with no flag and no error.
    reset(*job);
    row.set(*job);
    job->notifyListeners();
    settle();
    EXPECT_EQ(child<QLabel>(&dialog, "title")->text(), row.title);
    EXPECT_EQ(shown(child<BusyButton>(&dialog, "pauseResume")), row.pauseShown);
    if (row.pauseShown) {
      EXPECT_EQ(child<BusyButton>(&dialog, "pauseResume")->label(), row.pause);
    }
    EXPECT_EQ(child<BusyButton>(&dialog, "closeButton")->label(), row.close);
    EXPECT_TRUE(shown(child<QPushButton>(&dialog, "detailsToggle")));
  }

  reset(*job);
  job->alreadyCached = true;
  job->notifyListeners();
  settle();
  EXPECT_TRUE(shown(child<QLabel>(&dialog, "cachedMessage")));
  EXPECT_FALSE(shown(child<QLabel>(&dialog, "title")));
  reset(*job);
  job->diskLow = true;
  // 1536 / 1024 = 1.5, shown as 1.50 KB.
  job->shortBytes = 1536;
  job->diskPath = QStringLiteral("/dev/sda1");
  job->notifyListeners();
  settle();
  EXPECT_EQ(child<QLabel>(&dialog, "lowDiskMessage")->text(),
            QStringLiteral(
                "There is not enough space available on the disk(/dev/sda1). Free up 1.50 KB to proceed."));
  EXPECT_FALSE(shown(child<QLabel>(&dialog, "cachedMessage")));
}

TEST_F(DownloadJobDialogTest, DetailsToggleAndRows) {
  auto job = idleTopicJob(QStringLiteral("2"));
  reset(*job);
  LessonMedia a, b, c;
  a.id = QStringLiteral("a"), a.originalFilename = QStringLiteral("intro.mp4"), a.fileSize = 100;
  b.id = QStringLiteral("b"), b.mediaType = QStringLiteral("AUDIO"), b.originalFilename = QString();
  c.id = QStringLiteral("c"), c.mediaType = QStringLiteral("VIDEO"), c.fileSize = 50;
  // The index splits the rows: media before it count as downloaded, the one at it is under way,
  // and later ones have not started. With index 1 that is a, b and c in turn. A row is named by
  // its file name, or by the media type if that is empty, as for b and c.
  job->medias = {a, b, c};
  job->index = 1;
  job->currentBytes = 30;
  TopicDownloadDialog dialog(kProfile, topic(QStringLiteral("2")));
  dialog.show();
  auto* toggle = child<QPushButton>(&dialog, "detailsToggle");
  EXPECT_EQ(toggle->text(), QStringLiteral("More details"));
  EXPECT_FALSE(shown(child<QAbstractScrollArea>(&dialog, "detailsPanel")));
  toggle->click();
  EXPECT_TRUE(dialog.detailsOpen());
  EXPECT_EQ(toggle->text(), QStringLiteral("Fewer details"));
  EXPECT_TRUE(shown(child<QAbstractScrollArea>(&dialog, "detailsPanel")));
  QStringList texts;
  for (QLabel* l : dialog.findChildren<QLabel*>()) {
    // The dialog holds other labels too, so the rows are picked out by object name; each file adds
    // its label and then its status.
    if (l->objectName() == QLatin1String("fileLabel") || l->objectName() == QLatin1String("fileStatus"))
      texts << l->text();
  }
  // No size: 0 % and an endless ring.
  EXPECT_EQ(texts, (QStringList{QStringLiteral("intro.mp4"), QStringLiteral("Downloaded"),
                                QStringLiteral("AUDIO"), QStringLiteral("Downloading 0 %"),
                                QStringLiteral("VIDEO"), QStringLiteral("Not started")}));
  toggle->click();
  EXPECT_FALSE(shown(child<QAbstractScrollArea>(&dialog, "detailsPanel")));
}

TEST_F(DownloadJobDialogTest, LessonDialogShowsPauseWhilePreparing) {
  LessonMedia m;
  m.id = QStringLiteral("m");
  m.mediaType = QStringLiteral("VIDEO");
  auto job = LessonDownloadJob::getOrCreate(m, kProfile);
  ASSERT_TRUE(spinUntil([&] { return job->error.has_value(); }));  // no address
  reset(*job);
  // Set before the dialog is built, so no notification is needed. Unlike the topic dialog, which
  // hides the button while preparing, this one keeps Pause on view.
  job->preparing = true;
  LessonDownloadDialog dialog(kProfile, m);
  dialog.show();
  EXPECT_EQ(child<QLabel>(&dialog, "title")->text(), QStringLiteral("Preparing") + kEllipsis);
  EXPECT_TRUE(shown(child<BusyButton>(&dialog, "pauseResume")));
  EXPECT_TRUE(shown(child<QPushButton>(&dialog, "detailsToggle")));
  EXPECT_EQ(child<QLabel>(&dialog, "bytes")->text(), QStringLiteral("0 B / 0 B"));
  EXPECT_EQ(child<QLabel>(&dialog, "percent")->text(), QStringLiteral("0%"));
}

TEST_F(DownloadJobDialogTest, ReopeningShowsTheSameRunningJob) {
  serveFiles();
  scriptLessons("3", {medium("a", 300000)});
  // The file stops at 100000 of its 300000 bytes, so the job is still running when the first
  // dialog closes and the second opens.
  dev::Reply stalled = dev::Reply::text(200, files["a"], "video/mp4");
  stalled.fault = dev::Reply::Fault::StallBody;
  stalled.faultAfter = 100000;
  server.script("GET", "/dl/a", stalled, 1);
  std::shared_ptr<TopicDownloadJob> first;
  {
    auto* dialog = new TopicDownloadDialog(kProfile, topic(QStringLiteral("3")));
    dialog->show();
    first = dialog->job();
    ASSERT_TRUE(spinUntil([&] { return first->currentBytes >= 100000; }));
    dialog->close();  // deletes itself; the job goes on
  }
  settle();
  EXPECT_FALSE(first->paused);
  TopicDownloadDialog again(kProfile, topic(QStringLiteral("3")));
  EXPECT_EQ(again.job(), first);
  again.show();
  settle();
  EXPECT_EQ(child<QLabel>(&again, "title")->text(), QStringLiteral("Downloading Media") + kEllipsis);
  server.releaseStalls();
  ASSERT_TRUE(spinUntil([&] { return first->done; }));
  settle();
  EXPECT_EQ(child<QLabel>(&again, "title")->text(), QStringLiteral("All media downloaded successfully"));
}

// A topic without a medium to download says so and never calls anything
// downloaded: 0 of 0 bytes, 0 % and an empty bar, and only "Close".
TEST_F(DownloadJobDialogTest, ATopicWithNothingToDownloadSaysSo) {
  nlohmann::json noUrl = medium("u", 10);
  // Without an address the medium is not counted as something to fetch, so the lesson list is not
  // empty and yet nothing is left to download.
  noUrl.erase("signed_url");
  scriptLessons("12", {noUrl});
  TopicDownloadDialog dialog(kProfile, topic(QStringLiteral("12")));
  dialog.show();
  ASSERT_TRUE(spinUntil([&] { return !dialog.job()->preparing; }));
  settle();
  EXPECT_TRUE(dialog.job()->nothingToFetch);
  EXPECT_EQ(child<QLabel>(&dialog, "title")->text(), QStringLiteral("This topic has nothing to download."));
  EXPECT_EQ(child<QLabel>(&dialog, "bytes")->text(), QStringLiteral("0 B / 0 B"));
  EXPECT_EQ(child<QLabel>(&dialog, "percent")->text(), QStringLiteral("0%"));
  EXPECT_EQ(dialog.findChild<ProgressBar*>()->value(), 0.0);
  EXPECT_FALSE(shown(child<QPushButton>(&dialog, "detailsToggle")));
  EXPECT_FALSE(shown(child<BusyButton>(&dialog, "pauseResume")));
  EXPECT_EQ(child<BusyButton>(&dialog, "closeButton")->label(), QStringLiteral("Close"));
}

// A file row too long for the panel ends in an ellipsis and shows the whole
// text as its tooltip; one that fits shows as it is.
TEST_F(DownloadJobDialogTest, AFileRowThatDoesNotFitEndsInAnEllipsis) {
  auto job = idleTopicJob(QStringLiteral("13"));
  reset(*job);
  LessonMedia a, b;
  a.id = QStringLiteral("a"), a.originalFilename = QStringLiteral("intro.mp4");
  b.id = QStringLiteral("b"),
  b.originalFilename = QStringLiteral("A lesson whose file name runs on and on.mp4");
  job->medias = {a, b};
  // The second file is the current one, so the job's error appears as its status while the first
  // still reads as downloaded.
  job->index = 1;
  const QString failure =
      QStringLiteral("Could not load lessons: Your session has ended. Please sign in again.");
  job->error = failure;
  TopicDownloadDialog dialog(kProfile, topic(QStringLiteral("13")));
  dialog.show();
  child<QPushButton>(&dialog, "detailsToggle")->click();
  // The cut depends on the width a label was given, so the layouts have to settle before the text
  // is read.
  settleLayouts();
  std::vector<ElidedLabel*> statuses;
  for (auto* l : dialog.findChildren<ElidedLabel*>())
    if (l->objectName() == QLatin1String("fileStatus")) statuses.push_back(l);
  ASSERT_EQ(statuses.size(), 2u);
  EXPECT_EQ(statuses[0]->text(), QStringLiteral("Downloaded"));
  EXPECT_TRUE(statuses[0]->toolTip().isEmpty());
  // fullText keeps the whole message while text holds the shortened one; the pixel width of the
  // latter has to fit the label.
  EXPECT_EQ(statuses[1]->fullText(), failure);
  EXPECT_TRUE(statuses[1]->text().endsWith(kEllipsis)) << statuses[1]->text().toStdString();
  EXPECT_LE(statuses[1]->fontMetrics().horizontalAdvance(statuses[1]->text()), statuses[1]->width());
  EXPECT_FALSE(statuses[1]->toolTip().isEmpty());
}

// Opening the details grows the dialog downwards only: it keeps its place,
// its controls stay under the pointer, and it stays inside the window.
TEST_F(DownloadJobDialogTest, OpeningTheDetailsMovesNoButton) {
  auto job = idleTopicJob(QStringLiteral("14"));
  reset(*job);
  for (int i = 0; i < 12; ++i) {
    LessonMedia m;
    m.id = QString::number(i);
    m.originalFilename = QStringLiteral("Part %1.mp4").arg(i);
    m.fileSize = 1000;
    job->medias.push_back(m);
  }
  for (const QSize size : {QSize(1280, 800), QSize(900, 700)}) {
    SCOPED_TRACE(size.width());
    QWidget window;
    window.resize(size);
    window.show();
    auto* dialog = new TopicDownloadDialog(kProfile, topic(QStringLiteral("14")), &window);
    dialog->showOver(&window);
    settleLayouts();
    auto* toggle = child<QPushButton>(dialog, "detailsToggle");
    const auto at = [](QWidget* w) { return w->mapToGlobal(QPoint(0, 0)); };
    const QPoint toggleAt = at(toggle), closeAt = at(child<BusyButton>(dialog, "closeButton"));
    const int closed = dialog->height();
    for (const bool open : {true, false}) {
      SCOPED_TRACE(open ? "opened" : "closed again");
      toggle->click();
      settleLayouts();
      // Higher than the closed dialog exactly when open, so the second round also checks that
      // closing gives the height back.
      EXPECT_EQ(dialog->height() > closed, open);
      EXPECT_EQ(at(toggle), toggleAt);
      EXPECT_EQ(at(child<BusyButton>(dialog, "closeButton")), closeAt);
      EXPECT_TRUE(QRect(window.mapToGlobal(QPoint(0, 0)), window.size()).contains(dialog->geometry()));
    }
    dialog->close();
    settlePosted();
  }
}

// Media the server gave no size: once all are whole the dialog shows the
// bytes received as the whole, 100 % and a full bar.
TEST_F(DownloadJobDialogTest, AFinishedTopicWithoutSizesShowsItWhole) {
  serveFiles();
  // With no sizes announced, the total comes from the received bytes: 3000 + 2120 = 5120, which is
  // 5 KB.
  scriptLessons("9", {medium("a", 3000, false), medium("b", 2120, false)});
  TopicDownloadDialog dialog(kProfile, topic(QStringLiteral("9")));
  dialog.show();
  // An error ends the wait too, so a failed download shows up in the title check instead of
  // running into the time limit.
  ASSERT_TRUE(spinUntil([&] { return dialog.job()->done || dialog.job()->error; }));
  settle();
  EXPECT_EQ(child<QLabel>(&dialog, "title")->text(), QStringLiteral("All media downloaded successfully"));
  EXPECT_EQ(child<QLabel>(&dialog, "bytes")->text(), QStringLiteral("5 KB / 5 KB"));
  EXPECT_EQ(child<QLabel>(&dialog, "percent")->text(), QStringLiteral("100%"));
  EXPECT_EQ(dialog.findChild<ProgressBar*>()->value(), 1.0);
}

// Each view is as high as its content, also after a taller view showed
// first; the dialog stays over its window as the window shrinks, and its
// rounded corners let the window show through.
TEST_F(DownloadJobDialogTest, EachViewFitsItsContentAndTheDialogStaysOverTheWindow) {
  auto job = idleTopicJob(QStringLiteral("5"));
  LessonMedia a, b, c;
  a.id = QStringLiteral("a"), a.originalFilename = QStringLiteral("Fractions intro.mp4"), a.fileSize = 3000;
  b.id = QStringLiteral("b"), b.originalFilename = QStringLiteral("Adding fractions.mp3"), b.fileSize = 2000;
  c.id = QStringLiteral("c"), c.originalFilename = QStringLiteral("Worked examples.pdf"), c.fileSize = 1000;
  // The state before each switch: a is whole, so 3000 of the 6000 bytes are done, and b is the
  // current file. The dialogs of this test share one job, which is why it is set anew for each of
  // them.
  const auto downloading = [&] {
    reset(*job);
    job->medias = {a, b, c};
    job->index = 1;
    job->totalBytes = 6000;
    job->doneBytes = 3000;
    job->notifyListeners();
  };
  const auto fitted = [](QWidget* d) {
    // Text that wraps makes the height depend on the width, and then sizeHint alone would not give
    // the height needed at the present width.
    return d->hasHeightForWidth() ? d->heightForWidth(d->width()) : d->sizeHint().height();
  };
  QWidget window;
  window.resize(1280, 800);
  window.show();
  // Worked out anew at each call, as the window changes size later in the test.
  const auto area = [&] { return QRect(window.mapToGlobal(QPoint(0, 0)), window.size()); };

  struct Row {
    const char* name;
    const char* shot;
    std::function<void()> set;
  };
  const Row rows[] = {
      {"already cached", "cached",
       [&] {
         reset(*job);
         job->alreadyCached = true;
         job->notifyListeners();
       }},
      {"low disk", "low_disk",
       [&] {
         reset(*job);
         job->diskLow = true;
         // 1.2 * 1024 * 1024 * 1024 rounded up, a shortfall of about 1.2 GB.
         job->shortBytes = 1288490189;
         job->diskPath = QStringLiteral("/dev/sda1");
         job->notifyListeners();
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The dialog first shows the progress with its details open, the tall view, and then the same
    // dialog is switched to a short one. A height kept from the first view would fail the checks
    // below.
    downloading();
    auto* dialog = new TopicDownloadDialog(kProfile, topic(QStringLiteral("5")), &window);
    QPointer<QWidget> open = dialog;
    dialog->showOver(&window);
    child<QPushButton>(dialog, "detailsToggle")->click();
    settleLayouts();
    const int tall = dialog->height();
    row.set();
    settleLayouts();
    EXPECT_LT(dialog->height(), tall);
    EXPECT_EQ(dialog->height(), fitted(dialog));
    EXPECT_TRUE(area().contains(dialog->geometry()));
    shoot(dialog, QStringLiteral("topic_download_dialog_") + QString::fromLatin1(row.shot));
    dialog->close();
    // The dialog deletes itself after close; waiting for that keeps it from following the shared
    // job as the next row changes it.
    ASSERT_TRUE(spinUntil([&] { return open.isNull(); }));
  }

  downloading();
  auto* dialog = new TopicDownloadDialog(kProfile, topic(QStringLiteral("5")), &window);
  dialog->showOver(&window);
  settleLayouts();
  EXPECT_EQ(dialog->geometry().center().x(), area().center().x());
  // Where windows are not blended the translucent corners show black: the shape leaves them out.
  const QImage picture = dialog->grab().toImage();
  const QRegion shape = dialog->mask();
  ASSERT_FALSE(shape.isEmpty());
  const QRect r = dialog->rect();
  // The corners are checked twice: they must be cut from the window's shape and also be fully
  // transparent in the grabbed picture.
  for (const QPoint corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
    // Packs both coordinates into one number: x 599 and y 0 trace as 5990000.
    SCOPED_TRACE(corner.x() * 10000 + corner.y());
    EXPECT_FALSE(shape.contains(corner));
    EXPECT_EQ(qAlpha(picture.pixel(corner)), 0);
  }
  // The middle of each edge belongs to the shape, so a mask that is merely too small does not
  // pass.
  for (const QPoint inside : {r.center(), QPoint(r.center().x(), 0), QPoint(0, r.center().y()),
                              QPoint(r.right(), r.center().y()), QPoint(r.center().x(), r.bottom())})
    EXPECT_TRUE(shape.contains(inside)) << inside.x() << "," << inside.y();
  window.resize(900, 700);
  ASSERT_TRUE(spinUntil([&] { return area().contains(dialog->geometry()); }))
      << "dialog " << dialog->geometry().x() << "," << dialog->width() << " window " << area().width();
  EXPECT_EQ(dialog->geometry().center().x(), area().center().x());
  dialog->close();
}

TEST_F(DownloadJobDialogTest, Screenshots) {
  auto job = idleTopicJob(QStringLiteral("4"));
  reset(*job);
  LessonMedia a, b, c;
  a.id = QStringLiteral("a"), a.originalFilename = QStringLiteral("Fractions intro.mp4"),
  a.fileSize = 3 << 20;
  b.id = QStringLiteral("b"), b.originalFilename = QStringLiteral("Adding fractions.mp3"),
  b.fileSize = 2 << 20;
  c.id = QStringLiteral("c"), c.originalFilename = QStringLiteral("Worked examples.pdf"),
  c.fileSize = 1 << 20;
  // Filled in before the dialog is built, so it opens on this state: a whole, b half received with
  // 1 of its 2 MB, c not started.
  job->medias = {a, b, c};
  job->index = 1;
  job->totalBytes = 6 << 20;
  job->doneBytes = 3 << 20;
  job->currentBytes = 1 << 20;
  TopicDownloadDialog topicDialog(kProfile, topic(QStringLiteral("4")));
  topicDialog.show();
  child<QPushButton>(&topicDialog, "detailsToggle")->click();
  settle();
  shoot(&topicDialog, QStringLiteral("topic_download_dialog"));

  LessonMedia m;
  m.id = QStringLiteral("shot");
  m.originalFilename = QStringLiteral("Roots and leaves.mp4");
  m.fileSize = 5 << 20;
  auto lessonJob = LessonDownloadJob::getOrCreate(m, kProfile);
  // The job stops on an error first, as this medium has no address either; after that a paused
  // state can be set without the job changing it.
  ASSERT_TRUE(spinUntil([&] { return lessonJob->error.has_value(); }));
  reset(*lessonJob);
  lessonJob->paused = true;
  lessonJob->receivedBytes = 2 << 20;
  lessonJob->totalBytes = 5 << 20;
  LessonDownloadDialog lessonDialog(kProfile, m);
  lessonDialog.show();
  child<QPushButton>(&lessonDialog, "detailsToggle")->click();
  settle();
  shoot(&lessonDialog, QStringLiteral("lesson_download_dialog"));

  // The topic dialog is still open on this job, so the same window turns into the low-disk prompt
  // once the job notifies.
  reset(*job);
  job->diskLow = true;
  job->shortBytes = 1288490189;
  job->diskPath = QStringLiteral("/dev/sda1");
  job->notifyListeners();
  settle();
  shoot(&topicDialog, QStringLiteral("low_disk_prompt"));
}

}  // namespace
}  // namespace ovk::test

namespace ovk::test {
namespace {

TEST(DownloadProgressTest, PercentageTitleAndSizes) {
  struct Row {
    qint64 total, done;
    bool isDone, failed;
    const char* title;
    const char* sizes;
    const char* percent;
  };
  // The percentage is done / total rounded to a whole number: 1536 / 2048 gives 75, and 1023 /
  // 1048576, about 0.1 %, gives 0. A total of 0 gives 0%, even when done. A failure outranks done
  // in the title, as the last row has both. 1023 stays in bytes since it is below 1024, and whole
  // values such as 2 KB carry no decimals.
  const Row rows[] = {
      {0, 500, false, false, "Downloading Media...", "500 B / 0 B", "0%"},
      {2048, 1536, false, false, "Downloading Media...", "1.50 KB / 2 KB", "75%"},
      {200, 1, false, false, "Downloading Media...", "1 B / 200 B", "1%"},  // 0.5 rounds away from zero
      {0, 0, true, false, "All media downloaded successfully", "0 B / 0 B", "0%"},
      {1048576, 1023, true, true, "Error while downloading media.", "1023 B / 1 MB", "0%"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sizes);
    DownloadProgress view(row.total, row.done, row.isDone, row.failed);
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("title"))->text(), QString::fromLatin1(row.title));
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("sizes"))->text(), QString::fromLatin1(row.sizes));
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("percent"))->text(), QString::fromLatin1(row.percent));
  }
}

}  // namespace
}  // namespace ovk::test
