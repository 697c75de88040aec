/*
 * Rounds the corners of windows and keeps a message label at a steady height. Both window helpers
 * create a WindowShape, an event filter owned by its window that recuts the mask at each resize or
 * show; for a dialog it also paints the face. In MessageLine a new text, width or font leads to
 * fit(), which fixes the height and never goes below the line measured by measureLine().
 */
#include "ui/shared/components/style/window_shape.h"

#include "ui/shared/components/style/theme.h"

#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>

namespace ovk {
namespace {

// Keeps the window's cut-out in step with its size and, for a dialog, paints
// its face and frame before its children paint over it.
class WindowShape final : public QObject {
 public:
  WindowShape(QWidget* window, int radius, bool paintFace)
      : QObject(window), _radius(radius), _face(paintFace) {
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
      QPainterPath path;
      path.addRoundedRect(QRectF(window->rect()), _radius, _radius);
      window->setMask(QRegion(path.toFillPolygon().toPolygon()));
    } else if (_face && event->type() == QEvent::Paint) {
      QPainter painter(window);
      painter.setRenderHint(QPainter::Antialiasing);
      QPainterPath path;
      // The pen is centred on the path, so moving it half a pixel inward puts the 1-pixel frame on
      // whole pixels: in a window 200 wide the left line covers 0 to 1 and the right one 199 to
      // 200.
      path.addRoundedRect(QRectF(window->rect()).adjusted(0.5, 0.5, -0.5, -0.5), _radius, _radius);
      painter.fillPath(path, theme::color(theme::kWhite));
      painter.setPen(QPen(theme::color(theme::kBorderGrey), 1));
      painter.drawPath(path);
    }
    // False lets the window go on to handle the event itself.
    return false;
  }

 private:
  int _radius;
  bool _face;
};

}  // namespace

void roundWindowCorners(QWidget* window, int radius) { new WindowShape(window, radius, false); }

void frameDialog(QDialog* dialog, int radius) {
  // Replaces all the dialog's window flags, and Qt hides a shown window when they change, so call
  // this before showing it.
  dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  new WindowShape(dialog, radius, true);
}

void frameMenu(QMenu* menu, int radius) {
  menu->setStyleSheet(menu->styleSheet() +
                      QStringLiteral("QMenu { border: 1px solid %1; border-radius: %2px; padding: 6px 0; }")
                          .arg(theme::css(theme::kBorderGrey))
                          .arg(radius));
  roundWindowCorners(menu, radius);
}

MessageLine::MessageLine(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);  // a server's message may be shown here
  setWordWrap(true);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setRetainSizeWhenHidden(true);
  setSizePolicy(policy);  // and no height for width: fit() sets the height
  hide();
  measureLine();
}

void MessageLine::setMessage(const QString& message) {
  setText(message);
  setVisible(!message.isEmpty());
  fit();
}

QSize MessageLine::sizeHint() const { return {0, QLabel::sizeHint().height()}; }

QSize MessageLine::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void MessageLine::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  fit();
}

void MessageLine::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) measureLine();
}

void MessageLine::measureLine() {
  // As tall as the label draws one line of its own text.
  const QString shown = text();
  setText(QStringLiteral("X"));
  _oneLine = heightForWidth(QWIDGETSIZE_MAX);
  setText(shown);
  fit();
}

void MessageLine::fit() {
  const int needed = text().isEmpty() || width() <= 0 ? 0 : heightForWidth(width());
  const int height = std::max(_oneLine, needed);
  // A new height brings another resizeEvent() and so fit() again; the same width then gives the
  // same height, and this test ends the round.
  if (minimumHeight() != height || maximumHeight() != height) setFixedHeight(height);
}

}  // namespace ovk
