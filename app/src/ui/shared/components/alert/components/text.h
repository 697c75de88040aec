#pragma once

#include <QColor>
#include <QLabel>

namespace ovk {

// The alert's text: size 18, regular weight, line height 1.5, wrapping.
class AlertText final : public QLabel {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(AlertText)

 public:
  AlertText(const QString& text, const QColor& color, QWidget* parent = nullptr);
  void setAlertText(const QString& text);
  QString plainText() const { return _text; }

 private:
  QString _text;
};

}  // namespace ovk
