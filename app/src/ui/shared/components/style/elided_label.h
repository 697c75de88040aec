#pragma once

#include "ui/shared/components/style/theme.h"

#include <QLabel>
#include <QString>

namespace ovk {

// The one label that cuts its text to fit: plain text on at most `maxLines`
// lines of the width it has, the last line cut with an ellipsis. By default
// it takes the width its layout gives it and the whole text is always its
// tooltip; the options below are for labels beside other content in a bar.
class ElidedLabel : public QLabel {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ElidedLabel)

 public:
  // The width the label asks its layout for.
  enum class Width {
    given,      // none: whatever the layout gives it
    wholeText,  // the whole text's, giving way down to nothing
  };
  // When the whole text shows as the tooltip.
  enum class ToolTip { always, whenCut };

  ElidedLabel(QString text, int maxLines, QWidget* parent = nullptr);
  // In a text style and colour.
  ElidedLabel(QString text, int maxLines, const theme::TextStyle& style, QRgb color,
              QWidget* parent = nullptr);

  void setWidthAsked(Width width);
  void setToolTipShown(ToolTip when);

  QString fullText() const { return _full; }
  void setFullText(QString text);
  // The text as shown at `width`.
  static QString fitted(const QString& text, const QFont& font, int width, int maxLines);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void refit();

  QString _full;
  int _maxLines;
  Width _width = Width::given;
  ToolTip _toolTip = ToolTip::always;
};

}  // namespace ovk
