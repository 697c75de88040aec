#pragma once

#include <QFrame>
#include <QString>

namespace ovk {

class AlertIcon;
class AlertText;

// A coloured box inside a form: red with "error_outline" for "danger", green
// with "check_circle_outline" for "success", navy without icon otherwise.
class Alert final : public QFrame {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(Alert)

 public:
  Alert(const QString& text, const QString& type, QWidget* parent = nullptr);

  // Replaces text and type.
  void set(const QString& text, const QString& type);
  QString text() const { return _text; }
  QString type() const { return _type; }
  // The icon name shown, empty when none.
  QString iconName() const;
  QRgb color() const;

 private:
  QString _text;
  QString _type;
  AlertIcon* _icon;
  AlertText* _label;
};

}  // namespace ovk
