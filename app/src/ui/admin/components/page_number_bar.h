#pragma once

#include "core/models/paginated.h"
#include "ui/shared/components/replaced_views.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace ovk::admin {

// Previous / page numbers / next under a paged list, 45 high; the current
// page in dark red. Previous on the first page and Next on the last do
// nothing, and look inert. Of many pages it shows the first and the last, and a
// window around the current one as wide as the bar holds, so the bar never
// asks its page for more width than a handful of buttons.
class PageNumberBar final : public QWidget {
  Q_OBJECT

 public:
  explicit PageNumberBar(std::function<void(int page)> onPage, QWidget* parent = nullptr);

  // `buttons`: the display count of PaginationShowHelper, which bounds the pages shown.
  void setPages(int lastPage, int current, int buttons);
  // Shown only for a loaded paging of more than one page, marking `current`.
  void showPaging(const std::optional<Paginated>& paging, int lastPage, int current);
  int current() const { return _current; }
  // The page button of `page`, when it is shown.
  QPushButton* pageButton(int page) const;
  QPushButton* previousButton() const { return _previous; }
  QPushButton* nextButton() const { return _next; }
  // Left to right between the arrows: page numbers, PaginationShowHelper::kGap for a gap.
  const std::vector<int>& shownPages() const { return _shown; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPushButton* makeButton(const QString& text, const QString& icon, QRgb fill, bool arrow);
  static void setInert(QPushButton* arrow, bool inert);
  void relayout();
  void place();

  std::function<void(int)> _onPage;
  int _lastPage = 0;
  int _current = 1;
  int _count = 0;
  std::vector<int> _shown;
  QPushButton* _previous;
  QPushButton* _next;
  QList<QWidget*> _slots;  // the widgets of _shown, in order
  ReplacedViews _replaced;
};

// Loads page `page` of a paged list (its getData) without waiting for it;
// nothing once the list has gone.
template <typename List>
void loadPageOf(QPointer<List> list, int page) {
  [](QPointer<List> shown, int p) -> QCoro::Task<void> {
    if (!shown) co_return;
    co_await shown->getData(p);
  }(std::move(list), page);
}

}  // namespace ovk::admin
