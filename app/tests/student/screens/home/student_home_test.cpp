/*
 * Drives the student home page through its header, its continue card and its levels menu, with the
 * demo server's answers replaced where a test needs others. open() builds the page, and home() and
 * menu() reach it again on each call. column() turns what a menu column shows into one line of
 * text, which waitColumn() polls, so most steps of the menu tests read as a click followed by the
 * expected text. Where timing matters a reply is held until the test has seen the state before it.
 * The counts of recorded requests then show what was fetched again and what was kept.
 */
#include "support/answers.h"
#include "support/curriculum_fixture.h"
#include "support/long_list.h"
#include "ui/shared/components/lazy_grid.h"
#include "ui/student/screens/home/components/home_header.h"
#include "ui/student/screens/home/student_homepage_screen.h"

#include <QPushButton>

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>

namespace ovk::student {
namespace {

using std::chrono::milliseconds;

// Asked with the level in the program_level_id query parameter, which lets the tests count the
// requests of one level.
const std::string kUnits = "/api/lookups/units";
const std::string kLevels = "/api/lookups/program-levels";

// Keeps no pointer to the screen or its menu: several tests call open() again, and a stored one
// would then belong to the page before.
class StudentHomeTest : public test::CurriculumTest {
 protected:
  StudentHomepageScreen& open(ProfileCard card = amani()) {
    return show(std::make_unique<StudentHomepageScreen>(context(), std::move(card)));
  }
  // The cast is unchecked, so open() must have put a home page into page first.
  StudentHomepageScreen& home() const { return static_cast<StudentHomepageScreen&>(*page); }
  QWidget* menu() const { return home().menu(); }
  // What the menu's levels column and units column show: rows by name, or the state's name.
  QString column(const char* name) const {
    QWidget* column = menu()->findChild<QWidget*>(QString::fromLatin1(name));
    // isVisibleTo(menu()) leaves the menu's own visibility out of the question, so a column can be
    // read even while the menu is closed.
    if (!column || !column->isVisibleTo(menu())) return QStringLiteral("<hidden>");
    QStringList out;
    for (QObject* child : column->children()) {
      auto* w = qobject_cast<QWidget*>(child);
      if (!w || w->isHidden()) continue;
      // Comes before the check of the object name, because a list has a name too ("levels-list")
      // and would be taken for a state. Just the rows made so far are read, which is the full text
      // for short lists only.
      if (auto* list = qobject_cast<LazyGrid*>(w)) {
        for (const auto& [index, row] : list->madeItems()) out << texts(row).join(u' ');
      } else if (!w->objectName().isEmpty())
        out << w->objectName();
      else if (w->findChild<QWidget*>(QStringLiteral("levels-loading")) ||
               w->findChild<QWidget*>(QStringLiteral("units-loading")))
        out << QStringLiteral("loading");
    }
    return out.join(u',');
  }
  // Adds a failure with the text found, since the bare false would not tell what the column showed
  // instead. The result is returned so that the caller can stop with ASSERT_TRUE.
  bool waitColumn(const char* name, const char* expected) {
    const bool ok = test::spinUntil([&] { return column(name) == QString::fromUtf8(expected); });
    if (!ok) ADD_FAILURE() << name << ": " << column(name).toStdString() << " expected: " << expected;
    return ok;
  }
  QWidget* levelRow(const char* id) const {
    return named(menu(), QStringLiteral("level-row"), "levelId", QString::fromLatin1(id));
  }
  QWidget* unitRow(const char* id) const {
    return named(menu(), QStringLiteral("unit-row"), "unitId", QString::fromLatin1(id));
  }
  QStringList welcome() const { return texts(home().welcome()); }
};

// The programme's name wins even when the school pays. The school's label comes next, and a
// missing or empty name without a school ends at "No program set".
TEST_F(StudentHomeTest, ProgrammeLabelFallsBackToTheSchoolOrNoProgramme) {
  struct Row {
    const char* name;
    // Unset leaves the card without a programme, while an empty QString gives it a programme whose
    // name is empty.
    std::optional<QString> program;
    std::optional<QString> source;
    const char* label;
  };
  const Row rows[] = {
      {"programme", QStringLiteral("Upper Primary"), QStringLiteral("school"), "Upper Primary"},
      {"school pays", std::nullopt, QStringLiteral("school"), "Covered by your school"},
      {"empty name", QString(), QStringLiteral("individual"), "No program set"},
      {"nothing", std::nullopt, std::nullopt, "No program set"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ProfileCard card;
    if (row.program) card.program = ProgramSummary{QStringLiteral("1"), std::nullopt, *row.program, 0};
    if (row.source) {
      card.subscription = SubscriptionSummary{};
      card.subscription->source = row.source;
    }
    EXPECT_EQ(HomeHeader::programLabel(card), QString::fromUtf8(row.label));
  }
}

TEST_F(StudentHomeTest, ContinueCardForALastActivityElseTheWelcomeText) {
  struct Row {
    const char* name;
    // Unset means no script, so the demo server's own last activity is answered.
    std::optional<dev::Reply> reply;
    QStringList shown;
  };
  const QString welcomeText = QStringLiteral(
      "Let your children start learning from thousands of KICD approved learning materials including "
      "Instructor video, Audio, text and written text. Your children also get to take quizzes to help them "
      "gauge their learning progress");
  const Row rows[] = {
      {"present",
       std::nullopt,
       {QStringLiteral("Upper Primary"), QStringLiteral("DECIMALS"), QStringLiteral("Comparing decimals")}},
      {"absent", dev::Reply::json(200, R"({"last_activity":null})"), {welcomeText}},
      {"failing", dev::Reply::json(500, R"({"message":"down"})"), {welcomeText}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Takes away the reply of the row before, which would otherwise still answer this one.
    server.clearScripts();
    if (row.reply) server.script("GET", "/api/progress/profiles/:id/last", *row.reply);
    open();
    EXPECT_EQ(home().header()->title(), QStringLiteral("Upper Primary | Amani"));
    // The last-activity request has answered once the levels menu has its levels and the card or text shows.
    EXPECT_TRUE(test::spinUntil([&] {
      // The count keeps a welcome text that was there before any request from passing as the
      // result of the answer.
      return requestsTo("/api/progress/profiles/p-1/last") > 0 && welcome() == row.shown;
    })) << welcome().join(u'|').toStdString();
    // Compared as std::string because == on two char pointers would compare addresses.
    if (std::string(row.name) == "present") shoot(page.get(), QStringLiteral("student-home-continue"));
    // Lets the "> 0" of the next row count that row's request and not this one's.
    server.clearRequests();
  }
}

TEST_F(StudentHomeTest, LevelsAndUnitsWithTheirLoadingAndEmptyStates) {
  // The levels and the first units are held until the loading state was seen.
  server.script(
      "GET", kLevels,
      test::heldAnswer(R"({"program_levels":[{"id":1,"name":"Grade 4"},{"id":2,"name":"Grade 5"}]})"), 1);
  // The handler is copied into the server, so the count is shared with it instead of living in the
  // lambda; the atomic keeps it right if replies are made on another thread.
  auto unitsSent = std::make_shared<std::atomic<int>>(0);
  server.script("GET", kUnits, [unitsSent](const dev::RecordedRequest& r) {
    const std::string body = r.queryParam("program_level_id") == "2"
                                 ? R"({"units":[]})"
                                 : R"({"units":[{"id":1,"name":"Mathematics"},{"id":2,"name":"Science"}]})";
    // Only the first units request, the one for level 1, sees 1 here and is held. Later ones are
    // answered at once.
    return ++*unitsSent == 1 ? test::heldAnswer(body) : dev::Reply::json(200, body);
  });
  open();
  EXPECT_EQ(menu()->isVisible(), false);
  home().toggleLevelsMenu();
  EXPECT_TRUE(menu()->isVisible());
  EXPECT_EQ(menu()->pos(), StudentHomepageScreen::kMenuOffset);
  // Certain to be seen without waiting, because the levels reply is held until the release below.
  EXPECT_EQ(column("levels-column"), QStringLiteral("loading"));
  ASSERT_TRUE(test::releaseHeld(server));
  ASSERT_TRUE(waitColumn("levels-column", "Grade 4,Grade 5"));
  EXPECT_EQ(column("units-column"), QStringLiteral("<hidden>"));

  click(levelRow("1"));
  ASSERT_TRUE(waitColumn("units-column", "loading"));
  click(levelRow("1"));  // again while loading: no second request
  ASSERT_TRUE(test::releaseHeld(server));
  ASSERT_TRUE(waitColumn("units-column", "Mathematics,Science"));
  EXPECT_TRUE(menu()->isVisible()) << "presses inside the menu keep it open";
  click(levelRow("2"));
  // A level without units shows a column that says so; the column is hidden only while no level is
  // chosen.
  ASSERT_TRUE(waitColumn("units-column", "no-units"));

  // Closed by a press outside, the menu forgets its level; the units stay fetched.
  click(home().welcome());
  EXPECT_FALSE(home().menuOpen());
  home().toggleLevelsMenu();
  EXPECT_EQ(column("units-column"), QStringLiteral("<hidden>"));
  click(levelRow("1"));
  ASSERT_TRUE(waitColumn("units-column", "Mathematics,Science"));
  shoot(page.get(), QStringLiteral("student-home-menu"));
  // Level 1 was clicked three times by now, twice while it loaded and once after the menu was
  // reopened, yet it was asked for once.
  EXPECT_EQ(requestsWith(kUnits, "program_level_id", "1"), 1u);
  EXPECT_EQ(requestsWith(kUnits, "program_level_id", "2"), 1u);

  // After a reload each level is asked again.
  home().reloadPage();
  EXPECT_FALSE(home().menuOpen());
  home().toggleLevelsMenu();
  ASSERT_TRUE(waitColumn("levels-column", "Grade 4,Grade 5"));
  click(levelRow("1"));
  ASSERT_TRUE(waitColumn("units-column", "Mathematics,Science"));
  // The log was not cleared in between: one request from before the reload and one from after it.
  EXPECT_EQ(requestsWith(kUnits, "program_level_id", "1"), 2u);

  // Failed levels show as none; a card without a programme asks for none.
  server.script("GET", kLevels, dev::Reply::json(500, "{}"));
  home().reloadPage();
  home().toggleLevelsMenu();
  ASSERT_TRUE(waitColumn("levels-column", "no-levels"));
  // Cleared before the page is opened, so that the zero below covers everything the new page asks
  // from its start.
  server.clearRequests();
  ProfileCard noProgramme = amani();
  noProgramme.program.reset();
  open(noProgramme);
  home().toggleLevelsMenu();
  // Read without a wait: with no programme no request goes out, so there is no loading state to
  // pass through.
  EXPECT_EQ(column("levels-column"), QStringLiteral("no-levels"));
  EXPECT_EQ(requestsTo(kLevels), 0u);
}

// The levels menu is as high as its rows, whether it opens before its
// levels came or after: no row is cut at its bottom.
TEST_F(StudentHomeTest, TheLevelsMenuIsAsHighAsItsRows) {
  for (const bool afterTheLevels : {false, true}) {
    SCOPED_TRACE(afterTheLevels ? "opened after the levels came" : "opened while they load");
    open();
    if (afterTheLevels) {
      // Lets the levels arrive before the menu opens; the other pass opens it straight away.
      ASSERT_TRUE(test::waitUntilQuiet());
    }
    home().toggleLevelsMenu();
    ASSERT_TRUE(waitColumn("levels-column", "Grade 4,Grade 5"));
    // Geometry is measured next, so layout work that is still posted has to run first.
    test::settlePosted();
    auto* list = named<LazyGrid>(menu(), QStringLiteral("levels-list"));
    ASSERT_NE(list, nullptr);
    // The menu holds the whole list, and the list every row.
    EXPECT_LE(list->mapTo(menu(), QPoint(0, list->height())).y(), menu()->height());
    for (const auto& [index, row] : list->madeItems()) {
      SCOPED_TRACE(index);
      // QRect::bottom() is the last pixel row inside, top + height - 1. A row 40 high at y 0 has
      // its bottom at 39 and just fits a viewport 40 high.
      EXPECT_LE(row->geometry().bottom(), list->viewport()->height() - 1);
    }
  }
}

// A programme of 100,000 levels whose last level has 100,000 units: each
// column makes only the rows in its view, and the last of each is reached and
// taken.
TEST_F(StudentHomeTest, LongLevelAndUnitColumnsMakeOnlyTheRowsInView) {
  constexpr int kCount = 100000;
  // Gives each entry its index as id, so the last one can be recognised as 99999 in the page's
  // arguments at the end.
  const auto body = [](const char* key) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < kCount; ++i) list.push_back({{"id", i}, {"name", "Entry " + std::to_string(i)}});
    return nlohmann::json{{key, list}}.dump();
  };
  server.script("GET", kLevels, dev::Reply::json(200, body("program_levels")));
  server.script("GET", kUnits, dev::Reply::json(200, body("units")));
  open();
  home().toggleLevelsMenu();
  const std::string last = std::to_string(kCount - 1);
  struct Row {
    const char* column;
    const char* list;
  };
  const Row rows[] = {{"levels-column", "levels-list"}, {"units-column", "units-list"}};
  // The order of the rows is needed: the click that ends the first pass chooses the last level and
  // so fills the units column that the second pass waits for. The click of the second pass opens
  // the lessons page.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.column);
    LazyGrid* list = nullptr;
    // The list is looked up at each try, since the column has none until its answer has come and
    // been shown.
    ASSERT_TRUE(test::spinUntil([&] {
      list = named<LazyGrid>(menu(), QString::fromLatin1(row.list));
      return list && list->isVisible() && list->count() == static_cast<std::size_t>(kCount);
    }));
    EXPECT_LE(list->height(), LevelsMegaMenu::kUnitsMaxHeight);
    ASSERT_TRUE(test::showsOnlyRowsNearTheView(*list, kCount));
    // madeItems() holds no rows that were never made, so this relies on the check above having
    // left the list scrolled to its end.
    click(list->madeItems().at(kCount - 1));
  }
  ASSERT_TRUE(test::spinUntil([&] { return topName() == QStringLiteral("topic-lessons"); }));
  const auto* args = topArgs<TopicLessonsArgs>();
  ASSERT_NE(args, nullptr);
  EXPECT_EQ(args->level.id.toStdString(), last);
  EXPECT_EQ(args->unit.id.toStdString(), last);
}

// The page is reloaded while the first units request hangs, and the same level is chosen again.
// Both answers are then for level 1, so the level alone cannot tell the old one from the new one.
TEST_F(StudentHomeTest, AnswersOfLoadsStartedBeforeAReloadAreDropped) {
  // The first units answer is held until the second has been shown, and
  // names a unit the second does not.
  server.script("GET", kUnits, test::heldAnswer(R"({"units":[{"id":9,"name":"Old unit"}]})"), 1);
  const test::AnswersTakenIn answers(server);
  open();
  home().toggleLevelsMenu();
  ASSERT_TRUE(waitColumn("levels-column", "Grade 4,Grade 5"));
  click(levelRow("1"));
  home().reloadPage();
  home().toggleLevelsMenu();
  ASSERT_TRUE(waitColumn("levels-column", "Grade 4,Grade 5"));
  click(levelRow("1"));
  ASSERT_TRUE(waitColumn("units-column", "Mathematics,Science,English"));
  server.releaseStalls();  // the old answer comes last
  // Waiting for the column's text would succeed at once, as the right text is already there. The
  // test has to know that the old answer was taken in and its posted work done before it looks
  // again.
  ASSERT_TRUE(answers.waitForAll());
  test::settlePosted();
  EXPECT_EQ(column("units-column"), QStringLiteral("Mathematics,Science,English"));
}

TEST_F(StudentHomeTest, UnitAndContinueOpenOnePageEach) {
  open();
  home().toggleLevelsMenu();
  ASSERT_TRUE(waitColumn("levels-column", "Grade 4,Grade 5"));
  click(levelRow("2"));
  ASSERT_TRUE(waitColumn("units-column", "Mathematics,Science,Social Studies"));
  // The depth is compared relative to this point: a double click that opened two pages would give
  // before + 2.
  const std::size_t before = depth();
  doubleClick(unitRow("24"));
  EXPECT_FALSE(home().menuOpen());
  ASSERT_TRUE(test::spinUntil([&] { return topName() == QStringLiteral("topic-lessons"); }));
  ASSERT_TRUE(test::waitUntilQuiet());  // what a second click set going is done
  EXPECT_EQ(depth(), before + 1);
  const auto* args = topArgs<TopicLessonsArgs>();
  ASSERT_NE(args, nullptr);
  EXPECT_EQ(args->level.id, QStringLiteral("2"));
  EXPECT_EQ(args->unit.name, QStringLiteral("Social Studies"));
  // A unit picked in the menu names no topic, so the browser gets none to start with.
  EXPECT_FALSE(args->initialTopicId.has_value());
}

TEST_F(StudentHomeTest, ContinueOpensThePlayerWhileTheLessonIsFoundElseTheBrowser) {
  struct Row {
    const char* name;
    std::optional<dev::Reply> lessons;
    const char* route;
  };
  // The last activity is lesson 2111. The second reply lists just 2110, so the lesson is not
  // found; a failed request ends in the browser in the same way.
  const Row rows[] = {
      {"found", std::nullopt, "lesson-player"},
      {"lesson gone", dev::Reply::json(200, R"({"lessons":[{"id":2110,"name":"Tenths and hundredths"}]})"),
       "topic-lessons"},
      {"lessons failing", dev::Reply::json(500, "{}"), "topic-lessons"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    server.clearScripts();
    if (row.lessons) server.script("GET", "/api/curriculum/topics/:id/lessons", *row.lessons);
    // A new router for each row starts with a page stack of its own, so the page opened by the row
    // before cannot satisfy the wait for the route. It has to be there before open().
    app = std::make_unique<StudentRouter>(auth, defaultStudentPages(auth));
    open();
    QPushButton* go = nullptr;
    // Assigns inside the condition, so go points to the button as soon as the wait succeeds.
    ASSERT_TRUE(
        test::spinUntil([&] { return (go = named<QPushButton>(page.get(), QStringLiteral("continue"))); }));
    const std::size_t before = depth();
    doubleClick(go);
    ASSERT_TRUE(test::spinUntil([&] { return topName() == QString::fromLatin1(row.route); }));
    ASSERT_TRUE(test::waitUntilQuiet());
    EXPECT_EQ(depth(), before + 1) << "one page for a double click";
    // topArgs gives null when the top page's arguments are of another type. Which of the two is
    // right was already settled by the route above; this only picks the matching checks.
    if (const auto* player = topArgs<LessonPlayerArgs>()) {
      EXPECT_EQ(player->lesson.id, QStringLiteral("2111"));
      EXPECT_EQ(player->topic.id, QStringLiteral("211"));
      EXPECT_EQ(player->lessons.size(), 3u);
      EXPECT_EQ(player->unitTopics.size(), 4u);
      EXPECT_EQ(player->unit.name, QStringLiteral("Mathematics"));
      EXPECT_EQ(player->level.name, QStringLiteral("Grade 4"));
    } else {
      const auto* browser = topArgs<TopicLessonsArgs>();
      ASSERT_NE(browser, nullptr);
      EXPECT_EQ(browser->unit.id, QStringLiteral("1"));
      EXPECT_EQ(browser->level.id, QStringLiteral("1"));
      EXPECT_FALSE(browser->initialTopicId.has_value());
    }
  }
}

}  // namespace
}  // namespace ovk::student
