#pragma once

#include <QFrame>

#include <functional>

class QPushButton;

namespace ovk::admin {

// A dashboard card, 240 wide and 140 high: the title over the count, an
// icon, and "Click to see more".
class HomeInfoCard final : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kWidth = 240;

  HomeInfoCard(const QString& title, qint64 count, const QString& icon, std::function<void()> onTap,
               QWidget* parent = nullptr);

  QPushButton* moreButton() const { return _more; }

 private:
  QPushButton* _more;
};

}  // namespace ovk::admin
