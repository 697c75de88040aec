/*
 * Checks a scrolling grid that makes widgets only for the rows near its view, with labels whose
 * height follows from their index. One test scrolls 100000 items to their end in three shapes and
 * checks which items exist and where they lie. The other compares the height the grid reports with
 * a sum worked out by hand. Both pass item() to reset() as the function that makes an item.
 */
#include "ui/shared/components/lazy_grid.h"

#include "support/answers.h"
#include "support/test_env.h"

#include <QLabel>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace ovk {
namespace {

// An item of a known height for its index.
QWidget* item(std::size_t index, QWidget* parent) {
  auto* w = new QLabel(QString::number(index), parent);
  // Heights cycle through 40, 50 and 60; item 5 gives 40 + 2 * 10 = 60.
  w->setFixedHeight(static_cast<int>(40 + index % 3 * 10));
  w->setProperty("index", static_cast<qulonglong>(index));
  return w;
}

// The made items lie in index order, row by row, without overlapping.
void expectOrdered(const LazyGrid& grid) {
  const QWidget* before = nullptr;
  for (const auto& [index, w] : grid.madeItems()) {
    if (before) {
      const bool sameRow = before->y() == w->y();
      // right() and bottom() are the last pixel inside the rectangle, so the strict comparison
      // lets neighbours touch but not share a pixel.
      EXPECT_TRUE(sameRow ? before->geometry().right() < w->x() : before->geometry().bottom() < w->y())
          << "item " << index;
    }
    before = w;
  }
}

TEST(LazyGrid, LongListsMakeOnlyTheRowsNearTheViewAndReachTheirEnd) {
  struct Row {
    const char* name;
    LazyGrid::Shape shape;
  } rows[] = {
      {"measured rows, three columns",
       {QMargins(40, 32, 40, 32), 0, 18, 18, 18, 0, [](int) { return 3; }, 0, 0}},
      {"fixed rows, one column, centred at most 300 wide",
       {QMargins(0, 24, 0, 24), 300, 0, 12, 12, 0, {}, 0, 60}},
      {"fixed-width items, rows centred", {QMargins(24, 32, 24, 32), 0, 24, 24, 0, 38, {}, 230, 0}},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.name);
    LazyGrid grid(row.shape);
    auto* header = new QLabel(QStringLiteral("Heading"));
    header->setFixedHeight(30);
    grid.setHeader(header);
    auto* footer = new QLabel(QStringLiteral("Footer"));
    footer->setFixedHeight(20);
    grid.setFooter(footer);
    grid.reset(100000, item);
    grid.resize(900, 700);
    grid.show();
    test::settlePosted();
    EXPECT_EQ(header->y(), row.shape.margins.top());
    EXPECT_GT(grid.madeItems().size(), 0u);
    EXPECT_LE(grid.madeItems().size(), 60u);
    EXPECT_EQ(grid.madeItems().begin()->first, 0u);
    expectOrdered(grid);

    QScrollBar* bar = grid.verticalScrollBar();
    // The maximum can change as rows near the end are made and measured, so one jump may fall
    // short. The jump is repeated until the last item exists and the bar rests at its end.
    ASSERT_TRUE(test::spinUntil([&] {
      bar->setValue(bar->maximum());
      test::settlePosted();
      return grid.madeItems().count(99999) > 0 && bar->value() == bar->maximum();
    }));
    EXPECT_LE(grid.madeItems().size(), 60u);
    expectOrdered(grid);
    const QWidget* last = grid.madeItems().rbegin()->second;
    EXPECT_TRUE(grid.viewport()->rect().contains(last->geometry()));
    // bottom() is y + height - 1, hence the + 1 to get the footer's edge.
    EXPECT_EQ(footer->geometry().bottom() + 1 + row.shape.margins.bottom(), grid.viewport()->height());
    EXPECT_GT(footer->y(), last->geometry().bottom());

    // A new list of the same items keeps the place; a short one fits from the top.
    const std::size_t first = grid.madeItems().begin()->first;
    grid.reset(100000, item);
    test::settlePosted();
    EXPECT_EQ(grid.madeItems().begin()->first, first);
    grid.reset(3, item);
    test::settlePosted();
    EXPECT_EQ(grid.madeItems().size(), 3u);
    EXPECT_EQ(bar->value(), 0);
  }
}

// Rows made and rows not made yet count alike, up to the limit.
TEST(LazyGrid, HeightForCountsEveryRowUpToTheLimit) {
  LazyGrid grid(LazyGrid::Shape{QMargins(0, 4, 0, 4), 0, 0, 2, 0, 0, {}, 0, 0});
  grid.reset(60, item);  // 40, 50, 60, 40, ... high
  // With all 60 items made, the sum below would say nothing about rows not made yet.
  ASSERT_LT(grid.madeItems().size(), 60u);
  // The margins give 4 + 4 = 8, the items 20 rounds of 40 + 50 + 60 = 150, and the 59 gaps 2 each,
  // 3126 in all.
  EXPECT_EQ(grid.heightFor(300, 100000), 8 + 20 * 150 + 59 * 2);
  EXPECT_GT(grid.heightFor(300, 100), 100);
}

}  // namespace
}  // namespace ovk
