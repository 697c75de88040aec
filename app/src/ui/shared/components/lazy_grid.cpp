#include "ui/shared/components/lazy_grid.h"

#include "ui/shared/components/style/theme.h"

#include <QEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QWidgetItem>

#include <algorithm>
#include <climits>
#include <memory>

namespace ovk {

namespace {

// Rows counted as this high before any was measured.
constexpr int kFirstGuess = 100;
// Rows made beyond the view on either side, at least.
constexpr int kLeastReach = 100;

}  // namespace

LazyGrid::LazyGrid(Shape shape, QWidget* parent) : QAbstractScrollArea(parent), _shape(std::move(shape)) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The page's ground shows through, as through the pages' other scroll areas.
  setStyleSheet(theme::fillSheet(theme::kTransparent));
  viewport()->setAutoFillBackground(false);
  verticalScrollBar()->setSingleStep(20);
  // A timer, not a queued call: the events already due (input, a paint, timers) come first.
  _beside.setSingleShot(true);
  _beside.setInterval(0);
  connect(&_beside, &QTimer::timeout, this, [this] {
    const QScopedValueRollback all(_all, true);
    relayout();
  });
}

LazyGrid::~LazyGrid() = default;

void LazyGrid::setHeader(QWidget* header) { adopt(_header, header); }

void LazyGrid::setFooter(QWidget* footer) { adopt(_footer, footer); }

void LazyGrid::adopt(QPointer<QWidget>& slot, QWidget* widget) {
  if (slot) drop(slot);
  slot = widget;
  if (widget) {
    widget->setParent(viewport());
    widget->show();
  }
  relayout();
}

void LazyGrid::reset(std::size_t count, Maker make) {
  if (!_pending && _count > 0) _pending = position();
  for (auto& [index, widget] : _made) drop(widget);
  _made.clear();
  _count = count;
  _make = std::move(make);
  _heights.clear();
  _measuredWidth = -1;
  relayout();
}

LazyGrid::Position LazyGrid::position() const {
  if (_pending) return *_pending;
  const int rows = static_cast<int>(_tops.empty() ? 0 : _tops.size() - 1);
  const qint64 top = rowsTop();
  // Above the first row the offset itself is kept: the header's height may still change.
  if (rows == 0 || _offset < top) return {Position::kAbove, static_cast<int>(_offset)};
  const int row = rowAt(_offset - top, rows);
  return {static_cast<std::size_t>(row) * static_cast<std::size_t>(std::max(1, _measuredColumns)),
          static_cast<int>(_offset - top - _tops[static_cast<std::size_t>(row)])};
}

void LazyGrid::startAt(Position position) {
  _pending = position;
  relayout();
}

int LazyGrid::columns() const { return frame().columns; }

LazyGrid::Frame LazyGrid::frame() const { return frame(viewport()->width()); }

LazyGrid::Frame LazyGrid::frame(int viewWidth) const {
  Frame f;
  f.left = _shape.margins.left();
  f.width = std::max(0, viewWidth - _shape.margins.left() - _shape.margins.right());
  if (_shape.maxWidth > 0 && f.width > _shape.maxWidth) {
    const int side = (f.width - _shape.maxWidth) / 2;
    f.left += side;
    f.width -= 2 * side;
  }
  const int gap = _shape.columnGap;
  if (_shape.itemWidth > 0) {
    f.columns = std::max(1, (f.width + gap) / (_shape.itemWidth + gap));
    f.itemWidth = _shape.itemWidth;
  } else {
    f.columns = std::max(1, _shape.columns ? _shape.columns(f.width) : 1);
    f.itemWidth = std::max(1, (f.width - (f.columns - 1) * gap) / f.columns);
  }
  return f;
}

int LazyGrid::heightFor(int width, int limit) const {
  const Frame f = frame(width);
  qint64 height = _shape.margins.top() + _shape.margins.bottom();
  if (_header) height += measure(_header, f.width) + (_count > 0 ? _shape.headerGap : 0);
  if (_footer) height += measure(_footer, f.width) + (_count > 0 ? _shape.footerGap : 0);
  const int rows = rowCount(f.columns);
  const auto per = static_cast<std::size_t>(f.columns);
  for (int r = 0; r < rows && height <= limit; ++r) {
    if (r > 0) height += _shape.rowGap;
    if (_shape.rowHeight > 0) {
      height += _shape.rowHeight;
      continue;
    }
    int tallest = 0;
    const std::size_t from = static_cast<std::size_t>(r) * per;
    for (std::size_t index = from; index < std::min(_count, from + per); ++index) {
      const auto made = _made.find(index);
      if (made != _made.end()) {
        tallest = std::max(tallest, measure(made->second, f.itemWidth));
      } else if (_make) {
        // Hidden in the view and polished, so it measures with the view's font and style sheet;
        // a layout counts a hidden widget as empty unless it keeps its size.
        const std::unique_ptr<QWidget> widget(_make(index, viewport()));
        if (!widget) continue;
        widget->ensurePolished();
        QSizePolicy policy = widget->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        widget->setSizePolicy(policy);
        tallest = std::max(tallest, measure(widget.get(), f.itemWidth));
      }
    }
    height += tallest;
  }
  return static_cast<int>(std::min<qint64>(height, static_cast<qint64>(limit) + 1));
}

int LazyGrid::rowCount(int columns) const {
  const auto per = static_cast<std::size_t>(columns);
  return static_cast<int>((_count + per - 1) / per);
}

int LazyGrid::rowHeight(int row) const {
  if (_shape.rowHeight > 0) return _shape.rowHeight;
  const int measured = _heights[static_cast<std::size_t>(row)];
  if (measured >= 0) return measured;
  return _measuredRows > 0 ? static_cast<int>(_measuredSum / _measuredRows) : kFirstGuess;
}

int LazyGrid::measure(QWidget* widget, int width) const {
  // As a layout would take it: height for width, bounded by the widget's limits.
  const QWidgetItem item(widget);
  return item.hasHeightForWidth() ? item.heightForWidth(width) : item.sizeHint().height();
}

void LazyGrid::buildTops(int rows) {
  _tops.resize(static_cast<std::size_t>(rows) + 1);
  qint64 y = 0;
  for (int r = 0; r < rows; ++r) {
    _tops[static_cast<std::size_t>(r)] = y;
    y += rowHeight(r) + _shape.rowGap;
  }
  _tops[static_cast<std::size_t>(rows)] = rows > 0 ? y - _shape.rowGap : 0;
}

int LazyGrid::rowAt(qint64 y, int rows) const {
  const auto end = _tops.begin() + rows;
  const auto after = std::upper_bound(_tops.begin(), end, y);
  return std::clamp(static_cast<int>(after - _tops.begin()) - 1, 0, rows - 1);
}

qint64 LazyGrid::rowsTop() const {
  qint64 top = _shape.margins.top();
  if (_header) top += _headerHeight + (_count > 0 ? _shape.headerGap : 0);
  return top;
}

bool LazyGrid::makeRow(int row, const Frame& frame, bool make, bool& missing) {
  const auto per = static_cast<std::size_t>(frame.columns);
  const std::size_t from = static_cast<std::size_t>(row) * per;
  const std::size_t to = std::min(_count, from + per);
  if (!make) {
    for (std::size_t index = from; index < to; ++index) {
      if (!_made.contains(index)) {
        missing = true;
        return false;
      }
    }
  }
  int height = 0;
  for (std::size_t index = from; index < to; ++index) {
    auto made = _made.find(index);
    if (made == _made.end()) {
      QWidget* widget = _make ? _make(index, viewport()) : nullptr;
      if (!widget) continue;
      widget->setParent(viewport());
      widget->show();
      made = _made.emplace(index, widget).first;
    }
    if (_shape.rowHeight <= 0) height = std::max(height, measure(made->second, frame.itemWidth));
  }
  if (_shape.rowHeight > 0) return false;
  // Measured each time: an item's content may have changed since (a text fitted to its width).
  int& known = _heights[static_cast<std::size_t>(row)];
  if (known == height) return false;
  if (known < 0) {
    ++_measuredRows;
    _measuredSum += height;
  } else {
    _measuredSum += height - known;
  }
  known = height;
  return true;
}

void LazyGrid::relayout() {
  if (_laying) return;
  const QScopedValueRollback laying(_laying, true);
  // Where the view stands, taken before another width or list drops the rows' measures.
  const Position anchor = position();
  _pending.reset();
  const Frame f = frame();
  const int rows = rowCount(f.columns);
  if (f.itemWidth != _measuredWidth || f.columns != _measuredColumns ||
      _heights.size() != static_cast<std::size_t>(rows)) {
    // Every row is measured again as it is made.
    _heights.assign(static_cast<std::size_t>(rows), -1);
    _measuredSum = 0;
    _measuredRows = 0;
    _measuredWidth = f.itemWidth;
    _measuredColumns = f.columns;
  }
  _headerHeight = _header ? measure(_header, f.width) : 0;
  const int footerHeight = _footer ? measure(_footer, f.width) : 0;
  const qint64 top = rowsTop();
  const int view = viewport()->height();
  const int reach = std::max(view / 2, kLeastReach);

  // The row at the view's top stays put while rows above it are measured.
  buildTops(rows);
  const bool above = anchor.item == Position::kAbove || rows == 0;
  const int anchorRow =
      above ? 0
            : static_cast<int>(std::min<std::size_t>(anchor.item / static_cast<std::size_t>(f.columns),
                                                     static_cast<std::size_t>(rows - 1)));

  const auto contentHeight = [&] {
    qint64 height = top + _tops[static_cast<std::size_t>(rows)] + _shape.margins.bottom();
    if (_footer) height += (_count > 0 ? _shape.footerGap : 0) + footerHeight;
    return height;
  };
  const auto place = [&] {
    const qint64 end = std::max<qint64>(0, contentHeight() - view);
    const qint64 wanted =
        above ? anchor.shift : top + _tops[static_cast<std::size_t>(anchorRow)] + anchor.shift;
    _offset = std::clamp<qint64>(wanted, 0, end);
  };
  place();
  int first = 0, last = -1;
  bool missing = false;  // rows beside the view wait for a later turn
  // One row beside the view a turn: a screen of rich items costs tens of milliseconds.
  bool besideLeft = _all, madeBeside = false;
  for (int pass = 0; pass < 4 && rows > 0; ++pass) {
    bool changed = false;
    missing = false;
    first = rowAt(_offset - reach - top, rows);
    qint64 y = top + _tops[static_cast<std::size_t>(first)];
    int r = first;
    for (; r < rows && y < _offset + view + reach; ++r) {
      const qint64 bottom = y + rowHeight(r);
      const bool inView = bottom > _offset && y < _offset + view;
      bool lacking = false;
      changed = makeRow(r, f, inView, lacking) || changed;
      if (lacking && besideLeft) {
        lacking = false;
        const std::size_t before = _made.size();
        changed = makeRow(r, f, true, lacking) || changed;
        madeBeside = _made.size() > before;  // a row its maker gives nothing for takes no turn
        besideLeft = !madeBeside;
      }
      missing = missing || lacking;
      y += rowHeight(r) + _shape.rowGap;
    }
    last = r - 1;
    if (!changed) break;
    buildTops(rows);
    place();
  }

  // Rows out of reach let their widgets go.
  const auto per = static_cast<std::size_t>(f.columns);
  for (auto it = _made.begin(); it != _made.end();) {
    const auto row = static_cast<int>(it->first / per);
    if (row < first || row > last) {
      drop(it->second);
      it = _made.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& [index, widget] : _made) {
    const auto row = static_cast<int>(index / per);
    const int column = static_cast<int>(index % per);
    const auto y = static_cast<int>(top + _tops[static_cast<std::size_t>(row)] - _offset);
    int x = f.left + column * (f.itemWidth + _shape.columnGap);
    if (_shape.itemWidth > 0) {
      const auto inRow = static_cast<int>(std::min(per, _count - static_cast<std::size_t>(row) * per));
      const int used = inRow * f.itemWidth + (inRow - 1) * _shape.columnGap;
      x += std::max(0, (f.width - used) / 2);
    }
    widget->setGeometry(x, y, f.itemWidth, rowHeight(row));
  }
  if (_header)
    _header->setGeometry(f.left, static_cast<int>(_shape.margins.top() - _offset), f.width, _headerHeight);
  if (_footer) {
    const qint64 y = top + _tops[static_cast<std::size_t>(rows)] + (_count > 0 ? _shape.footerGap : 0);
    _footer->setGeometry(f.left, static_cast<int>(y - _offset), f.width, footerHeight);
  }

  if (missing && (!_all || madeBeside) && !_beside.isActive()) _beside.start();

  QScrollBar* bar = verticalScrollBar();
  bar->setRange(0, static_cast<int>(std::min<qint64>(INT_MAX, std::max<qint64>(0, contentHeight() - view))));
  bar->setPageStep(view);
  bar->setValue(static_cast<int>(_offset));
}

void LazyGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  relayout();
}

void LazyGrid::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  relayout();
}

bool LazyGrid::viewportEvent(QEvent* event) {
  // An item's size changed (its text, say): measure its row again.
  if (event->type() == QEvent::LayoutRequest) {
    relayout();
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void LazyGrid::scrollContentsBy(int, int) {
  if (_laying) return;
  _offset = verticalScrollBar()->value();
  relayout();
}

void LazyGrid::drop(QWidget* widget) {
  // Out of the view at once; deleted later, as it may be running the click that caused this.
  // Never given another parent meanwhile: that styles its whole tree again, as long as making it.
  widget->hide();
  widget->deleteLater();
}

}  // namespace ovk
