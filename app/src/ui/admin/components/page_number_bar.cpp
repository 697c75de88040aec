/*
 * Draws a row of page buttons between two arrows and reports the page asked for through a
 * callback; it does not change its own current page on a click. The owner answers with showPaging
 * or setPages, which store the state and call relayout. relayout chooses the pages that fit the
 * width and makes their widgets, and place positions them by hand, as there is no layout. _shown
 * and _slots run in parallel, one widget for each page number or gap, and must change together.
 */
#include "ui/admin/components/page_number_bar.h"

#include "core/shared/helpers/pagination_show_helper.h"
#include "ui/shared/components/page_parts.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/shared/components/style/theme.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <limits>

namespace ovk::admin {

namespace {

constexpr int kButton = 45;
constexpr int kSpacing = 2;
constexpr int kGapWidth = 24;
// The narrowest bar: the arrows, the first, the current and the last page, two gaps.
constexpr int kLeast = 5 * kButton + 2 * kGapWidth + 6 * kSpacing;

// Both arrows, each slot with the spacing before it, and the spacing before the next arrow. For 1,
// gap, 5, gap, 9 that is 90 + 3 * 47 + 2 * 26 + 2 = 285, the same as kLeast.
int widthOf(const std::vector<int>& slots) {
  int w = 2 * kButton;
  for (const int p : slots) w += kSpacing + (p == PaginationShowHelper::kGap ? kGapWidth : kButton);
  return w + kSpacing;
}

}  // namespace

PageNumberBar::PageNumberBar(std::function<void(int)> onPage, QWidget* parent)
    : QWidget(parent), _onPage(std::move(onPage)) {
  setObjectName(QStringLiteral("page-number-bar"));
  // A message leaves the pages to choose in view.
  SnackBar::keepClearOf(this);
  setFixedHeight(kButton);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  _previous = makeButton(QString(), QStringLiteral("chevron_left"), theme::kNavy, true);
  _previous->setObjectName(QStringLiteral("page-previous"));
  connect(_previous, &QPushButton::clicked, this, [this] {
    if (_onPage) _onPage(std::max(1, _current - 1));
  });
  _next = makeButton(QString(), QStringLiteral("chevron_right"), theme::kNavy, true);
  _next->setObjectName(QStringLiteral("page-next"));
  connect(_next, &QPushButton::clicked, this, [this] {
    // std::clamp needs an upper bound no lower than 1, and _lastPage is 0 until setPages is
    // called.
    if (_onPage) _onPage(std::clamp(_current + 1, 1, std::max(1, _lastPage)));
  });
}

// The hint stays at the minimum however many pages there are, so a long list does not widen its
// page.
QSize PageNumberBar::sizeHint() const { return minimumSizeHint(); }

QSize PageNumberBar::minimumSizeHint() const { return {kLeast, kButton}; }

// Finds the button by its position in _shown. Null for a page hidden in a gap, and for kGap
// itself, whose widget is a label.
QPushButton* PageNumberBar::pageButton(int page) const {
  for (std::size_t i = 0; i < _shown.size(); ++i)
    if (_shown[i] == page && page != PaginationShowHelper::kGap)
      return qobject_cast<QPushButton*>(_slots.value(static_cast<qsizetype>(i)));
  return nullptr;
}

QPushButton* PageNumberBar::makeButton(const QString& text, const QString& icon, QRgb fill, bool arrow) {
  auto* b = new QPushButton(text, this);
  if (!icon.isEmpty()) {
    QIcon drawn = theme::icon(icon, theme::color(theme::kWhite), 22);
    // An inert arrow fades as a whole; its chevron stays white rather than the style's grey.
    for (const qreal ratio : {1.0, 2.0})
      drawn.addPixmap(theme::iconPixmap(icon, theme::color(theme::kWhite), 22, ratio), QIcon::Disabled);
    b->setIcon(drawn);
  }
  b->setFixedSize(kButton, kButton);
  b->setFont(theme::font(theme::text::kButton));
  b->setStyleSheet(theme::filledButtonSheet(fill, theme::kWhite, QStringLiteral("0")) +
                   QStringLiteral("QPushButton { border-radius: %1px; }").arg(arrow ? 10 : 0));
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

// When hidden, the bar returns before setPages and so keeps its former pages and current page.
void PageNumberBar::showPaging(const std::optional<Paginated>& paging, int lastPage, int current) {
  setVisible(paging && lastPage > 1);
  if (!paging || lastPage <= 1) return;
  // Clamps instead of cutting off high bits: a total of 5000000000 becomes 2147483647, and a
  // missing value stays missing.
  const auto asInt = [](const std::optional<qint64>& v) {
    return v ? std::optional<int>(static_cast<int>(
                   std::clamp<qint64>(*v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())))
             : std::nullopt;
  };
  setPages(lastPage, current,
           PaginationShowHelper::get(lastPage, asInt(paging->perPage), asInt(paging->total)));
}

void PageNumberBar::setInert(QPushButton* arrow, bool inert) {
  arrow->setEnabled(!inert);
  arrow->setCursor(inert ? Qt::ArrowCursor : Qt::PointingHandCursor);
  if (!inert) {
    // The widget owns its effect, and setting null deletes it. An arrow that is already inert
    // keeps the effect it has.
    arrow->setGraphicsEffect(nullptr);
  } else if (!arrow->graphicsEffect()) {
    auto* faded = new QGraphicsOpacityEffect(arrow);
    faded->setOpacity(theme::kInertOpacity);
    arrow->setGraphicsEffect(faded);
  }
}

void PageNumberBar::setPages(int lastPage, int current, int buttons) {
  _lastPage = lastPage;
  _current = current;
  _count = buttons;
  setInert(_previous, current <= 1);
  setInert(_next, current >= lastPage);
  // The same numbers may be shown with another page marked: going from 2 to 3 of five leaves 1 to
  // 5 in place. The emptied list makes relayout build the buttons again so that the mark moves.
  _shown.clear();  // made again for the width
  relayout();
}

void PageNumberBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

// The pages the width holds, made again only when they change.
void PageNumberBar::relayout() {
  // Every page when all of them fit; else room is kept for two gaps.
  const int all = std::max(1, _lastPage);
  const int pitch = kButton + kSpacing;
  int fit = all;
  // At a width of 400, six pages need 374 and all show; seven need 421, so the room is (400 - 90 -
  // 52 - 2) / 47 = 5 pages. The 64-bit product keeps a huge page count from overflowing.
  if (2 * kButton + static_cast<qint64>(all) * pitch + kSpacing > width())
    fit = std::max(3, (width() - 2 * kButton - 2 * (kGapWidth + kSpacing) - kSpacing) / pitch);
  std::vector<int> slots = PaginationShowHelper::pageSlots(_lastPage, _current, _count, fit);
  if (slots != _shown || _slots.isEmpty()) {
    // A page button's own click may lead here.
    for (QWidget* w : std::as_const(_slots)) _replaced.retire(w);
    _slots.clear();
    _shown = std::move(slots);
    // A current page outside the range marks the nearest end.
    const int marked = std::clamp(_current, 1, all);
    for (const int p : _shown) {
      if (p == PaginationShowHelper::kGap) {
        auto* gap = pageText(QStringLiteral("…"), theme::text::kButton, theme::kNavy, this);
        gap->setAlignment(Qt::AlignCenter);
        gap->setFixedSize(kGapWidth, kButton);
        _slots.append(gap);
        continue;
      }
      QPushButton* b =
          makeButton(QString::number(p), QString(), p == marked ? theme::kDarkRed : theme::kNavy, false);
      connect(b, &QPushButton::clicked, this, [this, p] {
        if (_onPage) _onPage(p);
      });
      _slots.append(b);
    }
  }
  // Runs even when the slots stay the same, as a new width moves the centre.
  place();
}

// Centred in the bar: previous, the slots, next.
void PageNumberBar::place() {
  // A bar narrower than its contents starts at the left edge rather than at a negative position.
  int x = std::max(0, (width() - widthOf(_shown)) / 2);
  _previous->move(x, 0);
  x += kButton + kSpacing;
  for (QWidget* w : std::as_const(_slots)) {
    w->move(x, 0);
    // A child added to a parent already on screen stays hidden until it is shown.
    w->show();
    x += w->width() + kSpacing;
  }
  _next->move(x, 0);
}

}  // namespace ovk::admin
