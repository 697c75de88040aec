/*
 * Drives the older student browsing pages through their real widgets against a demo tree of
 * classes, subjects, topics and lessons. Tests sign in, put data into the providers, open a route
 * or build a widget from context(), let the event loop run, then read the widgets back. The
 * providers are the shared state: a class, subject or topic set there decides what the sidebar,
 * drawer, sort bar and grid show, so data has to be in place before the widget that is checked.
 * Changes that finish later are awaited or polled for, and the last test saves pictures of the
 * pages.
 */
#include "core/models/lesson.h"
#include "core/models/subscription.h"
#include "core/services/lesson_tracking_service.h"
#include "support/legacy_fixture.h"
#include "support/long_list.h"
#include "ui/shared/components/app_bar/account_dropdown.h"
#include "ui/shared/components/app_bar/app_bar_widget.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/lazy_grid.h"
#include "ui/shared/components/progress_bar.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/student/legacy/grid_widget.h"
#include "ui/student/legacy/student_app_sidebar.h"
#include "ui/student/legacy/student_home.h"
#include "ui/student/legacy/topic_lessons_screen.h"
#include "ui/student/shared/components/downloads/download_buttons.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace ovk {
namespace {

using namespace student::legacy;

// Keeps the tiles' own order, so a comparison with its result checks the sorting as well as the
// content.
QStringList titlesOf(const QList<LessonTileWidget*>& tiles) {
  QStringList out;
  for (const auto* tile : tiles) out << tile->title();
  return out;
}

// A lesson without an id is listed as 0, which keeps the result as long as the input and its
// positions comparable.
std::vector<qint64> idsOf(const LessonList& lessons) {
  std::vector<qint64> ids;
  for (const auto& l : lessons) ids.push_back(l->id.value_or(0));
  return ids;
}

// Passing std::nullopt makes a lesson that has no id at all, which is a different case from an id
// of 0.
std::shared_ptr<persisted::Lesson> lessonWith(std::optional<qint64> id) {
  auto l = std::make_shared<persisted::Lesson>();
  l->id = id;
  return l;
}

class LegacyBrowser : public test::LegacyTest {};

TEST_F(LegacyBrowser, FiltersAndSortsACopyInTheGridsOrder) {
  signInDemo();
  // A fatal assertion inside a helper ends just that helper. The wrapper makes it end the test
  // too, before the topic is dereferenced below.
  ASSERT_NO_FATAL_FAILURE(loadDemoTree(311));  // Geometry
  const auto topic = get<TopicProvider>().activeTopic();
  // The stored order has to differ from the grid's, or the test could not tell a sorted copy from
  // a list sorted in place. Here 9101 comes first, while in the grid it is third.
  const std::vector<qint64> stored{9101, 9102, 9103, 9104, 9105};
  ASSERT_EQ(idsOf(*topic->lessons), stored);

  show(QStringLiteral("/topic/311"));
  auto* screen = page<LegacyTopicLessonsScreen>();
  ASSERT_TRUE(screen && screen->main());
  EXPECT_TRUE(page<StudentHome>());
  EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("page-title"))->text(), QStringLiteral("Geometry"));
  // The viewer's neighbours follow the tiles, not the stored order.
  const std::vector<qint64> sorted{9102, 9103, 9101, 9104, 9105};
  ASSERT_TRUE(get<LessonProvider>().lessons());
  EXPECT_EQ(idsOf(*get<LessonProvider>().lessons()), sorted);

  // The toggle is an index shared by kFilters, toggles() and selected(), so those three have to
  // stay in the same order.
  struct Row {
    std::size_t toggle;
    QStringList titles;
  };
  // Sorting ignores case: by character code "angles" (a is 97) would come after "Symmetry" (S is
  // 83), yet it is expected first. "Area by counting squares" appears under none of the three
  // narrower filters. The unfiltered row comes last on purpose, since the icon check after the
  // loop needs all five tiles.
  const Row rows[] = {
      {1, {QStringLiteral("Perimeter of shapes")}},
      {2, {QStringLiteral("Shapes song")}},
      {3, {QStringLiteral("angles around us"), QStringLiteral("Symmetry")}},
      {0,
       {QStringLiteral("angles around us"), QStringLiteral("Area by counting squares"),
        QStringLiteral("Perimeter of shapes"), QStringLiteral("Shapes song"), QStringLiteral("Symmetry")}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(LessonsSortBar::kFilters[row.toggle].toStdString());
    // The main widget is fetched again on each pass, so the checks read what the screen holds now
    // and not a pointer kept from before the last click.
    MainWidget* main = screen->main();
    main->sortBar()->toggles()[row.toggle]->click();
    spin();
    EXPECT_EQ(main->filter(), LessonsSortBar::kFilters[row.toggle]);
    EXPECT_EQ(main->sortBar()->selected()[row.toggle], true);
    // Together with the line above, this shows that the toggles exclude each other: the clicked
    // one is on and the one before it went off.
    EXPECT_EQ(std::count(main->sortBar()->selected().begin(), main->sortBar()->selected().end(), true), 1);
    ASSERT_TRUE(main->container() && main->container()->lessons()->grid());
    EXPECT_EQ(titlesOf(main->container()->lessons()->grid()->tiles()), row.titles);
    EXPECT_EQ(idsOf(*topic->lessons), stored);  // the stored tree keeps its order
  }
  // An icon per file type; a worksheet (type 5) is a document.
  const QStringList icons{QStringLiteral("notes"), QStringLiteral("description"), QStringLiteral("videocam"),
                          QStringLiteral("graphic_eq"), QStringLiteral("notes")};
  // Reads the tiles left by the last row of the loop, in grid order: 9102, 9103, 9101, 9104, 9105.
  // The second icon is therefore the one of lesson 9103, the worksheet.
  QStringList shown;
  for (const auto* tile : screen->main()->container()->lessons()->grid()->tiles()) shown << tile->iconName();
  EXPECT_EQ(shown, icons);
}

TEST_F(LegacyBrowser, EmptyPagesAndDocumentButtons) {
  signInDemo();
  ASSERT_NO_FATAL_FAILURE(loadDemoTree(313));  // Number patterns: no lessons, no documents
  show(QStringLiteral("/topic/313"));
  auto* screen = page<LegacyTopicLessonsScreen>();
  ASSERT_TRUE(screen && screen->main());
  LessonsSortBar* bar = screen->main()->sortBar();
  EXPECT_FALSE(bar->notesButton());
  EXPECT_FALSE(bar->quizButton());
  EXPECT_FALSE(bar->syllabusButton());
  // An empty topic gets the placeholder in place of the tile container, so one is expected to
  // exist and the other to be null.
  EXPECT_TRUE(screen->main()->zeroLessons());
  EXPECT_FALSE(screen->main()->container());

  // Geometry's documents open the notes viewer with their titles.
  ASSERT_NO_FATAL_FAILURE(loadDemoTree(311));
  show(QStringLiteral("/topic/311"));
  // Fetched again after the navigation, because the earlier pointer belongs to the page of the
  // topic before. The same goes for the sort bar taken from it.
  screen = page<LegacyTopicLessonsScreen>();
  ASSERT_TRUE(screen && screen->main());
  bar = screen->main()->sortBar();
  ASSERT_TRUE(bar->notesButton() && bar->quizButton() && bar->syllabusButton());
  bar->quizButton()->click();
  spin();
  // The document's title is part of the path, so its space shows up percent-encoded as %20.
  EXPECT_EQ(router->router().location(), QStringLiteral("/notes/Geometry%20quiz"));

  // Without an active topic: the no-topics page.
  ASSERT_TRUE(test::await(get<TopicProvider>().setTopic(nullptr)));
  show(QStringLiteral("/subject/0"));
  screen = page<LegacyTopicLessonsScreen>();
  ASSERT_TRUE(screen);
  EXPECT_TRUE(screen->zeroTopics());
  EXPECT_FALSE(screen->main());
}

TEST_F(LegacyBrowser, TopicBarsShowTheShareOfVisitedLessons) {
  signInDemo();
  // The visit is stored first and then read into the provider by updateHistory(). The bars take
  // their share from that history, so both steps come before the drawer is built.
  ASSERT_TRUE(test::await(LessonTrackingService().addLessonTrack(1, QStringLiteral("history"))));
  ASSERT_TRUE(test::await(get<LessonTrackingProvider>().updateHistory()));
  const auto topic = [](qint64 id, std::vector<std::shared_ptr<persisted::Lesson>> lessons) {
    auto t = std::make_shared<persisted::Topic>();
    t->id = id;
    t->title = QStringLiteral("Topic %1").arg(id);
    t->lessons = std::move(lessons);
    return t;
  };
  // With lesson 1 as the visited one, topic 1 has 1 of 4 lessons seen, a share of 0.25. The other
  // two topics cover lessons that cannot be matched and a topic with nothing to divide by.
  auto subject = std::make_shared<Subject>();
  subject->id = 5;
  subject->topics = std::vector<std::shared_ptr<persisted::Topic>>{
      topic(1, {lessonWith(1), lessonWith(2), lessonWith(3), lessonWith(4)}),
      topic(2, {lessonWith(std::nullopt), lessonWith(std::nullopt)}),  // ids missing: nothing counts
      topic(3, {}),
  };
  auto classModel = std::make_shared<ClassModel>();
  classModel->id = 9;
  classModel->subjects = std::vector<std::shared_ptr<Subject>>{subject};
  // Set from the outside in: class, then subject, then topic. The last call makes the third topic
  // the active one, which is why the third row alone is expected to be active.
  ASSERT_TRUE(test::await(get<ClassProvider>().setClass(classModel)));
  ASSERT_TRUE(test::await(get<SubjectProvider>().setActiveSubject(subject)));
  ASSERT_TRUE(test::await(get<TopicProvider>().setTopic(subject->topics->at(2))));

  TopicDrawerTile list(context());
  spin();
  const auto rows = list.rows();
  // Fatal, because the loop below indexes three rows.
  ASSERT_EQ(rows.size(), 3);
  struct Row {
    double value;
    bool active;
  };
  // The empty topic has to give 0.0 and not the result of 0 / 0: NaN equals nothing, so the
  // comparison would fail on it.
  const Row expected[] = {{0.25, false}, {0.0, false}, {0.0, true}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(rows[i]->bar()->value(), expected[i].value);
    EXPECT_EQ(rows[i]->isActive(), expected[i].active);
  }
}

TEST_F(LegacyBrowser, AClassWithoutSubjectsShowsNoTopics) {
  signInDemo();
  ASSERT_NO_FATAL_FAILURE(loadDemoTree(301));
  // Starts from a copy of the first class so that the remaining fields hold ordinary values.
  // Replacing the id, name and subjects on the copy leaves the first class as it was.
  auto bare = std::make_shared<ClassModel>(*get<ClassProvider>().classes()->at(0));
  bare->id = 99;
  bare->name = QStringLiteral("Grade 9");
  bare->subjects = std::vector<std::shared_ptr<Subject>>{};
  // This is a copy of the provider's list. The names are collected from it before the new class is
  // appended, and updateClasses() then hands the longer list over as a whole.
  auto list = *get<ClassProvider>().classes();
  QStringList expectedNames;
  for (const auto& c : list) expectedNames << c->name.value_or(QString());
  expectedNames << *bare->name;
  list.push_back(bare);
  ASSERT_TRUE(test::await(get<ClassProvider>().updateClasses(list)));

  StudentAppSidebar sidebar(context());
  // Shown: the topic rows are made for the view they fill.
  sidebar.resize(StudentAppSidebar::kWidth, 700);
  sidebar.show();
  spin();
  EXPECT_EQ(sidebar.classes()->title()->text(), QStringLiteral("Grade 4"));
  EXPECT_EQ(sidebar.topics()->rows().size(), 4);
  EXPECT_FALSE(sidebar.subjects()->isHidden());
  EXPECT_EQ(sidebar.subjects()->selector()->currentText(), QStringLiteral("Mathematics"));

  // The menu is made from the classes known at this moment and is held here by the unique_ptr. A
  // new one is made for the second choice further down.
  std::unique_ptr<QMenu> menu(sidebar.classes()->makeMenu());
  QStringList names;
  for (QAction* a : menu->actions()) names << a->text();
  EXPECT_EQ(names, expectedNames);
  // The class without subjects was appended to the list last, so it is the last action.
  menu->actions().last()->trigger();
  // The choice takes effect through the event loop, so the title is polled. The extra spin
  // afterwards lets the topic rows and the subject selector follow before they are read.
  ASSERT_TRUE(
      test::spinUntil([&] { return sidebar.classes()->title()->text() == QStringLiteral("Grade 9"); }));
  spin();
  EXPECT_TRUE(sidebar.topics()->rows().isEmpty());
  EXPECT_TRUE(sidebar.subjects()->isHidden());

  // Choosing Grade 5 gives its first subject and that subject's topics.
  menu.reset(sidebar.classes()->makeMenu());
  menu->actions().at(1)->trigger();
  ASSERT_TRUE(test::spinUntil([&] { return sidebar.topics()->rows().size() == 1; }));
  EXPECT_EQ(sidebar.subjects()->selector()->currentText(), QStringLiteral("Science and Technology"));
}

// A subject download that ends with every file saved says so once its
// dialog is out of the way, closed at the end or hidden before it, and says
// it once: a drawer made afterwards (another topic) says nothing.
TEST_F(LegacyBrowser, AFinishedSubjectDownloadSaysDownloadCompleteOnce) {
  signInDemo();
  ASSERT_NO_FATAL_FAILURE(loadDemoTree(301));
  QWidget window;
  window.resize(1280, 800);
  window.show();
  // The dialog is looked for among the top-level widgets because it is a window of its own and not
  // a child found through the sidebar. Returning null while no visible button has the label lets
  // spinUntil() use this as its condition.
  const auto dialogButton = [](const QString& label) -> BusyButton* {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible() || w->objectName() != QLatin1String("downloadDialog")) continue;
      for (auto* b : w->findChildren<BusyButton*>())
        if (b->isVisible() && b->label() == label) return b;
    }
    return nullptr;
  };
  const auto told = [&] {
    const auto* snack = SnackBar::of(&window)->current();
    return snack && snack->title() == QStringLiteral("Download Complete");
  };
  // The first pass waits for the end and closes the dialog; the second hides it while files are
  // still coming. Both have to lead to one message.
  for (const bool hideFirst : {false, true}) {
    SCOPED_TRACE(hideFirst ? "hidden before the end" : "closed at the end");
    // Each pass clears the downloads and the message first; a snack bar left by the first pass
    // would otherwise satisfy told() in the second.
    clearDownloads();
    SnackBar::hideCurrent(&window);
    auto* sidebar = new StudentAppSidebar(context(), &window);
    sidebar->show();
    spin();
    // The hiding pass sets a pace of 1 << 20, that is 1,048,576, so that Hide can be pressed
    // before the download ends. The isDone() assertion below stops the test if the queue was
    // quicker.
    server.setPace(hideFirst ? 1 << 20 : 0);
    sidebar->subjects()->downloadSlot()->findChild<SubjectDownloadButton*>()->click();
    auto& queue = get<DownloadProvider>();
    if (hideFirst) {
      BusyButton* hide = nullptr;
      // The condition stores the button it finds, so the one clicked below is the one that ended
      // the wait.
      ASSERT_TRUE(test::spinUntil([&] { return (hide = dialogButton(QStringLiteral("Hide"))) != nullptr; }));
      ASSERT_FALSE(queue.isDone());
      hide->click();
      ASSERT_TRUE(test::spinUntil([&] { return told(); }));
    } else {
      ASSERT_TRUE(test::spinUntil([&] { return queue.isDone(); }));
      // Gives the end of the queue time to be handled. Without it the next check could pass just
      // because a message that was on its way had not arrived.
      spin();
      EXPECT_FALSE(told());  // the dialog shows the end itself
      dialogButton(QStringLiteral("Close"))->click();
      ASSERT_TRUE(test::spinUntil([&] { return told(); }));
    }
    EXPECT_TRUE(queue.items().empty());
    // The message is taken down and the first sidebar deleted before another is made, so whatever
    // told() finds afterwards can only come from the new sidebar.
    SnackBar::hideCurrent(&window);
    delete sidebar;
    StudentAppSidebar again(context(), &window);
    spin();
    EXPECT_FALSE(told());
  }
}

// A subject of 100,000 topics and a topic of 100,000 lessons: the drawer's
// topic list and the lesson grid make only what is near their view and
// reach their last entry.
TEST_F(LegacyBrowser, LongTopicListsAndLessonGridsMakeOnlyWhatIsInView) {
  signInDemo();
  constexpr std::size_t kCount = 100000;
  auto subject = std::make_shared<Subject>();
  subject->id = 5;
  // The list has to be set before the loop, which dereferences it to append.
  subject->topics = std::vector<std::shared_ptr<persisted::Topic>>{};
  LessonList lessons;
  for (std::size_t i = 0; i < kCount; ++i) {
    auto topic = std::make_shared<persisted::Topic>();
    topic->id = static_cast<qint64>(i);
    topic->title = QStringLiteral("Topic %1").arg(i);
    subject->topics->push_back(topic);
    auto lesson = lessonWith(static_cast<qint64>(i));
    lesson->title = QStringLiteral("Lesson %1").arg(i);
    lessons.push_back(lesson);
  }
  auto classModel = std::make_shared<ClassModel>();
  classModel->id = 9;
  classModel->subjects = std::vector<std::shared_ptr<Subject>>{subject};
  ASSERT_TRUE(test::await(get<ClassProvider>().setClass(classModel)));
  ASSERT_TRUE(test::await(get<SubjectProvider>().setActiveSubject(subject)));

  TopicDrawerTile topics(context());
  GridWidget grid(lessons, context());
  struct Row {
    const char* name;
    QWidget* shown;
    LazyGrid* list;
  };
  const Row rows[] = {{"the topic list", &topics, topics.list()}, {"the lesson grid", &grid, grid.list()}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A height of 700 holds a tiny part of 100,000 entries, so a list that made them all would be
    // far over what the check allows.
    row.shown->resize(StudentAppSidebar::kWidth, 700);
    row.shown->show();
    ASSERT_TRUE(test::waitExposed(row.shown));
    EXPECT_TRUE(test::showsOnlyRowsNearTheView(*row.list, kCount));
    row.shown->hide();
  }
  // The lists hold entries near their view, so back() is the last topic or lesson just because the
  // check above has brought each list to its end. Numbering starts at 0, which makes the last one
  // 99,999.
  EXPECT_EQ(topics.rows().back()->findChild<QLabel*>(QStringLiteral("topic-title"))->text(),
            QStringLiteral("Topic 99999"));
  EXPECT_EQ(grid.tiles().back()->title(), QStringLiteral("Lesson 99999"));
}

// A tile's resting colours come from the visit mark it was made with. A mark that changes later is
// taken up when the pointer leaves, and the third row is the one that tells the two moments apart.
TEST_F(LegacyBrowser, TileColoursFollowHoverAndTheVisitMarkTakenFirst) {
  struct Row {
    const char* name;
    bool visitedAtStart;
    bool visitedLater;
    QRgb restBg, restText, afterLeaveBg, afterLeaveText;
  };
  const Row rows[] = {
      {"not visited", false, false, theme::kTileGrey, theme::kNavy, theme::kTileGrey, theme::kNavy},
      {"visited", true, true, theme::kWhite, theme::kVisitedGrey, theme::kWhite, theme::kVisitedGrey},
      {"visited while shown", false, true, theme::kTileGrey, theme::kNavy, theme::kWhite,
       theme::kVisitedGrey},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LessonTileWidget tile(QStringLiteral("Lesson"), 4, row.visitedAtStart, [] {});
    tile.resize(300, 59);  // never shown, so no real pointer reaches it
    tile.update(QStringLiteral("Lesson"), 4, row.visitedLater, [] {});
    EXPECT_EQ(tile.backgroundColor().rgba(), row.restBg);  // kept until the pointer leaves
    EXPECT_EQ(tile.textColor().rgba(), row.restText);
    // The events are sent directly and handled before sendEvent() returns, so the target colours
    // can be read at once, while the colours actually drawn are still fading towards them.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&tile, &enter);
    EXPECT_EQ(tile.targetBackground().rgba(), theme::kTrackGrey);
    EXPECT_EQ(tile.targetText().rgba(), theme::kNavy);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&tile, &leave);
    // Background and text fade on timers of their own: wait for both to settle.
    test::spinUntil([&] {
      return tile.backgroundColor().rgba() == row.afterLeaveBg &&
             tile.textColor().rgba() == row.afterLeaveText;
    });
    EXPECT_EQ(tile.backgroundColor().rgba(), row.afterLeaveBg);
    EXPECT_EQ(tile.textColor().rgba(), row.afterLeaveText);
  }
}

TEST_F(LegacyBrowser, Screenshots) {
  User user;
  Subscription subscription;
  // The extra hour keeps the time left above 20 full days while the test runs; without it a count
  // of whole days would soon drop to 19.
  subscription.expiryDate = json::fromQDateTime(QDateTime::currentDateTime().addDays(20).addSecs(3600));
  user.subscription = subscription;
  signInDemo(user);
  ASSERT_NO_FATAL_FAILURE(loadDemoTree(311));
  // Stored and read back before the page opens, since a tile keeps the colours of the visit mark
  // it was made with until the pointer leaves it.
  ASSERT_TRUE(test::await(LessonTrackingService().addLessonTrack(9103, QStringLiteral("history"))));
  ASSERT_TRUE(test::await(get<LessonTrackingProvider>().updateHistory()));
  show(QStringLiteral("/topic/311"));
  spin();
  shoot(view.get(), QStringLiteral("legacy-shell-grid"));

  // The open account menu, drawn where it opens over the page.
  auto* bar = page<AppBarWidget>();
  ASSERT_TRUE(bar);
  QPointer<QMenu> menu = bar->accountDropdown()->makeMenu();  // the dropdown owns it
  const QPoint at = bar->accountDropdown()->mapTo(view.get(), QPoint(0, 61));
  menu->adjustSize();
  // Grabbing the view does not include a menu, which is a window of its own, so the menu is
  // grabbed separately and painted on top.
  QPixmap picture = view->grab();
  {
    QPainter painter(&picture);
    // Moves the menu left when it would run past the right edge: in a picture 1280 wide, a menu
    // 300 wide starts at 980 at most. The block around the painter ends it before the picture is
    // saved.
    const int x = std::min(at.x(), picture.width() - menu->width());
    painter.drawPixmap(x, at.y(), menu->grab());
  }
  const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
  EXPECT_TRUE(picture.save(folder + QStringLiteral("/legacy-account-menu.png")));

  // Number patterns has no lessons.
  ASSERT_NO_FATAL_FAILURE(loadDemoTree(313));
  show(QStringLiteral("/topic/313"));
  spin();
  shoot(view.get(), QStringLiteral("legacy-zero-lessons"));

  // Grade 4's Science has no topics.
  const auto science = get<ClassProvider>().classes()->at(0)->subjects->at(1);
  // The subject is set first and the topic cleared after it, so that no topic is active when the
  // page opens.
  ASSERT_TRUE(test::await(get<SubjectProvider>().setActiveSubject(science)));
  ASSERT_TRUE(test::await(get<TopicProvider>().setTopic(nullptr)));
  show(QStringLiteral("/subject/0"));
  spin();
  shoot(view.get(), QStringLiteral("legacy-zero-topics"));

  show(QStringLiteral("/error/contact-admin"));
  spin();
  shoot(view.get(), QStringLiteral("legacy-contact-admin"));
}

}  // namespace
}  // namespace ovk
