/*
 * Tests the older lesson viewer from the choice of a PDF or video viewer for a file up to whole
 * lesson pages inside the app window. The fixture opens a lesson through the router and waits
 * until that lesson is both current in LessonProvider and on screen. The footer's neighbours come
 * from the list in that provider, so a test fills it before opening a lesson. Full screen is one
 * flag in FullScreenProvider that the pages, the window and the viewers' buttons follow. Several
 * tests compare widget pointers before and after a change to show that a viewer was kept and not
 * built again.
 */
#include "core/models/file_model.h"
#include "core/models/lesson.h"
#include "support/fake_audio_player.h"
#include "support/legacy_fixture.h"
#include "support/web_test_util.h"
#include "ui/platform/media/video_view.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/student/legacy/lesson/lesson_pages.h"
#include "ui/student/legacy/media/media_widgets.h"
#include "webview/platform/webview/web_view.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ovk {
namespace {

using namespace std::chrono_literals;
using namespace student::legacy;

// Adds the steps the viewer tests share to the common fixture. The helpers that assert are void
// methods, as gtest requires, and a fatal failure in them ends the helper and not the calling test
// unless the caller wraps the call.
class LegacyViewer : public test::LegacyTest {
 protected:
  // The video output is a default for the whole class VideoView, not for one widget, so it has to
  // be set before a page makes a video and put back in TearDown() for the tests that follow.
  void SetUp() override {
    test::LegacyTest::SetUp();
    VideoView::setDefaultOutput(VideoView::Output::Null);
  }
  void TearDown() override {
    // Full screen is left before the base class takes its own setup down, while the provider can
    // still be reached and the pages can still react.
    get<FullScreenProvider>().setFullScreen(false);
    test::LegacyTest::TearDown();
    VideoView::setDefaultOutput(VideoView::Output::Screen);
  }
  // The demo Geometry topic's lessons as the grid gives them to the viewer.
  std::shared_ptr<persisted::Lesson> geometryLesson(qint64 id) {
    // Works on whichever topic is active, so it also finds lessons of topic 312. As a side effect
    // it puts the topic's lessons into LessonProvider in their stored order, which decides the
    // neighbours in the footer. An id that is not in the topic gives null, which openLesson() does
    // not accept.
    const auto topic = get<TopicProvider>().activeTopic();
    get<LessonProvider>().setLessons(*topic->lessons);
    for (const auto& l : *topic->lessons)
      if (l->id == id) return l;
    return nullptr;
  }
  void openLesson(const std::shared_ptr<persisted::Lesson>& lesson) {
    // The lesson object travels with the route, so the page shows this very object. A lesson
    // without an id cannot be opened here: shows(-1) does not match an empty id, and the wait runs
    // out.
    router->router().goNamed(QStringLiteral("lesson-show-page"), {}, {}, lesson);
    ASSERT_TRUE(test::spinUntil([&] { return shows(lesson->id.value_or(-1)); }))
        << "lesson " << lesson->id.value_or(-1);
    spin();
  }
  // The lesson is the current one and its page is on screen (not the page of
  // the lesson before, still shown until the new one replaces it).
  bool shows(qint64 lessonId) {
    // First checks the provider, then the page. If a LessonShowScreen exists, it alone decides, by
    // its own lesson's id; the LessonViewScreen is accepted as soon as it is visible, because it
    // is not asked which lesson it holds.
    const auto current = get<LessonProvider>().lesson();
    if (!current || current->id != lessonId) return false;
    if (auto* shown = page<LessonShowScreen>())
      return shown->isVisible() && shown->lesson() && shown->lesson()->id == lessonId;
    QWidget* shell = page<LessonViewScreen>();
    return shell && shell->isVisible();
  }
  // Until the page's PDF viewer has loaded its document and drawn every page,
  // and the engine has put the pages on screen.
  void waitForPdf(PDFViewer* pdf) {
    ASSERT_TRUE(pdf);
    // The surface may come after the viewer itself and may still have no address, so both are
    // waited for before the page in it is questioned.
    ASSERT_TRUE(test::spinUntil([&] { return pdf->surface() && !pdf->surface()->url().isEmpty(); }));
    auto* web = dynamic_cast<WebView*>(pdf->surface());
    ASSERT_TRUE(web);
    QString status;
    ASSERT_TRUE(test::spinUntil([&] {
      // Gives an empty string until the page has set up its state. Waiting for "error" as well as
      // "ready" lets a document that fails to load end the wait at once, and the comparison below
      // then names the status.
      const auto s = test::evaluate(*web, QStringLiteral("window.viewerState ? viewerState.status : ''"));
      status = s ? s->toString() : QString();
      return status == QLatin1String("ready") || status == QLatin1String("error");
    }));
    ASSERT_EQ(status, QStringLiteral("ready"));
    ASSERT_TRUE(test::waitForFrames(*web));
  }
  // Every shown part of `page` lies inside the window.
  void expectInsideTheWindow(QWidget* page) {
    // Positions are mapped into the view, so widgets at any depth are measured against the same
    // rectangle. Hidden and empty widgets are skipped, as they take up no room on screen. The
    // expectation is not fatal, so one run lists every part that sticks out.
    const QRect window = view->rect();
    for (QWidget* w : page->findChildren<QWidget*>()) {
      if (!w->isVisible() || w->size().isEmpty()) continue;
      const QRect at(w->mapTo(view.get(), QPoint(0, 0)), w->size());
      EXPECT_TRUE(window.contains(at))
          << w->metaObject()->className() << " " << w->objectName().toStdString() << " at " << at.x() << ","
          << at.y() << " " << at.width() << "x" << at.height();
    }
  }
};

std::shared_ptr<FileModel> withMime(std::optional<QString> mime) {
  auto f = std::make_shared<FileModel>();
  f->id = 206;
  f->mimeType = std::move(mime);
  return f;
}

TEST_F(LegacyViewer, ChoosesPdfOnlyForPdfMimeType) {
  struct Row {
    std::optional<QString> mime;
    bool pdf;
  };
  // Only the exact PDF type leads to the PDF viewer. An unknown type and a missing one both fall
  // to the media player, so the two have to be told apart from PDF and not from each other.
  const Row rows[] = {{QStringLiteral("application/pdf"), true},
                      {QStringLiteral("audio/mpeg"), false},
                      {QStringLiteral("application/x-unknown"), false},
                      {std::nullopt, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mime.value_or(QStringLiteral("none")).toStdString());
    int shown = 0;
    // The callback has to run once, and already during construction: the count is read with no
    // turn of the event loop in between.
    FileWidget widget(context(), withMime(row.mime), [&] { ++shown; });
    EXPECT_EQ(shown, 1);
    // The two casts are checked as opposites, so a missing viewer or one of a third kind fails one
    // of them.
    EXPECT_EQ(qobject_cast<PDFViewer*>(widget.viewer()) != nullptr, row.pdf);
    EXPECT_EQ(qobject_cast<VideoPlayer*>(widget.viewer()) != nullptr, !row.pdf);
  }
}

TEST_F(LegacyViewer, ViewerWithoutFileShowsTheErrorAndNeverReports) {
  signInDemo();
  ASSERT_NO_FATAL_FAILURE(loadDemoTree(311));
  // No lesson has been chosen, so the page opens with nothing to view. It has to show its message
  // inside the usual shell and report no progress.
  show(QStringLiteral("/lesson/show"));
  auto* viewer = page<LessonFileViewerWidget>();
  ASSERT_TRUE(viewer);
  EXPECT_FALSE(viewer->fileWidget());
  EXPECT_EQ(viewer->progressCalls(), 0);
  auto* error = viewer->findChild<QLabel*>(QStringLiteral("viewer-error"));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->text(), QStringLiteral("Something went wrong, please try again later."));
  EXPECT_TRUE(page<LessonViewScreen>());
}

// A viewer remembers the lesson that was current when it was made, not the one it shows. Opening
// 9102 and then 9103 therefore gives null and then 9102, and progress is reported in the second
// case alone, where there is a lesson to report.
TEST_F(LegacyViewer, LessonPageViewerRemembersTheLessonBeforeIt) {
  signInDemo();
  ASSERT_NO_FATAL_FAILURE(loadDemoTree(311));
  show(QStringLiteral("/topic/311"));
  const auto first = geometryLesson(9102);
  const auto second = geometryLesson(9103);
  openLesson(first);
  auto* screen = page<LessonShowScreen>();
  ASSERT_TRUE(screen && screen->viewer());
  EXPECT_EQ(screen->viewer()->rememberedLesson(), nullptr);  // none was current yet
  EXPECT_EQ(screen->viewer()->progressCalls(), 0);
  EXPECT_EQ(get<LessonProvider>().lesson(), first);

  openLesson(second);
  // The second lesson has a page of its own, so the screen is fetched again and the first pointer
  // is not used any more.
  screen = page<LessonShowScreen>();
  ASSERT_TRUE(screen && screen->viewer());
  EXPECT_EQ(screen->viewer()->rememberedLesson(), first);
  EXPECT_EQ(screen->viewer()->progressCalls(), 1);  // the demo lessons are topic lessons
  EXPECT_EQ(get<LessonProvider>().lesson(), second);
}

TEST_F(LegacyViewer, FooterShowsOnlyTheNeighboursThereAre) {
  signInDemo();
  ASSERT_NO_FATAL_FAILURE(loadDemoTree(311));
  show(QStringLiteral("/topic/311"));
  struct Row {
    qint64 lesson;
    bool previous, next;
  };
  // The neighbours follow the list that geometryLesson() hands over, which is in stored order:
  // 9101 is first and 9105 last. In the grid's sorted order 9101 would be third and have a
  // previous lesson.
  const Row rows[] = {{9101, false, true}, {9103, true, true}, {9105, true, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.lesson);
    openLesson(geometryLesson(row.lesson));
    auto* screen = page<LessonShowScreen>();
    ASSERT_TRUE(screen && screen->footer());
    EXPECT_EQ(screen->footer()->previous() != nullptr, row.previous);
    EXPECT_EQ(screen->footer()->next() != nullptr, row.next);
  }
  // Next opens the following lesson.
  openLesson(geometryLesson(9101));
  page<LessonShowScreen>()->footer()->next()->iconButton()->button()->click();
  EXPECT_TRUE(test::spinUntil([&] { return shows(9102); }));
}

// The footer's captions and titles show whole at 1280x800 on both pages, a
// title too long for three lines is cut and kept whole in its tooltip, and no
// part of the page reaches past the window.
TEST_F(LegacyViewer, LessonPagesFitTheWindow) {
  signInDemo();
  ASSERT_NO_FATAL_FAILURE(loadDemoTree(311));
  show(QStringLiteral("/topic/311"));
  const QString longTitle = QStringLiteral(
      "Area by counting squares on a grid, then by multiplying the length of a rectangle by its width, "
      "with worked examples and a short quiz at the end of the lesson");
  // All three come from the same stored list, where 9102 and 9104 lie on either side of 9103. They
  // are shared objects, so the long title set here reaches the footer through the provider; it has
  // to be set before the first page is opened.
  const auto middle = geometryLesson(9103);
  const auto before = geometryLesson(9102);
  const auto after = geometryLesson(9104);
  after->title = longTitle;
  struct Row {
    const char* name;
    bool shell;
    const char* shot;
  };
  const Row rows[] = {{"lesson page", false, "legacy-viewer-long-title"},
                      {"lesson view shell", true, "legacy-viewer-lesson-view-shell"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // This local hides the fixture's page() method, hence the calls through this-> below.
    QWidget* page = nullptr;
    if (row.shell) {
      // The shell's route carries no lesson, so the lesson is put into the provider before going
      // there. The other page gets it through openLesson().
      ASSERT_TRUE(test::await(get<LessonProvider>().setLesson(middle)));
      router->router().go(QStringLiteral("/lesson/show"));
      spin();
      page = this->page<LessonViewScreen>();
    } else {
      openLesson(middle);
      page = this->page<LessonShowScreen>();
    }
    ASSERT_TRUE(page);
    auto* footer = page->findChild<FileViewerFooterWidget*>();
    ASSERT_TRUE(footer && footer->previous() && footer->next());
    EXPECT_EQ(footer->height(), row.shell ? 120 : 150);
    for (NeighbourButtonsWidget* side : {footer->previous(), footer->next()}) {
      auto* caption = side->findChild<LabelWidget*>(QStringLiteral("neighbour-caption"));
      auto* title = side->findChild<LabelWidget*>(QStringLiteral("neighbour-title"));
      ASSERT_TRUE(caption && title);
      EXPECT_EQ(caption->text(),
                side == footer->next() ? QStringLiteral("Next") : QStringLiteral("Previous"));
      EXPECT_GE(caption->height(), caption->fontMetrics().height());
      // The label's text holds its own line breaks. A text with 2 breaks needs two line spacings
      // plus one font height, and a lower label would cut off its last line.
      EXPECT_GE(title->height(), title->text().count(QLatin1Char('\n')) * title->fontMetrics().lineSpacing() +
                                     title->fontMetrics().height());
      // The tooltip holds the whole title for short titles too, not just for those that were cut.
      EXPECT_EQ(title->toolTip(), side->lesson()->title.value_or(QString()));
    }
    auto* shortTitle = footer->previous()->findChild<LabelWidget*>(QStringLiteral("neighbour-title"));
    EXPECT_EQ(shortTitle->text(), QStringLiteral("angles around us"));
    const QString cut = footer->next()->findChild<LabelWidget*>(QStringLiteral("neighbour-title"))->text();
    // Two line breaks make three lines, the most a title may take. The character checked next is
    // the ellipsis that marks the cut.
    EXPECT_EQ(cut.count(QLatin1Char('\n')), 2) << cut.toStdString();
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
    expectInsideTheWindow(page);
    shoot(view.get(), QString::fromLatin1(row.shot));
  }
}

// The PDF lesson draws its document with the floating button at the top end;
// the button takes the page to full screen and back.
TEST_F(LegacyViewer, PdfLessonShowsTheDocumentAndGoesFullScreenByItsButton) {
  signInDemo();
  ASSERT_NO_FATAL_FAILURE(loadDemoTree(311));
  show(QStringLiteral("/topic/311"));
  openLesson(geometryLesson(9102));
  auto* screen = page<LessonShowScreen>();
  ASSERT_TRUE(screen);
  auto* pdf = screen->findChild<PDFViewer*>();
  ASSERT_NO_FATAL_FAILURE(waitForPdf(pdf));
  QPushButton* button = pdf->fullScreenButton();
  EXPECT_TRUE(button->isVisible());
  EXPECT_EQ(button->text(), QStringLiteral("Enter Fullscreen"));
  EXPECT_EQ(button->height(), 30);
  // 8 from the top and from the document's scroll bar.
  EXPECT_EQ(button->geometry().topRight(), QPoint(pdf->width() - PDFViewer::kScrollBarWidth - 9, 8));
  expectInsideTheWindow(screen);
  shoot(view.get(), QStringLiteral("legacy-viewer-pdf-lesson"));

  button->click();
  spin();
  EXPECT_TRUE(get<FullScreenProvider>().isFullScreen());
  // The title row and footer are taken away in full screen, so their getters give null; after the
  // second click they are there again.
  EXPECT_FALSE(screen->titleRow());
  EXPECT_FALSE(screen->footer());
  EXPECT_EQ(screen->findChild<PDFViewer*>(), pdf);  // the document is not loaded again
  EXPECT_TRUE(button->isVisible());
  EXPECT_EQ(button->text(), QStringLiteral("Exit Fullscreen"));
  EXPECT_EQ(button->geometry().topRight(), QPoint(pdf->width() - PDFViewer::kScrollBarWidth - 9, 8));
  // The offscreen screen is smaller than the window: picture it at the window's size.
  view->resize(1280, 800);
  spin();
  shoot(view.get(), QStringLiteral("legacy-viewer-pdf-full-screen"));

  button->click();
  spin();
  EXPECT_FALSE(get<FullScreenProvider>().isFullScreen());
  EXPECT_TRUE(screen->titleRow());
  EXPECT_TRUE(screen->footer());
  EXPECT_EQ(button->text(), QStringLiteral("Enter Fullscreen"));
}

// Clicks go to the widget under the pointer: nothing of the page may lie over
// the video's controls.
TEST_F(LegacyViewer, VideoControlsOnTheLessonPageTakeTheClicks) {
  signInDemo();
  ASSERT_NO_FATAL_FAILURE(loadDemoTree(311));
  show(QStringLiteral("/topic/311"));
  openLesson(geometryLesson(9101));
  // The video view appears some time after its page, so it is waited for before its controls are
  // used.
  ASSERT_TRUE(test::spinUntil([&] { return view->findChild<VideoView*>() != nullptr; }));
  auto* video = view->findChild<VideoView*>();
  // childAt() passes over hidden widgets, so the controls have to be showing for the check to find
  // them.
  video->controls()->show();
  for (QWidget* control :
       {static_cast<QWidget*>(video->playButton()), static_cast<QWidget*>(video->fullScreenButton())}) {
    SCOPED_TRACE(control->objectName().toStdString());
    // childAt() gives the topmost widget at the point. Anything lying over the middle of the
    // control would be returned in its place and would take the click.
    EXPECT_EQ(view->childAt(control->mapTo(view.get(), control->rect().center())), control);
  }
}

TEST_F(LegacyViewer, BookmarkingTwiceShowsTheSnackBarTwiceAndNeedsAnId) {
  signInDemo();
  ASSERT_NO_FATAL_FAILURE(loadDemoTree(311));
  show(QStringLiteral("/topic/311"));
  openLesson(geometryLesson(9102));
  auto* button = page<LessonBookmarkButton>();
  ASSERT_TRUE(button && button->isEnabled());
  // The spy counts over both rounds, so round i waits for a total of i finished bookmarks.
  QSignalSpy done(button, &LessonBookmarkButton::bookmarked);
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    // The message before is taken down first, so that the one found after the second click has to
    // be a new one.
    SnackBar::hideCurrent(view.get());
    button->click();
    ASSERT_TRUE(test::spinUntil([&] { return done.count() == i; }));
    auto* host = SnackBar::of(view.get());
    ASSERT_TRUE(host->current());
    EXPECT_EQ(host->current()->title(), QStringLiteral("Success"));
    EXPECT_EQ(host->currentDuration(), std::chrono::seconds(5));
  }
  // A new lesson has no id, which leaves nothing to bookmark by, and the button has to be
  // disabled.
  auto lesson = std::make_shared<persisted::Lesson>();
  LessonBookmarkButton withoutId(lesson, Qt::black);
  EXPECT_FALSE(withoutId.isEnabled());
}

TEST_F(LegacyViewer, FullScreenShowsOnlyTheViewerAndKeepsIt) {
  signInDemo();
  ASSERT_NO_FATAL_FAILURE(loadDemoTree(311));
  show(QStringLiteral("/topic/311"));
  openLesson(geometryLesson(9101));
  auto* screen = page<LessonShowScreen>();
  ASSERT_TRUE(screen && screen->titleRow() && screen->footer());
  // Kept to compare addresses later: a viewer built anew would start the video from its beginning.
  QWidget* viewer = screen->viewer();
  shoot(view.get(), QStringLiteral("legacy-viewer-video-lesson"));
  // The flag is set directly here, without the viewer's own button, to show that the page follows
  // the provider whoever changes it.
  get<FullScreenProvider>().setFullScreen(true);
  spin();
  EXPECT_FALSE(screen->titleRow());
  EXPECT_FALSE(screen->footer());
  EXPECT_EQ(screen->viewer(), viewer);  // the video is not made again
  get<FullScreenProvider>().setFullScreen(false);
  spin();
  EXPECT_TRUE(screen->titleRow());
  EXPECT_TRUE(screen->footer());
  EXPECT_EQ(screen->viewer(), viewer);
}

// Full screen on every kind of page the legacy viewer shows, entered by the
// viewer's own control and left by that control or by Escape: each time the
// window and the page come back around the same lesson and the same viewer,
// which goes on where it was (nothing is made or loaded again).
TEST_F(LegacyViewer, FullScreenLeadsBackByItsControlAndByEscapeOnEveryKind) {
  signInDemo();
  ASSERT_NO_FATAL_FAILURE(loadDemoTree(311));
  show(QStringLiteral("/topic/311"));
  struct Row {
    const char* kind;
    qint64 topic;
    qint64 lesson;   // 0: the topic's notes page
    bool pdf;        // else the video view
    bool narration;  // the audio-notes lesson toggled to its narration
  };
  // Lesson 9107 appears twice because it has two viewers: its notes as a PDF and, after the
  // toggle, its narration as media. The last row has no lesson and reaches its viewer through the
  // topic's notes button.
  const Row rows[] = {
      {"video", 311, 9101, false, false},
      {"read notes", 311, 9102, true, false},
      {"worksheet", 311, 9103, true, false},
      {"audio", 311, 9104, false, false},
      {"audio notes, the notes", 312, 9107, true, false},
      {"audio notes, the narration", 312, 9107, false, true},
      {"topic notes page", 311, 0, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    // The topic is loaded again just when a row needs another one: at the first row of topic 312,
    // and at the last row, which goes back to 311.
    if (get<TopicProvider>().activeTopic()->id != row.topic) {
      ASSERT_NO_FATAL_FAILURE(loadDemoTree(row.topic));
    }
    // These pointers turn null when their widget is deleted, so a page or viewer that was replaced
    // on the way shows up at the assertions below and is not used after its end.
    QPointer<LessonShowScreen> screen;
    QPointer<QWidget> viewer;
    if (row.lesson) {
      openLesson(geometryLesson(row.lesson));
      screen = page<LessonShowScreen>();
      ASSERT_TRUE(screen && screen->viewer());
      if (row.narration) {
        screen->audioBar()->toggleNotes()->click();
        // The toggle replaces the viewer, so the wait needs both the changed mode and a viewer
        // that is there again before it is taken.
        ASSERT_TRUE(test::spinUntil([&] { return !screen->showsAudioNotes() && screen->viewer(); }));
        spin();
      }
      viewer = screen->viewer();
    } else {
      router->router().go(QStringLiteral("/topic/311"));
      ASSERT_TRUE(test::spinUntil([&] { return page<QPushButton>(QStringLiteral("document-notes")); }));
      page<QPushButton>(QStringLiteral("document-notes"))->click();
      ASSERT_TRUE(
          test::spinUntil([&] { return page<NotesViewWidget>() && page<NotesViewWidget>()->isVisible(); }));
      viewer = page<NotesViewWidget>()->body();
    }
    // The viewer may be the PDF viewer itself or hold one further down, so both are tried. For the
    // media rows the pointer stays null, and the checks further down use that to pick their
    // branch.
    QPointer<PDFViewer> pdf = qobject_cast<PDFViewer*>(viewer);
    if (!pdf) pdf = viewer->findChild<PDFViewer*>();
    QPointer<VideoView> video;
    // Null for lessons without an audio bar, and also for the narration row, where the player has
    // left the bar once the narration moved into the viewer.
    QPointer<AudioMPlayer> narration = screen && screen->audioBar() ? screen->audioBar()->player() : nullptr;
    if (row.pdf) {
      ASSERT_TRUE(pdf);
      ASSERT_TRUE(test::spinUntil([&] { return pdf->surface() && !pdf->surface()->url().isEmpty(); }));
    } else {
      ASSERT_TRUE(test::spinUntil([&] { return (video = viewer->findChild<VideoView*>()) != nullptr; }));
    }
    // Remembered to show that the document's surface outlives the change of screen; another
    // surface would mean that the document was loaded again.
    WebSurface* surface = pdf ? pdf->surface() : nullptr;
    const auto controlSaysLeave = [&] {
      return row.pdf ? pdf->fullScreenButton()->text() == QStringLiteral("Exit Fullscreen")
                     : video->isViewFullScreen();
    };
    const auto pressControl = [&] {
      QAbstractButton* control = row.pdf ? static_cast<QAbstractButton*>(pdf->fullScreenButton())
                                         : static_cast<QAbstractButton*>(video->fullScreenButton());
      control->click();
    };
    const auto pressEscape = [&] {
      // With the document's own view holding the keys, where it has one.
      auto* web = pdf ? dynamic_cast<WebView*>(pdf->surface()) : nullptr;
      // The web page takes keys through an inner widget of its own, its focus proxy. Focusing that
      // one tests the hard case, where Escape reaches the document before the app's window.
      if (web && web->pageView() && web->pageView()->focusProxy()) web->pageView()->focusProxy()->setFocus();
      // Keys go to the active window.
      view->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view.get(), Qt::Key_Escape);
    };
    struct Leave {
      const char* how;
      std::function<void()> run;
    };
    // Both ways run on the same page one after the other. The second round starts by entering full
    // screen again, so it also shows that the first return left the control working.
    const Leave ways[] = {{"by its control", pressControl}, {"by Escape", pressEscape}};
    for (const Leave& leave : ways) {
      SCOPED_TRACE(leave.how);
      pressControl();
      spin();
      ASSERT_TRUE(viewer);
      EXPECT_TRUE(get<FullScreenProvider>().isFullScreen());
      EXPECT_TRUE(view->isFullScreen());
      EXPECT_TRUE(controlSaysLeave());
      // Compares the viewer's rectangle with that of the whole view: equal means that no sidebar,
      // app bar or margin is left around it. Polled, as the window may take several steps to reach
      // its new size.
      EXPECT_TRUE(test::spinUntil([&] {
        return viewer->isVisible() &&
               QRect(viewer->mapTo(view.get(), QPoint()), viewer->size()) == view->rect();
      })) << "only the viewer shows";
      if (screen) {
        EXPECT_FALSE(screen->titleRow());
        EXPECT_FALSE(screen->footer());
        // The audio bar may go on existing in full screen, since it holds the narration; it just
        // must not be visible.
        EXPECT_FALSE(screen->audioBar() && screen->audioBar()->isVisible());
      }

      leave.run();
      spin();
      EXPECT_FALSE(get<FullScreenProvider>().isFullScreen());
      EXPECT_FALSE(view->isFullScreen());
      EXPECT_FALSE(controlSaysLeave());
      // The same page and lesson, around the same viewer.
      ASSERT_TRUE(viewer);
      EXPECT_TRUE(viewer->isVisible());
      if (screen) {
        EXPECT_EQ(screen->viewer(), viewer.data());
        EXPECT_TRUE(shows(row.lesson));
        EXPECT_TRUE(screen->footer());
        // A lesson with audio notes has the audio bar where other lessons have their title row, so
        // either of them counts as the page's head.
        EXPECT_TRUE(screen->titleRow() || (screen->audioBar() && screen->audioBar()->isVisible()));
        if (screen->audioBar()) {
          // For a lesson with a bar but no player both sides are null, so this also fails if a
          // player appears that was not there before.
          EXPECT_EQ(screen->audioBar()->player(), narration.data());
        }
        if (narration) {
          EXPECT_TRUE(narration->isVisible());
        }
      }
      if (pdf) {
        EXPECT_EQ(pdf->surface(), surface);
      }
      if (video) {
        // Still 1 after each round, so neither entering nor leaving full screen loaded the video a
        // second time.
        EXPECT_EQ(video->loads(), 1);
      }
    }
  }
}

// Full screen ends with the legacy pages (a session that ends, a page outside
// them), so the next visit does not open without its sidebar and app bar.
TEST_F(LegacyViewer, FullScreenEndsWhenTheLegacyPagesGo) {
  signInDemo();
  ASSERT_NO_FATAL_FAILURE(loadDemoTree(311));
  show(QStringLiteral("/topic/311"));
  openLesson(geometryLesson(9101));
  get<FullScreenProvider>().setFullScreen(true);
  spin();
  // Fatal, because the checks at the end would prove nothing if full screen had not been reached
  // first.
  ASSERT_TRUE(view->isFullScreen());
  router->router().go(QStringLiteral("/error/contact-admin"));
  spin();
  EXPECT_FALSE(get<FullScreenProvider>().isFullScreen());
  EXPECT_FALSE(view->isFullScreen());
}

TEST_F(LegacyViewer, ToggleNotesSwitchesTheViewerAndHidesTheNarration) {
  signInDemo();
  ASSERT_NO_FATAL_FAILURE(loadDemoTree(312));
  show(QStringLiteral("/topic/312"));
  const auto topic = get<TopicProvider>().activeTopic();
  get<LessonProvider>().setLessons(*topic->lessons);
  std::shared_ptr<persisted::Lesson> narrated;
  for (const auto& l : *topic->lessons)
    if (l->audioNotes) narrated = l;
  ASSERT_TRUE(narrated);
  openLesson(narrated);
  auto* screen = page<LessonShowScreen>();
  ASSERT_TRUE(screen && screen->audioBar() && !screen->titleRow());
  EXPECT_TRUE(screen->audioBar()->player());
  ASSERT_NO_FATAL_FAILURE(waitForPdf(screen->viewer()->findChild<PDFViewer*>()));  // the notes
  expectInsideTheWindow(screen);
  shoot(view.get(), QStringLiteral("legacy-viewer-audio-notes-lesson"));
  const QWidget* notesViewer = screen->viewer();
  screen->audioBar()->toggleNotes()->click();
  spin();
  ASSERT_TRUE(screen->audioBar());
  // After the toggle the bar stays, to switch back with, but its player is gone: the narration now
  // plays in the viewer, which is a different widget from the one for the notes.
  EXPECT_FALSE(screen->audioBar()->player());
  EXPECT_NE(screen->viewer(), notesViewer);
  EXPECT_FALSE(screen->showsAudioNotes());
  expectInsideTheWindow(screen);
  shoot(view.get(), QStringLiteral("legacy-viewer-audio-notes-lesson-media"));
}

TEST_F(LegacyViewer, PdfButtonFollowsTheFlagSetElsewhere) {
  signInDemo();
  auto file = std::make_shared<FileModel>();
  file->id = 201;
  file->mimeType = QStringLiteral("application/pdf");
  // Two viewers of the same file share nothing but the full-screen flag in the provider, so a text
  // that changes on one after a click on the other must have come through it.
  PDFViewer one(context(), file);
  PDFViewer two(context(), file);
  EXPECT_EQ(one.fullScreenButton()->text(), QStringLiteral("Enter Fullscreen"));
  // The button comes with the document, before the viewer page has loaded it.
  EXPECT_FALSE(one.fullScreenButton()->isVisibleTo(&one));
  // The spy is attached after construction and still catches the signal, because the lookup ends
  // in a later turn of the event loop.
  QSignalSpy found(&one, &FileLookupWidget::lookedUp);
  ASSERT_TRUE(test::spinUntil([&] { return !found.isEmpty(); }));
  ASSERT_TRUE(one.surface());
  // The viewer itself is not shown in this test, so isVisible() would be false in any case.
  // isVisibleTo() tells whether the button would appear if its viewer did.
  EXPECT_TRUE(one.fullScreenButton()->isVisibleTo(&one));
  two.fullScreenButton()->click();
  spin();
  EXPECT_TRUE(get<FullScreenProvider>().isFullScreen());
  EXPECT_EQ(one.fullScreenButton()->text(), QStringLiteral("Exit Fullscreen"));
  one.fullScreenButton()->click();
  spin();
  EXPECT_FALSE(get<FullScreenProvider>().isFullScreen());
  EXPECT_EQ(two.fullScreenButton()->text(), QStringLiteral("Enter Fullscreen"));
}

TEST_F(LegacyViewer, NotesPageWithoutFileShowsTheError) {
  signInDemo();
  // Built with a null file and without opening a route: the message has to be there right after
  // construction, without waiting for a lookup.
  NotesViewWidget notes(context(), QStringLiteral("Quiz"), nullptr);
  auto* error = notes.findChild<QLabel*>(QStringLiteral("viewer-error"));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->text(), QStringLiteral("Something went wrong, please try again later."));
}

}  // namespace
}  // namespace ovk
