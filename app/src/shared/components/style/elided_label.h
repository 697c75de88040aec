#pragma once

#include <QLabel>
#include <QString>

namespace ovk {

// Plain text on at most `maxLines` lines of the width it is given, the last
// line cut with an ellipsis; the whole text shows as its tooltip.
class ElidedLabel : public QLabel {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ElidedLabel)

 public:
  ElidedLabel(QString text, int maxLines, QWidget* parent = nullptr);

  QString fullText() const { return _full; }
  void setFullText(QString text);
  // The text as shown at `width`.
  static QString fitted(const QString& text, const QFont& font, int width, int maxLines);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void refit();

  QString _full;
  int _maxLines;
};

}  // namespace ovk
