#pragma once

#include <QLabel>

class QDialog;
class QMenu;
class QWidget;

// The shapes of windows and the room a message keeps.

namespace ovk {

// Cuts a frameless window (a dialog, a popup menu) to a rectangle with
// corners rounded by `radius`, again at every resize. A cut-out, not a
// translucent window: without a compositor a translucent window shows black
// corners. A menu draws its rounded frame itself (its style sheet's border).
void roundWindowCorners(QWidget* window, int radius);

// Makes `dialog` a frameless white card with corners rounded by `radius` and
// a thin grey frame, so it stands apart from the white pages it opens over.
void frameDialog(QDialog* dialog, int radius);

// Gives `menu` corners rounded by `radius` and a thin grey frame, with room
// above and below its rows so the first and last row's highlight stays
// inside the corners. Call after setting the menu's own style sheet.
void frameMenu(QMenu* menu, int radius);

// A message under a field or in a dialog: plain text that wraps, exactly as
// tall as it needs at the width it has, and one line tall while empty or
// hidden, so a message coming or going moves nothing around it. (A wrapping
// label left to the layouts is measured at narrower widths than it gets and
// grows its window by lines it never shows.)
class MessageLine final : public QLabel {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(MessageLine)

 public:
  explicit MessageLine(QWidget* parent = nullptr);
  // Shows `message` (hidden when empty).
  void setMessage(const QString& message);
  // No width of its own: a long message wraps at the field's width and
  // never widens the field beside its neighbours.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void measureLine();
  void fit();
  int _oneLine = 0;
};

}  // namespace ovk
