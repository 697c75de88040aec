#pragma once

#include "models/paginated.h"

#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QPushButton;

namespace ovk::admin {

// Previous / page numbers / next under a paged list, 45 high; the current
// page in dark red. Shows `buttons` page numbers around the current one.
class PageNumberBar final : public QWidget {
  Q_OBJECT

 public:
  explicit PageNumberBar(std::function<void(int page)> onPage, QWidget* parent = nullptr);

  void setPages(int lastPage, int current, int buttons);
  // Shown only for a loaded paging of more than one page, marking `current`.
  void showPaging(const std::optional<Paginated>& paging, int lastPage, int current);
  int current() const { return _current; }
  QPushButton* pageButton(int page) const;

 private:
  std::function<void(int)> _onPage;
  QHBoxLayout* _row;
  QList<QPushButton*> _buttons;
  int _current = 1;
};

}  // namespace ovk::admin
