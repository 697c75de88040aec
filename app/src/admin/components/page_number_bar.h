#pragma once

#include <QWidget>

#include <functional>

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
  int current() const { return _current; }
  QPushButton* pageButton(int page) const;

 private:
  std::function<void(int)> _onPage;
  QHBoxLayout* _row;
  QList<QPushButton*> _buttons;
  int _current = 1;
};

}  // namespace ovk::admin
