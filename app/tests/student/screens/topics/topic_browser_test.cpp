/*
 * Drives the topic browser of one unit against the fixture's server, then tests its smaller
 * widgets on their own. Screen tests start with open and mostly poll, because topics arrive first
 * and the selected topic's lessons in a later request; cards() sums up what the main pane shows as
 * one string to compare. A test that replaces a server reply must script it before the action that
 * requests it. The widget tests build the progress bar, unit dropdown and level menu without the
 * screen, and record choices through their callbacks.
 */
#include "support/answers.h"
#include "support/curriculum_fixture.h"
#include "support/long_list.h"
#include "support/web_test_util.h"
#include "ui/shared/components/lazy_grid.h"
#include "ui/shared/components/style/theme.h"
#include "ui/student/screens/topics/components/level_menu_button.h"
#include "ui/student/screens/topics/components/topic_download_button.h"
#include "ui/student/screens/topics/components/topic_media_dialog.h"
#include "ui/student/screens/topics/components/topic_row.h"
#include "ui/student/screens/topics/components/unit_dropdown.h"
#include "ui/student/screens/topics/topic_lessons_screen.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace ovk::student::curriculum {
namespace {

// Only the media types vary, as the filter, icon and AI checks are given nothing else to tell the
// lessons apart. An empty list gives a lesson without media.
catalogue::Lesson lessonWith(std::initializer_list<const char*> types) {
  catalogue::Lesson lesson;
  lesson.id = QStringLiteral("1");
  for (const char* type : types) {
    LessonMedia m;
    m.mediaType = QString::fromLatin1(type);
    lesson.media.push_back(m);
  }
  return lesson;
}

class TopicBrowser : public test::CurriculumTest {
 protected:
  // Without an initial topic the choice is left to the screen, which is expected to take the
  // unit's first one.
  TopicLessonsScreen& open(std::optional<QString> initialTopicId = std::nullopt, const char* unitId = "1",
                           const char* unitName = "Mathematics") {
    TopicLessonsArgs args{amani(), level("1", "Grade 4"), unit(unitId, unitName), std::move(initialTopicId)};
    return show(std::make_unique<TopicLessonsScreen>(context(), std::move(args)));
  }
  TopicLessonsScreen& browser() const { return static_cast<TopicLessonsScreen&>(*page); }
  // Adds its own failure with the last state seen, since the caller's ASSERT_TRUE could only say
  // that the wait was false.
  bool waitLessons(const char* expected) {
    const bool ok = test::spinUntil([&] { return cards() == QString::fromUtf8(expected); });
    if (!ok) ADD_FAILURE() << "cards: " << cards().toStdString() << " expected: " << expected;
    return ok;
  }
  // The ids of the lesson cards shown, or the name of what the pane shows instead.
  QString cards() const {
    QStringList ids;
    QWidget* pane = browser().mainPane();
    // Another widget in place of the lessons is reported by its object name, so an open medium
    // reads as "topic-media-pane".
    if (pane->objectName() != QLatin1String("lessons-pane")) return pane->objectName();
    for (QWidget* card : pane->findChildren<QWidget*>(QStringLiteral("lesson-card")))
      if (card->isVisibleTo(pane)) ids << card->property("lessonId").toString();
    // Cards take precedence over the placeholders. If neither is visible the result is an empty
    // string, which matches no expected value, so a wait simply goes on.
    if (!ids.isEmpty()) return ids.join(u',');
    // Widgets that went are deleted on a later turn: only the visible ones count.
    for (const char* name : {"pick-topic", "lessons-loading", "no-lessons"})
      for (QWidget* w : pane->findChildren<QWidget*>(QString::fromLatin1(name)))
        if (w->isVisibleTo(pane)) return QString::fromLatin1(name);
    return QString();
  }
  // The marker keeps "no topic selected" apart from a topic whose id is empty.
  QString selected() const {
    return browser().selectedTopic() ? browser().selectedTopic()->id : QStringLiteral("<none>");
  }
  std::size_t lessonRequests(const char* topicId) const {
    return requestsTo("/api/curriculum/topics/" + std::string(topicId) + "/lessons");
  }
  QWidget* card(const char* lessonId) const {
    return named(browser().mainPane(), QStringLiteral("lesson-card"), "lessonId",
                 QString::fromLatin1(lessonId));
  }
  // All chips share one object name; the filter property, holding the enum's number, tells them
  // apart. Gives null if there is no such chip.
  QPushButton* chip(MediaFilter filter) const {
    for (auto* c : page->findChildren<QPushButton*>(QStringLiteral("filter-chip")))
      if (c->property("filter").toInt() == static_cast<int>(filter)) return c;
    return nullptr;
  }
};

TEST_F(TopicBrowser, SelectsTheRequestedTopicOrTheFirstAndLoadsOnlyItsLessons) {
  struct Row {
    const char* name;
    std::optional<QString> initial;
    const char* selected;
    const char* cards;
  };
  const Row rows[] = {
      {"requested", QStringLiteral("212"), "212", "2120,2121,2122"},
      {"not in the unit", QStringLiteral("999"), "1", "1,2"},
      {"none", std::nullopt, "1", "1,2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Makes the count of lesson requests below apply to this row alone.
    server.clearRequests();
    open(row.initial);
    auto* download = page->findChild<TopicDownloadButton*>();
    EXPECT_FALSE(download->isEnabled()) << "no topic while the topics load";
    EXPECT_EQ(download->toolTip(), QStringLiteral("Pick a topic to download"));
    ASSERT_TRUE(waitLessons(row.cards));
    EXPECT_EQ(selected(), QString::fromUtf8(row.selected));
    EXPECT_TRUE(download->isEnabled());
    // The sum runs over several topics of the unit: a total of one shows that the selected topic's
    // lessons were fetched once and none of the others' along with them.
    EXPECT_EQ(lessonRequests("1") + lessonRequests("211") + lessonRequests("212") + lessonRequests("213"),
              1u);
    EXPECT_EQ(browser().topics().size(), 4u);
  }

  // Returning to a fetched topic asks nothing; the filter outlives a unit change, a medium does not.
  browser().selectTopic(browser().topics()[1]);
  ASSERT_TRUE(waitLessons("2110,2111,2112"));
  // Topic 1 was already fetched when the last row opened the screen, so from here on a request for
  // its lessons would mean that the fetched ones were not reused.
  server.clearRequests();
  browser().selectTopic(browser().topics()[0]);
  ASSERT_TRUE(waitLessons("1,2"));
  EXPECT_EQ(lessonRequests("1"), 0u);
  browser().setFilter(MediaFilter::audio);
  browser().openTopicMedia(*browser().selectedTopic()->notesMedia());
  EXPECT_EQ(cards(), QStringLiteral("topic-media-pane"));
  browser().selectUnit(browser().activeUnit());
  EXPECT_EQ(requestsTo("/api/curriculum/units/1/topics"), 0u) << "the active unit again reloads nothing";
  auto* units = page->findChild<UnitDropdown*>();
  // The dropdown fills when the units arrive; before that there is no entry at index 2 to
  // activate.
  ASSERT_TRUE(test::spinUntil([&] { return units->count() == 3; }));
  // Qt emits activated for a user's choice and not when code sets the index, so the signal is
  // raised by hand to stand for the choice.
  Q_EMIT units->activated(2);  // English
  EXPECT_EQ(browser().activeUnit().name, QStringLiteral("English"));
  EXPECT_FALSE(browser().topicMedia().has_value());
  EXPECT_EQ(browser().filter(), MediaFilter::audio);
  ASSERT_TRUE(test::spinUntil([&] { return selected() == QStringLiteral("214"); }))
      << selected().toStdString();
}

TEST_F(TopicBrowser, EachFilterPassesExactlyItsMediaType) {
  struct Row {
    const char* name;
    catalogue::Lesson lesson;
    std::vector<MediaFilter> passes;
    // The icon does not follow the order of the media: notes listed before a video still give
    // videocam, and AI notes listed before audio give music_note.
    const char* icon;
    // One AI medium is enough: a lesson with AI notes and plain audio counts as having an AI
    // variant.
    bool ai;
  };
  using F = MediaFilter;
  const Row rows[] = {
      {"audio only", lessonWith({"AUDIO"}), {F::all, F::audio}, "music_note", false},
      {"audio AI only", lessonWith({"AUDIO_AI"}), {F::all, F::audioAi}, "music_note", true},
      {"AI notes and audio",
       lessonWith({"READ_NOTES_AI", "AUDIO"}),
       {F::all, F::audio, F::notesAi},
       "music_note",
       true},
      {"video and notes",
       lessonWith({"READ_NOTES", "VIDEO"}),
       {F::all, F::video, F::notes},
       "videocam",
       false},
      {"video AI", lessonWith({"VIDEO_AI"}), {F::all, F::videoAi}, "videocam", true},
      {"notes", lessonWith({"READ_NOTES"}), {F::all, F::notes}, "description", false},
      {"no media", lessonWith({}), {F::all}, "play_arrow", false},
      {"another type", lessonWith({"SYLLABUS"}), {F::all}, "play_arrow", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each filter is tried on each lesson, so a filter missing from passes must reject the lesson.
    // A type with no filter of its own, such as SYLLABUS, passes only "all".
    for (F filter : MediaFilters::kOrder) {
      const bool expected = std::find(row.passes.begin(), row.passes.end(), filter) != row.passes.end();
      EXPECT_EQ(MediaFilters::passes(filter, row.lesson), expected)
          << MediaFilters::label(filter).toStdString();
    }
    EXPECT_EQ(TopicLessonsScreen::primaryIcon(row.lesson), QString::fromLatin1(row.icon));
    EXPECT_EQ(TopicLessonsScreen::hasAiVariant(row.lesson), row.ai);
  }
  EXPECT_EQ(
      std::count_if(std::begin(MediaFilters::kOrder), std::end(MediaFilters::kOrder), MediaFilters::aiMark),
      3);
}

TEST_F(TopicBrowser, AFilterHidesCardsButTheWholeListGoesToThePlayerOnce) {
  open(QStringLiteral("211"));
  ASSERT_TRUE(waitLessons("2110,2111,2112"));
  // Topic 211's lessons: video; audio with audio AI; read-along notes.
  click(chip(MediaFilter::audioAi));
  ASSERT_TRUE(waitLessons("2111"));
  // None of the topic's lessons has an AI video, so the placeholder must take the place of the
  // cards.
  click(chip(MediaFilter::videoAi));
  ASSERT_TRUE(waitLessons("no-lessons"));
  click(chip(MediaFilter::notes));
  ASSERT_TRUE(waitLessons("2112"));
  shoot(page.get(), QStringLiteral("topic-browser-filtered"));
  // Taken before the double click, so that a player opened twice would show as a depth of before +
  // 2.
  const std::size_t before = depth();
  doubleClick(card("2112"));
  ASSERT_TRUE(test::spinUntil([&] { return topName() == QStringLiteral("lesson-player"); }));
  ASSERT_TRUE(test::waitUntilQuiet());  // what a second click set going is done
  EXPECT_EQ(depth(), before + 1);
  const auto* args = topArgs<LessonPlayerArgs>();
  ASSERT_NE(args, nullptr);
  EXPECT_EQ(args->lesson.id, QStringLiteral("2112"));
  // The filter leaves only 2112 visible, yet the player must receive all three lessons, or it
  // could not move on to the hidden ones.
  EXPECT_EQ(args->lessons.size(), 3u);
  EXPECT_EQ(args->unitTopics.size(), 4u);
  EXPECT_EQ(args->topic.id, QStringLiteral("211"));
  EXPECT_EQ(args->unit.id, QStringLiteral("1"));
}

TEST_F(TopicBrowser, LessonColumnsFollowThePaneWidth) {
  // The pairs sit on both sides of each step: 719 gives one column and 720 two, 1099 still two and
  // 1100 three. A pane without width still gets one column, so the count does not fall to zero.
  for (const auto& [width, columns] : {std::pair{719, 1}, {720, 2}, {1099, 2}, {1100, 3}, {0, 1}}) {
    SCOPED_TRACE(width);
    EXPECT_EQ(TopicLessonsScreen::columnsFor(width), columns);
  }
  open(QStringLiteral("211"));
  ASSERT_TRUE(waitLessons("2110,2111,2112"));
  EXPECT_EQ(browser().lessonColumns(), 2);  // 1280 less the sidebar and the margins
  // Tested in both directions: the wider page gains a third column, and going back must remove it
  // again. The count is polled because the new layout may not be in place as soon as resize
  // returns.
  page->resize(1600, 800);
  ASSERT_TRUE(test::spinUntil([&] { return browser().lessonColumns() == 3; }));
  shoot(page.get(), QStringLiteral("topic-browser-wide"));
  page->resize(1280, 800);
  ASSERT_TRUE(test::spinUntil([&] { return browser().lessonColumns() == 2; }));
  shoot(page.get(), QStringLiteral("topic-browser"));
}

TEST_F(TopicBrowser, FilterChipsKeepTheirWidthAndScrollWhereThePaneIsNarrow) {
  struct Row {
    QSize window;
    bool scrolls;
  };
  for (const Row& row : {Row{{900, 700}, true}, Row{{1280, 800}, false}}) {
    SCOPED_TRACE(row.window.width());
    // A fresh page for each width, so the scroll position left at the end by one row does not
    // carry over to the next.
    open(QStringLiteral("211"));
    page->resize(row.window);
    ASSERT_TRUE(waitLessons("2110,2111,2112"));
    // Chips that asked for more than the pane has would widen the page past its window.
    EXPECT_LE(page->minimumSizeHint().width(), 900);
    EXPECT_EQ(page->width(), row.window.width());
    shoot(page.get(), QStringLiteral("topic-browser-chips-%1").arg(row.window.width()));
    for (MediaFilter filter : MediaFilters::kOrder) {
      QPushButton* c = chip(filter);
      SCOPED_TRACE(static_cast<int>(filter));
      ASSERT_NE(c, nullptr);
      EXPECT_GE(c->width(), c->minimumWidth());
      // A part's geometry is in its parent's coordinates, so a label or mark reaching past the
      // chip's edge fails here.
      for (QWidget* part : c->findChildren<QWidget*>())
        EXPECT_TRUE(c->rect().contains(part->geometry())) << part->objectName().toStdString();
      EXPECT_EQ(c->findChild<QWidget*>(QStringLiteral("ai-diamond")) != nullptr,
                MediaFilters::aiMark(filter));
    }
    auto* strip = page->findChild<QAbstractScrollArea*>(QStringLiteral("filter-strip"));
    ASSERT_NE(strip, nullptr);
    // A maximum above 0 means that the chips need more room than the strip's viewport has:
    // expected at 900 pixels, not at 1280.
    EXPECT_EQ(strip->horizontalScrollBar()->maximum() > 0, row.scrolls);
    // Scrolled to its end, the last chip shows whole with its mark.
    strip->horizontalScrollBar()->setValue(strip->horizontalScrollBar()->maximum());
    QWidget* last = chip(MediaFilter::notesAi);
    // Mapping to the viewport takes the scroll position into account, so the rectangle is where
    // the chip now appears and not its place in the full strip.
    const QRect shown(last->mapTo(strip->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(strip->viewport()->rect().contains(shown));
    EXPECT_TRUE(last->findChild<QWidget*>(QStringLiteral("ai-diamond"))->isVisibleTo(page.get()));
  }
}

TEST_F(TopicBrowser, LongListsMakeRowsAndCardsOnlyNearTheView) {
  nlohmann::json topics = nlohmann::json::array(), lessons = nlohmann::json::array();
  for (int i = 0; i < 10000; ++i) {
    topics.push_back({{"id", "x" + std::to_string(i)}, {"name", "Topic " + std::to_string(i)}});
    // The braces matter: the innermost pair is a key with its value, the next makes an object of
    // it, and the outer one an array with that single object. With one level fewer, media would be
    // read as an object.
    lessons.push_back({{"id", "y" + std::to_string(i)},
                       {"name", "Lesson " + std::to_string(i)},
                       {"media", {{{"media_type", "VIDEO"}}}}});
  }
  // Both replies are scripted before open, which sends the requests. x0 is the first topic, so its
  // lessons are the ones asked for when no topic is named.
  server.script("GET", "/api/curriculum/units/1/topics",
                dev::Reply::json(200, nlohmann::json{{"topics", topics}}.dump()));
  server.script("GET", "/api/curriculum/topics/x0/lessons",
                dev::Reply::json(200, nlohmann::json{{"lessons", lessons}}.dump()));
  open();
  // Counts hidden widgets too, so the limits below also cover rows and cards that have left the
  // view but are not deleted yet.
  const auto made = [&](const char* name) {
    return page->findChildren<QWidget*>(QString::fromLatin1(name)).size();
  };
  ASSERT_TRUE(test::spinUntil([&] { return card("y0") != nullptr; }));
  EXPECT_LE(made("lesson-card"), 60);
  // Without this, a list that made no rows at all would pass the upper limit.
  EXPECT_GT(made("topic-row"), 0);
  EXPECT_LE(made("topic-row"), 60);

  // The last lesson, scrolled to, opens the player with the whole list.
  const auto toEnd = [&](const char* list, const std::function<bool()>& there) {
    // The bar is pushed to its end on every pass, because its maximum can change as rows are made
    // and laid out. The wait ends only when the wanted item exists and the bar is still at its
    // maximum after the posted work has run.
    return test::spinUntil([&] {
      QScrollBar* bar = page->findChild<QAbstractScrollArea*>(QString::fromLatin1(list))->verticalScrollBar();
      bar->setValue(bar->maximum());
      test::settlePosted();
      return there() && bar->value() == bar->maximum();
    });
  };
  // A card can exist without being visible, and a click needs one that is shown.
  const auto lastCard = [&]() -> QWidget* {
    QWidget* found = card("y9999");
    return found && found->isVisible() ? found : nullptr;
  };
  ASSERT_TRUE(toEnd("lessons-grid", [&] { return lastCard() != nullptr; }));
  EXPECT_LE(made("lesson-card"), 60);
  click(lastCard());
  ASSERT_TRUE(test::spinUntil([&] { return topName() == QStringLiteral("lesson-player"); }));
  const auto* args = topArgs<LessonPlayerArgs>();
  ASSERT_NE(args, nullptr);
  EXPECT_EQ(args->lesson.id, QStringLiteral("y9999"));
  EXPECT_EQ(args->lessons.size(), 10000u);
  EXPECT_EQ(args->unitTopics.size(), 10000u);
  // Leaves the player, so that the rest of the test works on the browser again.
  app->router().pop();

  // The last topic, scrolled to, is selected and its row stays in view.
  // Rows that went stay hidden until deleted on a later turn: only a visible one counts.
  const auto lastTopic = [&]() -> TopicRow* {
    for (auto* row : page->findChildren<TopicRow*>(QStringLiteral("topic-row")))
      if (row->topic().id == QStringLiteral("x9999") && row->isVisible()) return row;
    return nullptr;
  };
  ASSERT_TRUE(toEnd("topics-list", [&] { return lastTopic() != nullptr; }));
  EXPECT_LE(made("topic-row"), 60);
  click(lastTopic());
  EXPECT_EQ(selected(), QStringLiteral("x9999"));
  // The row is looked up again on each pass instead of keeping a pointer, since selecting a topic
  // may replace its widget.
  ASSERT_TRUE(test::spinUntil([&] { return lastTopic() && lastTopic()->isActive(); }));
}

TEST_F(TopicBrowser, ASlowAnswerForAnEarlierUnitIsDropped) {
  // The answer is held back until releaseStalls, so the first unit is still loading when the
  // second one is chosen.
  server.script("GET", "/api/curriculum/units/1/topics",
                test::heldAnswer(R"({"topics":[{"id":77,"name":"Stale topic"}]})"));
  const test::AnswersTakenIn answers(server);
  open();
  browser().selectUnit(unit("21", "English"));
  ASSERT_TRUE(test::spinUntil([&] { return selected() == QStringLiteral("214"); }));
  server.releaseStalls();  // the earlier unit's answer comes last
  // The late answer must have been taken in before the checks; otherwise they would pass merely
  // because it had not arrived yet.
  ASSERT_TRUE(answers.waitForAll());
  test::settlePosted();
  EXPECT_EQ(selected(), QStringLiteral("214"));
  EXPECT_EQ(browser().topics().size(), 3u);
  // Dropping the answer also means not acting on it: no lessons are requested for topic 77.
  EXPECT_EQ(lessonRequests("77"), 0u);
}

TEST_F(TopicBrowser, AReloadKeepsAnOpenMediumOnlyUnderItsOwnTopic) {
  open(QStringLiteral("211"));
  ASSERT_TRUE(waitLessons("2110,2111,2112"));

  browser().openTopicMedia(*browser().selectedTopic()->notesMedia());
  ASSERT_EQ(cards(), QStringLiteral("topic-media-pane"));
  auto* pane = page->findChild<TopicMediaPane*>();
  // The medium is fully loaded before the reload, so what follows tests an open medium and not one
  // still on its way.
  ASSERT_TRUE(test::spinUntil([&] { return pane->loadedMediaId().has_value(); }));
  ASSERT_TRUE(test::waitForPdfPage(*pane->findChild<WebView*>()));
  shoot(page.get(), QStringLiteral("topic-browser-notes"));
  // A held answer keeps the topics loading while the test looks.
  server.script("GET", "/api/curriculum/units/1/topics",
                test::heldAnswer(R"({"topics":[{"id":211,"name":"Decimals"},{"id":212,"name":"Length"}]})"),
                1);
  // With no topic selected the pane falls back to "pick-topic", but the medium is remembered. The
  // held answer still contains 211, so once it is selected again the medium returns.
  browser().reloadPage();
  EXPECT_TRUE(test::spinUntil([&] { return cards() == QStringLiteral("pick-topic"); }))
      << "no topic while the topics load: " << cards().toStdString();
  // Released on every pass: the request may reach the server after a release.
  ASSERT_TRUE(test::spinUntil([&] {
    server.releaseStalls();
    return cards() == QStringLiteral("topic-media-pane");
  }));
  EXPECT_TRUE(browser().topicMedia().has_value());

  // The medium of another topic than the one a reload selects closes.
  browser().selectTopic(browser().topics()[1]);
  // Built by hand for topic 212. The reload below selects 211, which is not the topic this medium
  // was opened under.
  LessonMedia syllabus;
  syllabus.id = QStringLiteral("t-212-2");
  syllabus.mediaType = QStringLiteral("SYLLABUS");
  syllabus.signedUrl = QString::fromStdString(server.baseUrl() + "/media/syllabus-1.pdf");
  browser().openTopicMedia(syllabus);
  ASSERT_EQ(cards(), QStringLiteral("topic-media-pane"));
  browser().reloadPage();
  ASSERT_TRUE(test::spinUntil([&] { return selected() == QStringLiteral("211"); }));
  EXPECT_FALSE(browser().topicMedia().has_value());
  ASSERT_TRUE(waitLessons("2110,2111,2112"));
}

TEST_F(TopicBrowser, ALevelChangeReplacesThePageWithTheLevelsFirstUnit) {
  open();
  ASSERT_TRUE(test::spinUntil([&] { return browser().siblingLevels().size() == 2; }));
  const std::size_t before = depth();
  // The final argument limits this reply to one use: the first level change finds no units, while
  // the second gets the server's ordinary answer.
  server.script("GET", "/api/lookups/units", dev::Reply::json(200, R"({"units":[]})"), 1);
  browser().onLevelChanged(level("2", "Grade 5"));
  ASSERT_TRUE(test::waitUntilQuiet());  // the empty units answered
  // The browser is shown while the router's top is still home, so an unchanged top means that no
  // navigation took place.
  EXPECT_EQ(topName(), QStringLiteral("home")) << "a level without units changes nothing";
  browser().onLevelChanged(level("2", "Grade 5"));
  ASSERT_TRUE(test::spinUntil([&] { return topName() == QStringLiteral("topic-lessons"); }));
  // The same depth with a new top shows that the page was replaced; a push would have added one.
  EXPECT_EQ(depth(), before);
  const auto* args = topArgs<TopicLessonsArgs>();
  ASSERT_NE(args, nullptr);
  EXPECT_EQ(args->level.id, QStringLiteral("2"));
  EXPECT_EQ(args->unit.id, QStringLiteral("22"));
}

// The navy share of the bar, from the painted pixels of its middle row.
double paintedShare(TopicProgressBar& bar) {
  // grab paints the bar into an image without it being on screen. Both the count and the width are
  // in image pixels, so the share does not depend on the display's scale.
  const QImage image = bar.grab().toImage();
  int navy = 0;
  for (int x = 0; x < image.width(); ++x)
    if (image.pixelColor(x, image.height() / 2) == theme::color(theme::kNavy)) ++navy;
  return double(navy) / image.width();
}

TEST_F(TopicBrowser, ProgressBarClampsTheShareAndRaisesASmallOneToItsMinimum) {
  struct Row {
    const char* name;
    std::optional<TopicProgress> progress;
    // A given share is used as it is and limited to 1, so 1.4 shows 1; without one it comes from
    // the counts, 2 of 4 giving 0.5. A small share such as 0.03 is raised to 0.08, but exactly 0
    // stays 0. A total of 0 lessons shows 0 even when a share of 3.0 is given.
    double shown;
  };
  const Row rows[] = {
      {"none", std::nullopt, 0},
      {"zero", TopicProgress{0, 4, 0.0}, 0},
      {"3 %", TopicProgress{0, 1, 0.03}, 0.08},
      {"half", TopicProgress{2, 4, std::nullopt}, 0.5},
      {"1.4", TopicProgress{0, 1, 1.4}, 1},
      {"no lessons", TopicProgress{3, 0, 3.0}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TopicProgressBar bar(row.progress);
    // At 200 pixels wide the tolerance of 0.02 is four pixels, while the smallest non-zero share,
    // 0.08, is sixteen, so the check can still tell it from an empty bar.
    bar.resize(200, TopicProgressBar::kHeight);
    EXPECT_DOUBLE_EQ(bar.shown(), row.shown);
    EXPECT_NEAR(paintedShare(bar), row.shown, 0.02);
  }
}

TEST_F(TopicBrowser, UnitDropdownPutsAMissingActiveUnitFirstAndReportsOnlyChoices) {
  std::vector<Unit> chosen;
  UnitDropdown box([&](const Unit& u) { chosen.push_back(u); });
  const Unit maths = unit("1", "Mathematics"), science = unit("2", "Science");

  // With no units known yet, the active one alone fills the box, so it is not blank while loading.
  box.setUnits({}, science);  // still loading
  ASSERT_EQ(box.count(), 1);
  EXPECT_EQ(box.currentText(), QStringLiteral("Science"));

  // The active unit is in the list now, so it keeps its own place and must not be added a second
  // time.
  box.setUnits({maths, science}, science);
  ASSERT_EQ(box.count(), 2);
  EXPECT_EQ(box.currentIndex(), 1);

  box.setUnits({maths}, science);  // a list without it
  EXPECT_EQ(box.itemText(0), QStringLiteral("Science"));
  EXPECT_EQ(box.itemText(1), QStringLiteral("Mathematics"));
  EXPECT_EQ(box.currentIndex(), 0);
  EXPECT_TRUE(chosen.empty()) << "re-syncing is no choice";

  // After three setUnits calls without a callback, activated is what reports a unit. Index 1 is
  // Mathematics, because the missing Science was put in front.
  Q_EMIT box.activated(1);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].id, QStringLiteral("1"));
}

// The box is white up to its light frame; only the navy arrow is drawn in
// its arrow area, no sunken button of the style's.
TEST_F(TopicBrowser, UnitDropdownDrawsOnlyItsArrowInTheArrowArea) {
  UnitDropdown box([](const Unit&) {});
  box.setUnits({unit("1", "Mathematics")}, unit("1", "Mathematics"));
  box.resize(260, 40);
  box.show();
  ASSERT_TRUE(test::waitExposed(&box));
  const QImage picture = box.grab().toImage();
  // The loops count in widget coordinates, while the picture may have more pixels on a scaled
  // display; this factor converts between them.
  const qreal scale = picture.width() / qreal(box.width());
  QLabel* arrow = nullptr;
  // The arrow is found as the visible label inside the box; hidden labels are passed over.
  for (QLabel* l : box.findChildren<QLabel*>())
    if (l->isVisibleTo(&box)) arrow = l;
  ASSERT_TRUE(arrow);
  const QRect arrowArea = arrow->geometry();
  int darkInArrow = 0;
  int darkElsewhere = 0;
  // Three pixels are left out at the top, bottom and right, so the frame is not counted. With a
  // width of 260 the columns run from 216 to 256.
  for (int y = 3; y < box.height() - 3; ++y) {
    for (int x = box.width() - 44; x < box.width() - 3; ++x) {
      const bool dark = qGray(picture.pixel(int(x * scale), int(y * scale))) < 200;
      (arrowArea.contains(x, y) ? darkInArrow : darkElsewhere) += dark;
    }
  }
  // Shows that something was drawn at all; a blank picture would pass the check for dark pixels
  // elsewhere.
  EXPECT_GT(darkInArrow, 0) << "the arrow shows";
  EXPECT_EQ(darkElsewhere, 0);
}

// The entries of an open level menu, in order.
std::vector<QWidget*> levelEntries(QMenu& menu) {
  // Holds only the entries the list has made so far: none if the menu has no list, and just a part
  // of a long one. Callers therefore poll until the number fits.
  std::vector<QWidget*> entries;
  if (auto* list = menu.findChild<LazyGrid*>(QStringLiteral("level-list")))
    for (const auto& [index, entry] : list->madeItems()) entries.push_back(entry);
  return entries;
}

TEST_F(TopicBrowser, LevelMenuChecksTheCurrentLevelAndChoosesOnlyAnother) {
  std::vector<QString> chosen;
  LevelMenuButton button([&](const ProgramLevel& l) { chosen.push_back(l.id); });
  EXPECT_EQ(button.toolTip(), QStringLiteral("Change level"));
  button.setLevels({level("1", "Grade 4"), level("2", "Grade 5")}, QStringLiteral("1"));
  // A guarded pointer, because the menu may be deleted when it closes; it then turns null and the
  // last check can still read it.
  QPointer<QMenu> menu(button.makeMenu());
  menu->popup(QPoint(0, 0));
  ASSERT_TRUE(test::waitExposed(menu.data()));
  std::vector<QWidget*> entries;
  // The assignment inside the condition keeps the entries of the last poll for the checks that
  // follow.
  ASSERT_TRUE(test::spinUntil([&] { return (entries = levelEntries(*menu)).size() == 2; }));
  QStringList names;
  for (QWidget* entry : entries) names << texts(entry).join(u' ');
  EXPECT_EQ(names, (QStringList{QStringLiteral("Grade 4"), QStringLiteral("Grade 5")}));
  // Drawn as shown: the current entry's check mark is navy; the other's place is empty.
  const QImage shot = menu->grab().toImage();
  // Navy's blue stands well above its red, also where the mark's edges are
  // smoothed; a greyed mark has none.
  const auto navyPixels = [&](QWidget* entry) {
    // Only the first 30 pixels of the entry are looked at, where the mark has its place, so the
    // colours of the name do not count.
    const QRect area(entry->mapTo(menu.data(), QPoint(0, 0)), QSize(30, entry->height()));
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) {
        // Points are in widget coordinates and have to be scaled to the image's pixels on displays
        // with a higher ratio.
        const QColor c = shot.pixelColor(QPoint(x, y) * shot.devicePixelRatio());
        // In a grey pixel red and blue are equal, so the difference is 0 and it is not counted;
        // the limit on lightness leaves out pale bluish ones.
        n += c.blue() - c.red() > 30 && c.lightness() < 170;
      }
    return n;
  };
  EXPECT_GT(navyPixels(entries[0]), 10);
  EXPECT_EQ(navyPixels(entries[1]), 0);
  // The entries' names line up whether a mark is before them or not.
  const auto nameLeft = [&](QWidget* entry) {
    return entry->findChild<QWidget*>(QStringLiteral("level-name"))->mapTo(menu.data(), QPoint(0, 0)).x();
  };
  EXPECT_EQ(nameLeft(entries[0]), nameLeft(entries[1]));

  QTest::mouseClick(entries[0], Qt::LeftButton);  // the current level: nothing
  EXPECT_TRUE(chosen.empty());
  // Choosing the current level must also leave the menu open, so the next click can still reach
  // the other entry.
  EXPECT_TRUE(menu && menu->isVisible());
  QTest::mouseClick(entries[1], Qt::LeftButton);
  EXPECT_EQ(chosen, std::vector<QString>{QStringLiteral("2")});
  // Either end is accepted: the menu has been deleted, or it still exists but is hidden.
  EXPECT_TRUE(!menu || !menu->isVisible());
}

// A programme of 100,000 levels and a level of 100,000 units: the open list
// makes only what it shows, reaches the last entry and chooses it.
TEST_F(TopicBrowser, LongLevelAndUnitListsShowOnlyTheRowsInView) {
  constexpr int kCount = 100000;
  std::vector<ProgramLevel> levels;
  std::vector<Unit> units;
  for (int i = 0; i < kCount; ++i) {
    // The temporary byte array lives until the end of the full expression, so the pointer from
    // constData stays valid for the whole call to level.
    levels.push_back(level(QString::number(i).toLatin1().constData(), "Level"));
    units.push_back(unit(QString::number(i).toLatin1().constData(), "Unit"));
  }
  const QString last = QString::number(kCount - 1);
  {
    SCOPED_TRACE("the level menu");
    QString chosen;
    LevelMenuButton button([&](const ProgramLevel& l) { chosen = l.id; });
    // The first level is the current one, so the last entry is a different level and clicking it
    // counts as a choice.
    button.setLevels(levels, QStringLiteral("0"));
    QPointer<QMenu> menu(button.makeMenu());
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(test::waitExposed(menu.data()));
    auto* list = menu->findChild<LazyGrid*>(QStringLiteral("level-list"));
    ASSERT_TRUE(list);
    // Besides checking the rows made, this has to leave the list at its end: the next line takes
    // the last entry from madeItems, where at() requires it to be present.
    ASSERT_TRUE(test::showsOnlyRowsNearTheView(*list, kCount));
    QTest::mouseClick(list->madeItems().at(kCount - 1), Qt::LeftButton);
    EXPECT_EQ(chosen, last);
  }
  {
    SCOPED_TRACE("the unit list");
    QString chosen;
    UnitDropdown box([&](const Unit& u) { chosen = u.id; });
    box.setUnits(units, units[0]);
    box.resize(260, 40);
    box.show();
    ASSERT_TRUE(test::waitExposed(&box));
    EXPECT_EQ(box.count(), kCount);
    box.showPopup();
    QAbstractItemView* view = box.view();
    ASSERT_TRUE(test::spinUntil([&] { return view->isVisible(); }));
    // A model read as the rows show: no widget for an entry.
    EXPECT_LE(view->window()->findChildren<QWidget*>().size(), 20);
    view->scrollToBottom();
    const QModelIndex end = box.model()->index(kCount - 1, 0);
    // visualRect is in viewport coordinates, so an overlap with the viewport means that the last
    // entry is at least partly in view.
    EXPECT_TRUE(view->viewport()->rect().intersects(view->visualRect(end)));
    // The choice is signalled directly; the popup itself is only checked for reaching the last
    // entry.
    Q_EMIT box.activated(kCount - 1);
    EXPECT_EQ(chosen, last);
    // Closes the popup before the box goes out of scope.
    box.hidePopup();
  }
}

}  // namespace
}  // namespace ovk::student::curriculum
