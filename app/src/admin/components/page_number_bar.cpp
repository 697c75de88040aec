/*
 * Turns a page position into a row of buttons and reports clicks through a callback. showPaging
 * decides whether there is anything to page through and works out how many numbers to offer, then
 * setPages discards the old buttons and builds new ones. A click moves no mark by itself: the bar
 * changes when its owner calls back in with the new current page.
 */
#include "admin/components/page_number_bar.h"

#include "shared/components/style/theme.h"
#include "shared/helpers/pagination_show_helper.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <algorithm>

namespace ovk::admin {

PageNumberBar::PageNumberBar(std::function<void(int)> onPage, QWidget* parent)
    : QWidget(parent), _onPage(std::move(onPage)), _row(new QHBoxLayout(this)) {
  setObjectName(QStringLiteral("page-number-bar"));
  setFixedHeight(45);
  _row->setContentsMargins(0, 0, 0, 0);
  _row->setSpacing(2);
}

QPushButton* PageNumberBar::pageButton(int page) const {
  // Arrows carry a page too: on page 3 the left one holds 2, so the arrow flag keeps it from being
  // taken for the button numbered 2.
  for (QPushButton* b : _buttons)
    if (b->property("page").toInt() == page && !b->property("arrow").toBool()) return b;
  return nullptr;
}

void PageNumberBar::showPaging(const std::optional<Paginated>& paging, int lastPage, int current) {
  setVisible(paging && lastPage > 1);
  // A hidden bar keeps its old buttons and current page until the next setPages.
  if (!paging || lastPage <= 1) return;
  const auto asInt = [](const std::optional<qint64>& v) {
    return v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
  };
  setPages(lastPage, current,
           PaginationShowHelper::get(lastPage, asInt(paging->perPage), asInt(paging->total)));
}

void PageNumberBar::setPages(int lastPage, int current, int buttons) {
  _current = current;
  // takeAt hands over the layout item, which does not own its widget, so both need freeing. The
  // widget goes through deleteLater because this can run inside that button's own clicked signal.
  while (QLayoutItem* item = _row->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  _buttons.clear();
  const auto make = [this](const QString& text, const QString& icon, int page, QRgb fill, bool arrow) {
    auto* b = new QPushButton(text);
    if (!icon.isEmpty()) b->setIcon(theme::icon(icon, theme::color(theme::kWhite), 22));
    b->setProperty("page", page);
    b->setProperty("arrow", arrow);
    b->setFixedSize(45, 45);
    b->setFont(theme::font(theme::text::kButton));
    const int radius = arrow ? 10 : 0;
    b->setStyleSheet(theme::filledButtonSheet(fill, theme::kWhite, QStringLiteral("0")) +
                     QStringLiteral("QPushButton { border-radius: %1px; }").arg(radius));
    connect(b, &QPushButton::clicked, this, [this, page] {
      if (_onPage) _onPage(page);
    });
    _row->addWidget(b);
    _buttons.append(b);
  };
  _row->addStretch(1);
  make(QString(), QStringLiteral("chevron_left"), std::max(1, current - 1), theme::kNavy, true);
  // `buttons` counts the pages besides the current one.
  const int shown = std::clamp(buttons + 1, 1, std::max(1, lastPage));
  // The window is centred on the current page, then pushed back inside the range. With 10 pages
  // and 4 buttons, 5 are shown: page 5 gives 3 to 7, page 10 gives 6 to 10.
  int first = std::clamp(current - shown / 2, 1, std::max(1, lastPage - shown + 1));
  for (int p = first; p < first + shown; ++p)
    make(QString::number(p), QString(), p, p == current ? theme::kDarkRed : theme::kNavy, false);
  make(QString(), QStringLiteral("chevron_right"), std::min(lastPage, current + 1), theme::kNavy, true);
  _row->addStretch(1);
}

}  // namespace ovk::admin
