// The layout check itself, on small windows that show one fault each: what it
// reads from item views, fields, combo boxes and elided labels, so that a
// change of how Qt paints cannot make it pass everything unseen.

#include "support/layout_check.h"

#include "support/answers.h"
#include "support/test_env.h"
#include "ui/shared/components/style/elided_label.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ovk {
namespace {

// A window `width` wide holding `content` alone.
std::unique_ptr<QWidget> windowWith(QWidget* content, int width) {
  // The layout reparents `content` to the window, so the caller's unique_ptr frees both. Without
  // margins the content gets the full `width`.
  auto window = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
  window->resize(width, 200);
  return window;
}

// A table of one row under `headers`, its columns sharing its width, its
// texts on one line.
QTableView* table(const QStringList& headers, const QStringList& cells) {
  auto* view = new QTableView;
  view->setWordWrap(false);
  auto* model = new QStandardItemModel(1, static_cast<int>(headers.size()), view);
  model->setHorizontalHeaderLabels(headers);
  // `cells` may be shorter than `headers` or empty; the row then stays without items there.
  for (int c = 0; c < cells.size(); ++c) model->setItem(0, c, new QStandardItem(cells[c]));
  view->setModel(model);
  // Stretch divides the width evenly: two columns in a window of 300 get a little under 150 each.
  view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  view->verticalHeader()->hide();
  return view;
}

// Paints its text from the cell's left edge on, past the cell where it is longer.
class OverrunDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Skips the base class's painting, which would elide the text, and TextDontClip lets it run on
  // past the rectangle.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                      index.data().toString());
  }
};

QLineEdit* field(const QString& text, int width, int cursor) {
  auto* edit = new QLineEdit(text);
  edit->setFixedWidth(width);
  // A QLineEdit scrolls to keep its cursor in view. A negative `cursor` puts it at the end, which
  // hides the start of a text wider than the field; 0 shows the start and cuts the end.
  edit->setCursorPosition(cursor < 0 ? static_cast<int>(text.size()) : cursor);
  return edit;
}

QComboBox* hinted(int hintLines) {
  auto* combo = new QComboBox;
  combo->setPlaceholderText(QStringLiteral("Choose Course e.g Bsc in Computer Science"));
  combo->setFixedSize(200, 46);
  // With 0 the property stays unset, so the combo has its default handling of the hint.
  if (hintLines > 0) combo->setProperty("hintLines", hintLines);
  return combo;
}

// One window and the verdict expected on it. `make` runs only when the loop reaches the case, and
// `room` goes to checkLayout as the width the window could still grow by.
struct Case {
  const char* name;
  std::function<std::unique_ptr<QWidget>()> make;
  int room;
  const char* found;  // a part of the one problem expected, nullptr for none
};

// 36 characters, against 16 in "Josephine Wambui": in the field cases below the long text may be
// cut at its end, the short one may not.
const QString kLong = QStringLiteral("Wanjiku Kilimanjaro Nyambura Mombasa");

TEST(LayoutCheck, ReportsTheTextAWindowCutsAndOnlyThat) {
  const Case cases[] = {
      {"a header running past its section",
       [] {
         QTableView* view = table({QStringLiteral("Phone Number"), QStringLiteral("x")}, {});
         // Replaces the Stretch mode set by table(), under which the width of 50 set next would
         // not hold.
         view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
         view->setColumnWidth(0, 50);
         return windowWith(view, 400);
       },
       0, "header \"Phone Number\" cut"},
      {"a cell cut with an ellipsis while the table has room",
       [] {
         // Three equal columns of about 140: the name does not fit its own, while "1" and "2"
         // leave most of theirs empty, so other widths would show more of it.
         return windowWith(table({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                                 {kLong, QStringLiteral("1"), QStringLiteral("2")}),
                           420);
       },
       0, "while the table has room"},
      {"cells cut with an ellipsis where the columns cannot all show",
       [] {
         // Both columns hold the same long text, so neither has width to give the other and the
         // ellipsis is accepted.
         return windowWith(table({QStringLiteral("a"), QStringLiteral("b")}, {kLong, kLong}), 300);
       },
       0, nullptr},
      {"a delegate painting past its cell",
       [] {
         // The second cell is empty, so the overrun from column "a" is the only problem to find.
         QTableView* view = table({QStringLiteral("a"), QStringLiteral("b")}, {kLong, QString()});
         // The view does not take ownership of a delegate it is given; being its parent is what
         // frees it.
         view->setItemDelegate(new OverrunDelegate(view));
         return windowWith(view, 300);
       },
       0, "under \"a\" cut"},
      {"a name scrolled so its start is hidden",
       [] { return windowWith(field(QStringLiteral("Josephine Wambui"), 80, -1), 300); }, 0,
       "its start hidden"},
      {"a long text cut at its end", [] { return windowWith(field(kLong, 120, 0), 300); }, 0, nullptr},
      {"a short text cut at its end",
       [] { return windowWith(field(QStringLiteral("Josephine Wambui"), 80, 0), 300); }, 0, "text cut"},
      {"a hint on the two lines its combo gives it", [] { return windowWith(hinted(2), 300); }, 0, nullptr},
      {"a hint cut on one line", [] { return windowWith(hinted(0), 300); }, 0, "text cut"},
      {"an elided label where the window could grow",
       [] { return windowWith(new ElidedLabel(kLong, 1), 120); }, 400, "while the window has room"},
      {"an elided label in a window that cannot grow",
       [] { return windowWith(new ElidedLabel(kLong, 1), 120); }, 0, nullptr},
      {"a button past a scroll area that does not scroll across",
       [] {
         auto* scroll = new QScrollArea;
         scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
         scroll->setWidgetResizable(true);
         auto* wide = new QWidget;
         // The resizable scroll area cannot shrink its widget below this minimum, so the widget
         // stays 700 wide in a viewport of about 300. The button at x = 600 is then wholly
         // outside, with no scroll bar to reach it.
         wide->setMinimumWidth(700);
         (new QPushButton(QStringLiteral("Add"), wide))->move(600, 10);
         scroll->setWidget(wide);
         return windowWith(scroll, 300);
       },
       0, "outside QWidget#qt_scrollarea_viewport"},
  };
  for (const Case& c : cases) {
    // Names the case in each failure, as all of them share the assertions below.
    SCOPED_TRACE(c.name);
    const std::unique_ptr<QWidget> window = c.make();
    window->show();
    // The check needs a window that is really shown and has handled its posted layout events;
    // measured earlier, the geometry could be out of date.
    ASSERT_TRUE(test::waitExposed(window.get()));
    test::settlePosted();
    const QString problems = test::describe(test::checkLayout(window.get(), c.room));

    if (c.found) {
      EXPECT_TRUE(problems.contains(QString::fromLatin1(c.found))) << problems.toStdString();
      // Problems are described one to a line, so text without a newline is a single problem. This
      // fails a case that reports the expected fault along with another.
      EXPECT_EQ(problems.count(QLatin1Char('\n')), 0) << problems.toStdString();
    } else {
      EXPECT_TRUE(problems.isEmpty()) << problems.toStdString();
    }
  }
}

}  // namespace
}  // namespace ovk
