#pragma once

#include <QColor>
#include <QLabel>

namespace ovk {

// The heading of the sign-in and sign-up cards: size 30, regular weight.
class TitleWidget : public QLabel {
  Q_OBJECT

 public:
  explicit TitleWidget(const QString& title, const QColor& color = Qt::white, QWidget* parent = nullptr);
};

}  // namespace ovk
