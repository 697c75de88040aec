#pragma once

#include <QFrame>

class QVBoxLayout;

namespace ovk {

// The navy card (corner radius 10) that holds each signed-out page.
class AuthCard final : public QFrame {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(AuthCard)

 public:
  AuthCard(int width, int minHeight, int maxHeight, int padding, QWidget* parent = nullptr);
  QVBoxLayout* column() const { return _column; }

 private:
  QVBoxLayout* _column;
};

// Centres `card` in `page` (the routed page's whole area).
void centreIn(QWidget* page, QWidget* card);

}  // namespace ovk
