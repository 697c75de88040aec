#pragma once

#include <QAbstractScrollArea>
#include <QMargins>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace ovk {

// A scrolling grid for a list of any length that has widgets only for the
// rows on screen and half a screen either side: `make` builds an item's
// widget when its row comes near the view, and the widget goes when the row
// leaves, so the cost follows the screen, not the list. The rows in view are
// made at once, those beside it one a turn of the event loop after, so a jump
// waits for one screen of rows only. A row is as high as
// its highest item (measured when made) unless the shape fixes the height;
// rows not made yet count as high as the average of those measured. A header
// and a footer scroll with the rows.
class LazyGrid final : public QAbstractScrollArea {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(LazyGrid)

 public:
  using Maker = std::function<QWidget*(std::size_t index, QWidget* parent)>;

  struct Shape {
    QMargins margins;  // around header, rows and footer
    int maxWidth = 0;  // above 0: the content at most this wide, centred
    int columnGap = 0;
    int rowGap = 0;
    int headerGap = 0;  // between the header and the first row
    int footerGap = 0;  // between the last row and the footer
    // Columns for the width inside the margins; one when unset.
    std::function<int(int width)> columns;
    int itemWidth = 0;  // above 0: items this wide, as many to a row as fit, each row centred
    int rowHeight = 0;  // above 0: every row this high, nothing measured
  };

  // Where the view stands: the first item of the row at its top, and how far
  // the view's top lies below that row's top (or, above the rows, its offset).
  struct Position {
    static constexpr std::size_t kAbove = static_cast<std::size_t>(-1);  // `shift` is the offset itself
    std::size_t item = kAbove;
    int shift = 0;
  };

  explicit LazyGrid(Shape shape, QWidget* parent = nullptr);
  ~LazyGrid() override;

  // Both scroll with the rows and belong to the grid; either may be null.
  void setHeader(QWidget* header);
  void setFooter(QWidget* footer);

  // Shows `count` items made by `make` in place of those before, from the
  // same position where it still exists.
  void reset(std::size_t count, Maker make);
  Position position() const;
  // The position the next layout starts from (a page made again keeps its place).
  void startAt(Position position);

  std::size_t count() const { return _count; }
  // How high everything would be in a view `width` wide, rows measured one
  // by one (made for it when not made) only until the height passes `limit`:
  // above `limit` means "more than fits". For a list as high as its rows up
  // to a limit; its cost follows the limit, not the list.
  [[nodiscard]] int heightFor(int width, int limit) const;
  // Columns at the current width.
  int columns() const;
  // The item widgets made now, by index.
  const std::map<std::size_t, QWidget*>& madeItems() const { return _made; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;

 private:
  struct Frame {
    int left = 0;
    int width = 0;
    int columns = 1;
    int itemWidth = 0;
  };
  Frame frame() const;
  Frame frame(int viewWidth) const;
  int rowCount(int columns) const;
  int rowHeight(int row) const;
  int measure(QWidget* widget, int width) const;
  void buildTops(int rows);
  int rowAt(qint64 y, int rows) const;
  qint64 rowsTop() const;
  // Makes the row's missing items (unless `make` is false: then a row that
  // misses any is left as it is and `missing` set) and measures it; true when
  // its height changed.
  bool makeRow(int row, const Frame& frame, bool make, bool& missing);
  void relayout();
  void adopt(QPointer<QWidget>& slot, QWidget* widget);
  static void drop(QWidget* widget);

  Shape _shape;
  std::size_t _count = 0;
  Maker _make;
  QPointer<QWidget> _header;
  QPointer<QWidget> _footer;
  std::map<std::size_t, QWidget*> _made;
  std::vector<int> _heights;  // per row, -1 while not measured
  std::vector<qint64> _tops;  // each row's top below the first row's, then the rows' end
  int _measuredWidth = -1;
  int _measuredColumns = -1;
  qint64 _measuredSum = 0;
  int _measuredRows = 0;
  int _headerHeight = 0;
  qint64 _offset = 0;
  std::optional<Position> _pending;
  bool _laying = false;
  QTimer _beside;     // makes the rows beside the view
  bool _all = false;  // this layout makes one of them too
};

}  // namespace ovk
