/*
 * Helpers that empty, show and paint the ground of pages whose lists are rebuilt in place.
 */
#include "ui/student/screens/home/components/page_parts.h"

#include "ui/shared/components/style/theme.h"

#include <QLayout>
#include <QWidget>

namespace ovk::student {

void clearLayoutLater(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    // Deleting a layout item leaves its widget alone, so the widget is not freed twice.
    delete item;
  }
}

void showLayoutItems(QLayout* layout) {
  for (int i = 0; i < layout->count(); ++i)
    if (QWidget* w = layout->itemAt(i)->widget()) w->show();
}

void fillWhite(QWidget* page) {
  // Without this Qt would not fill the page with the palette's colour.
  page->setAutoFillBackground(true);
  QPalette ground = page->palette();
  ground.setColor(QPalette::Window, theme::color(theme::kWhite));
  page->setPalette(ground);
}

}  // namespace ovk::student
