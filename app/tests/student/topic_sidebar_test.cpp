/*
 * Tests the topic browser's small widgets directly, without a window or a server. The dropdown and
 * the level menu report through a callback that appends to a local vector, so a test can tell a
 * user's choice from a programmatic update by what the vector holds. The progress bar is checked
 * twice, by the share it reports and by the pixels it paints.
 */
#include "shared/components/style/theme.h"
#include "student/screens/topics/components/level_menu_button.h"
#include "student/screens/topics/components/topic_download_button.h"
#include "student/screens/topics/components/topic_row.h"
#include "student/screens/topics/components/unit_dropdown.h"

#include <QImage>
#include <QMenu>

#include <gtest/gtest.h>

namespace ovk::student {
namespace {

Unit unit(const char* id, const char* name) {
  Unit u;
  u.id = QString::fromUtf8(id);
  u.name = QString::fromUtf8(name);
  return u;
}

ProgramLevel level(const char* id, const char* name) {
  ProgramLevel l;
  l.id = QString::fromUtf8(id);
  l.name = QString::fromUtf8(name);
  return l;
}

// The navy share of the bar, from the painted pixels of its middle row.
double paintedShare(TopicProgressBar& bar) {
  // grab() paints the widget although it was never shown. Dividing by the image's width, not the
  // widget's, keeps the share right when screen scaling makes the image larger.
  const QImage image = bar.grab().toImage();
  int navy = 0;
  for (int x = 0; x < image.width(); ++x)
    if (image.pixelColor(x, image.height() / 2) == theme::color(theme::kNavy)) ++navy;
  return double(navy) / image.width();
}

// A given share wins over the two counts; without one, 2 of 4 gives 0.5. A share of 0.03 is raised
// to 0.08, but 0 stays 0, and a total of 0 shows nothing even with a share of 3.0.
TEST(TopicBrowser, ProgressBarClampsTheShareAndRaisesASmallOneToItsMinimum) {
  struct Row {
    const char* name;
    std::optional<TopicProgress> progress;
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
    bar.resize(200, TopicProgressBar::kHeight);
    EXPECT_DOUBLE_EQ(bar.shown(), row.shown);
    // 0.02 of 200 pixels allows a difference of four, well below the 16 pixels of the 0.08
    // minimum.
    EXPECT_NEAR(paintedShare(bar), row.shown, 0.02);
  }
}

TEST(TopicBrowser, UnitDropdownPutsAMissingActiveUnitFirstAndReportsOnlyChoices) {
  std::vector<Unit> chosen;
  // chosen is declared before the box so that it outlives the callback's reference to it.
  UnitDropdown box([&](const Unit& u) { chosen.push_back(u); });
  const Unit maths = unit("1", "Mathematics"), science = unit("2", "Science");

  box.setUnits({}, science);  // still loading
  ASSERT_EQ(box.count(), 1);
  EXPECT_EQ(box.currentText(), QStringLiteral("Science"));

  box.setUnits({maths, science}, science);
  ASSERT_EQ(box.count(), 2);
  EXPECT_EQ(box.currentIndex(), 1);

  box.setUnits({maths}, science);  // a list without it
  EXPECT_EQ(box.itemText(0), QStringLiteral("Science"));
  EXPECT_EQ(box.itemText(1), QStringLiteral("Mathematics"));
  EXPECT_EQ(box.currentIndex(), 0);
  EXPECT_TRUE(chosen.empty()) << "re-syncing is no choice";

  // activated is the signal Qt sends for a user's pick. Index 1 counts in the displayed list, with
  // Science put in front; in the list passed to setUnits, Mathematics has index 0, so the callback
  // must allow for the added entry.
  Q_EMIT box.activated(1);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].id, QStringLiteral("1"));
}

TEST(TopicBrowser, LevelMenuChecksAndDisablesTheCurrentLevel) {
  std::vector<QString> chosen;
  LevelMenuButton button([&](const ProgramLevel& l) { chosen.push_back(l.id); });
  EXPECT_EQ(button.toolTip(), QStringLiteral("Change level"));
  // The last argument is the current level's id, so "1" makes Grade 4 the disabled entry.
  button.setLevels({level("1", "Grade 4"), level("2", "Grade 5")}, QStringLiteral("1"));
  // The test owns the menu it gets here; the actions taken from it are valid only while it lives.
  std::unique_ptr<QMenu> menu(button.makeMenu());
  const auto actions = menu->actions();
  ASSERT_EQ(actions.size(), 2);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("Grade 4"));
  EXPECT_FALSE(actions[0]->isEnabled());
  EXPECT_TRUE(actions[1]->isEnabled());
  EXPECT_FALSE(actions[0]->icon().isNull());
  EXPECT_FALSE(actions[1]->icon().isNull()) << "an empty space keeps the names in line";
  actions[1]->trigger();
  EXPECT_EQ(chosen, std::vector<QString>{QStringLiteral("2")});
}

// Enabled state and tooltip have to change together when setTopic() supplies a topic.
TEST(TopicBrowser, DownloadButtonNeedsATopic) {
  TopicDownloadButton button(QStringLiteral("p-1"));
  EXPECT_FALSE(button.isEnabled());
  EXPECT_EQ(button.toolTip(), QStringLiteral("Pick a topic to download"));
  catalogue::Topic topic;
  topic.id = QStringLiteral("1");
  button.setTopic(topic);
  EXPECT_TRUE(button.isEnabled());
  EXPECT_EQ(button.toolTip(), QStringLiteral("Download this topic"));
}

}  // namespace
}  // namespace ovk::student
