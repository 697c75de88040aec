/*
 * Checks the download progress display at three levels: the text, tone, control and ring of a
 * single row, the status and buttons of the whole screen, and the real dialog driven against a
 * scripted server. The first two are table tests on plain values: events are folded into a
 * TransferDisplay, or a hand-filled queue is passed in, and the resulting view is compared field
 * by field. The widget tests script the server before they create the download widget, so that its
 * requests meet the scripted answers, and then wait with spinUntil, since queue and rows change at
 * different moments.
 */
#include "core/student/flows/download_progress_model.h"
#include "support/layout_check.h"
#include "support/queue_scope_fixture.h"
#include "ui/student/shared/components/downloads/download_buttons.h"
#include "ui/student/shared/components/downloads/download_dialog.h"
#include "ui/student/shared/components/downloads/download_progress_widget.h"
#include "ui/student/shared/components/downloads/progress_screen.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ovk::test {
namespace {

using downloads::DownloadEvent;
using downloads::DownloadState;
using student::DownloadRowView;
using student::ProgressScreenView;
using Control = DownloadRowView::Control;
using Tone = DownloadRowView::Tone;

// The 0 only fills the fraction slot. It is no report of 0 %, which is why a started row without a
// progress event expects an empty ring value.
DownloadEvent state(DownloadState s) { return {DownloadEvent::Kind::State, s, 0, {}}; }
DownloadEvent progress(double f) { return {DownloadEvent::Kind::Progress, DownloadState::Started, f, {}}; }
DownloadEvent error() {
  return {DownloadEvent::Kind::Error, DownloadState::Started, 0, QStringLiteral("cut")};
}

// The item's own result outranks the stream of events: status true gives Downloaded even when item
// and stream both hold an error, and an item error hides a stream that is still running. The
// events choose the text when the item holds neither.
TEST(DownloadProgressScreenTest, RowStatusAndControlPrecedence) {
  struct Row {
    const char* name;
    // Empty means undecided, true saved, false ended with an error. The "finished, the item not
    // told yet" case leaves it empty, so the stream alone has to turn the row green.
    std::optional<bool> status;
    std::optional<QString> error;
    std::vector<DownloadEvent> events;
    QString line;
    Tone tone;
    Control control;
    // Set in the fraction case alone. Queued, or started without a fraction, still shows
    // Control::Ring but with no value, and a pause after 0.3 clears both the control and the
    // value.
    std::optional<double> ring;
  };
  // 0.425 is 42.5 %, shown as 43, where rounding halves to the even number would give 42. The ring
  // keeps the unrounded 0.425.
  const Row rows[] = {
      {"nothing heard yet", {}, {}, {}, QStringLiteral("Not started"), Tone::Plain, Control::Ring, {}},
      {"queued",
       {},
       {},
       {state(DownloadState::Queued)},
       QStringLiteral("Queued"),
       Tone::Plain,
       Control::Ring,
       {}},
      {"started, no fraction yet",
       {},
       {},
       {state(DownloadState::Started)},
       QStringLiteral("Downloading"),
       Tone::Plain,
       Control::Ring,
       {}},
      {"a fraction, halves away from zero",
       {},
       {},
       {state(DownloadState::Started), progress(0.425)},
       QStringLiteral("Downloading 43 %"),
       Tone::Plain,
       Control::Ring,
       0.425},
      {"paused by the queue",
       {},
       {},
       {progress(0.3), state(DownloadState::Paused)},
       QString(),
       Tone::Plain,
       Control::None,
       {}},
      {"cancelled reads not started",
       {},
       {},
       {state(DownloadState::Cancelled)},
       QStringLiteral("Not started"),
       Tone::Plain,
       Control::Ring,
       {}},
      {"the stream's error",
       {},
       {},
       {error(), state(DownloadState::Failed)},
       QStringLiteral("Failed to dowload"),
       Tone::Red,
       Control::Retry,
       {}},
      {"finished, the item not told yet",
       {},
       {},
       {state(DownloadState::Finished)},
       QStringLiteral("Downloaded"),
       Tone::Green,
       Control::Done,
       {}},
      {"the item's error wins over the stream",
       false,
       QStringLiteral("Paused"),
       {state(DownloadState::Started)},
       QStringLiteral("Paused"),
       Tone::Red,
       Control::Retry,
       {}},
      {"downloaded and in error reads Downloaded",
       true,
       QStringLiteral("Error cut"),
       {error()},
       QStringLiteral("Downloaded"),
       Tone::Green,
       Control::Done,
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Downloadable item;
    item.status = row.status;
    item.error = row.error;
    // A new display per row, since apply() builds on what came before: the events of one case
    // would otherwise leak into the next.
    student::TransferDisplay display;
    for (const auto& e : row.events) display.apply(e);
    const DownloadRowView v = DownloadRowView::of(item, display);
    EXPECT_EQ(v.status, row.line);
    EXPECT_EQ(v.tone, row.tone);
    EXPECT_EQ(v.control, row.control);
    EXPECT_EQ(v.ring, row.ring);
  }
}

// A queue whose items a test sets directly.
class ItemsQueue : public DownloadQueueProvider {
 public:
  // Replaces the whole content with new items and announces nothing, so a view has to be computed
  // after the call.
  void set(std::vector<std::pair<std::optional<bool>, qint64>> states) {
    _items.clear();
    for (const auto& [status, size] : states) {
      auto item = std::make_shared<Downloadable>();
      item->status = status;
      item->size = size;
      _items.push_back(item);
    }
  }
};

// The buttons follow whether an item is still undecided, while the status also looks at sizes. One
// failed and one pending item stay at Progress with Pause; Failed and RetryClose come once nothing
// is pending. A pending item of size 0 reads AlreadySaved yet keeps Pause.
TEST(DownloadProgressScreenTest, StatusAndButtonsByQueueState) {
  using Status = ProgressScreenView::Status;
  using Buttons = ProgressScreenView::Buttons;
  struct Row {
    const char* name;
    std::vector<std::pair<std::optional<bool>, qint64>> items;
    // Outranks the queue for the status: the first case holds a pending item of size 10 and still
    // reads PleaseWait.
    bool waitForContent;
    Status status;
    Buttons buttons;
  };
  const Row rows[] = {
      {"before the class tree", {{std::nullopt, 10}}, true, Status::PleaseWait, Buttons::Pause},
      {"nothing queued", {}, false, Status::AlreadySaved, Buttons::CancelOnly},
      {"running", {{true, 10}, {std::nullopt, 10}}, false, Status::Progress, Buttons::Pause},
      {"running with a failure", {{false, 10}, {std::nullopt, 10}}, false, Status::Progress, Buttons::Pause},
      {"done", {{true, 10}, {true, 10}}, false, Status::Progress, Buttons::Close},
      {"done with failures", {{true, 10}, {false, 10}}, false, Status::Failed, Buttons::RetryClose},
      {"queued files without sizes", {{std::nullopt, 0}}, false, Status::AlreadySaved, Buttons::Pause},
  };
  ItemsQueue queue;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    queue.set(row.items);
    const ProgressScreenView v = ProgressScreenView::of(queue, row.waitForContent);
    EXPECT_EQ(v.status, row.status);
    EXPECT_EQ(v.buttons, row.buttons);
  }
  // Two of the three items have failed, so the message must say 2: the saved one is not counted.
  queue.set({{false, 1}, {false, 1}, {true, 1}});
  EXPECT_EQ(ProgressScreenView::of(queue, false).message,
            QStringLiteral(
                "2 files failed to download. Click the More Details button for additional information."));
}

class DownloadProgressScreenWidgetTest : public QueueScopeTest {};

TEST_F(DownloadProgressScreenWidgetTest, MixedStatesWithDetailsOpen) {
  addFile(4, "roots.mp4", 6 << 20, "Video");
  addFile(7, "stems.mp4", 6 << 20, "Video");
  // A 0 stands for no file. Ids 1, 2, 3, 4, 5 and 7 are named here; without 3, which is on disk,
  // they make the five items waited for below.
  tree = nlohmann::json::array({classJson(
      1, {subjectJson(1, {topicJson(11, "Plants", 1, 2, 3,
                                    {lessonJson(101, "Roots", 4, 5), lessonJson(102, "Stems", 7, 0)})})})});
  putOnDisk(3, files.at(3).bytes.size());  // already saved: not queued
  server.script("GET", "/api/files/show/2", dev::Reply::json(404, R"({"message":"File not found."})"));
  // 6 << 20 is 6,291,456 bytes, so at this pace the videos are still in transfer when the rows are
  // read. The wait below asks for more than 5 %, about 314,573 bytes.
  server.setPace(1 << 20);
  auto* body = new BackgroundDownloadWidget(*scope, 1, 1);
  // QPointer turns null once the dialog is destroyed, which is how the end of the test sees that
  // Pause has closed it.
  QPointer<DownloadDialog> dialog = DownloadDialog::open(body, window.get());
  ASSERT_TRUE(spinUntil([&] { return body->view() == DownloadAttemptWidget::View::Download; }));
  auto* screen = body->findChild<ProgressScreen*>();
  ASSERT_NE(screen, nullptr);
  auto* details = screen->findChild<QPushButton*>(QStringLiteral("detailsToggle"));
  EXPECT_EQ(details->text(), QStringLiteral("More details"));
  details->click();
  ASSERT_TRUE(screen->detailsShown());
  // The size is tested first, as the indexes 0, 3 and 4 are valid only from then on; request is
  // tested before it is dereferenced.
  ASSERT_TRUE(spinUntil([&] {
    const auto& items = subjectQueue().items();
    return items.size() == 5 && items[0]->status == true && items[4]->request && items[3]->request &&
           items[3]->request->progress() > 0.05;
  }));
  // Declared outside the wait so that the checks after it read the snapshot that satisfied it;
  // reading the rows again could find a later percentage. rfind(prefix, 0) == 0 is a starts-with
  // test.
  std::vector<std::string> lines;
  ASSERT_TRUE(spinUntil([&] {  // the rows follow the items at their own pace
    lines.clear();
    for (auto* row : screen->rows()) lines.push_back(row->view().status.toStdString());
    return lines.size() == 5u && lines[0] == "Downloaded" && lines[3].rfind("Downloading ", 0) == 0;
  }));
  EXPECT_EQ(lines[0], "Downloaded");                                     // Roots (audio)
  EXPECT_EQ(lines[2], "Something went wrong, please try again later.");  // the quiz's record: 404
  EXPECT_EQ(lines[3].rfind("Downloading ", 0), 0u) << lines[3];          // Roots (video), the fraction so far
  // One item has already failed, but the running transfers keep Pause on offer, as in the "running
  // with a failure" case.
  EXPECT_EQ(screen->view().buttons, ProgressScreenView::Buttons::Pause);
  EXPECT_EQ(details->text(), QStringLiteral("Fewer details"));
  screenshot(dialog, QStringLiteral("subject_download_progress.png"));

  // Pause closes the dialog, pauses the pending items and hides the screen.
  Q_EMIT screen->findChild<BusyButton*>(QStringLiteral("pause"))->triggered();
  ASSERT_TRUE(spinUntil([&] { return dialog.isNull(); }));
  EXPECT_TRUE(subjectQueue().paused());
  EXPECT_FALSE(subjectQueue().widgetShown());
  // The items may end later than the dialog closes, so the error is read after isDone(). A pause
  // is stored as the item's error text, the case behind the red "Paused" row of the first test.
  ASSERT_TRUE(spinUntil([&] { return subjectQueue().isDone(); }));
  EXPECT_EQ(subjectQueue().items()[3]->error, QStringLiteral("Paused"));
}

// A queue that has ended with failures shows its rows as soon as its
// details open, with no transfer event to come; long errors wrap and every
// row keeps its retry control in view.
TEST_F(DownloadProgressScreenWidgetTest, DetailsOfAFailedQueueShowEveryRowAtOnce) {
  addFile(4, "g6-roots-lesson-with-a-long-name-recorded-in-the-school-garden.wav", 4000, "Audio");
  addFile(7, "g6-stems-lesson-with-a-long-name-recorded-in-the-school-garden.wav", 4000, "Audio");
  tree = nlohmann::json::array({classJson(
      1, {subjectJson(1, {topicJson(11, "Plants", 0, 0, 0,
                                    {lessonJson(101, "Roots", 0, 4), lessonJson(102, "Stems", 0, 7)})})})});
  // Only the files' content answers 500; their records still load, so the items fail in the
  // transfer and not in the lookup.
  server.script("GET", "/f/:slug", dev::Reply::json(500, R"({"message":"Server Error"})"));
  auto* body = new BackgroundDownloadWidget(*scope, 1, 1);
  QPointer<DownloadDialog> dialog = DownloadDialog::open(body, window.get());
  ASSERT_TRUE(spinUntil([&] { return body->view() == DownloadAttemptWidget::View::Download; }));
  // The second condition makes sure the queue ended with failures, which the retry controls
  // checked below depend on.
  ASSERT_TRUE(spinUntil([&] { return subjectQueue().isDone() && !subjectQueue().failed().empty(); }));
  auto* screen = body->findChild<ProgressScreen*>();
  ASSERT_NE(screen, nullptr);
  // The screen may lag behind the queue, so its own buttons are awaited before the details open.
  ASSERT_TRUE(spinUntil([&] { return screen->view().buttons == ProgressScreenView::Buttons::RetryClose; }));
  screen->findChild<QPushButton*>(QStringLiteral("detailsToggle"))->click();
  // A single pass of events instead of spinUntil: waiting longer would hide rows that turn up
  // late.
  QCoreApplication::processEvents();
  ASSERT_EQ(screen->rows().size(), subjectQueue().items().size());
  auto* panel = screen->findChild<QAbstractScrollArea*>(QStringLiteral("details"));
  ASSERT_TRUE(panel);
  // Sums the heights the rows ask for; a panel at least that high shows them without scrolling.
  int rowsHeight = 0;
  for (auto* row : screen->rows()) {
    EXPECT_TRUE(row->isVisible());
    rowsHeight += row->sizeHint().height();
  }
  EXPECT_GE(panel->height(), rowsHeight);
  for (auto* row : screen->rows()) {
    SCOPED_TRACE(row->view().status.toStdString());
    EXPECT_EQ(row->view().control, DownloadRowView::Control::Retry);
    auto* retry = row->findChild<QToolButton*>(QStringLiteral("retry"));
    ASSERT_TRUE(retry && retry->isVisible());
    // isVisible() is also true for a widget that is clipped or scrolled out of sight, so the
    // button's rectangle is mapped to dialog coordinates and must lie wholly inside the dialog.
    const QRect inDialog(retry->mapTo(dialog, QPoint()), retry->size());
    EXPECT_TRUE(dialog->rect().contains(inDialog));
  }
  const auto problems = checkLayout(dialog);
  EXPECT_TRUE(problems.isEmpty()) << describe(problems).toStdString();
  screenshot(dialog, QStringLiteral("subject_download_failed_details.png"));
}

}  // namespace
}  // namespace ovk::test
