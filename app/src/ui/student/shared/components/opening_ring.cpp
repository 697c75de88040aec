/*
 * Shows a small modal dialog for as long as a lesson opening reports itself busy. The busyChanged
 * handler makes a new dialog on true, and on false hides it and deletes it later.
 */
#include "ui/student/shared/components/opening_ring.h"

#include "core/student/flows/lesson_opening.h"
#include "ui/shared/components/page_parts.h"
#include "ui/shared/components/style/theme.h"

#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>

namespace ovk::student {

namespace {

class ModalRing final : public QDialog {
 public:
  explicit ModalRing(QWidget* page) : QDialog(page, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QStringLiteral("opening-ring"));
    setModal(true);
    // Opaque: a translucent window shows black where no compositor runs.
    setStyleSheet(theme::dialogSheet());
    auto* column = new QVBoxLayout(this);
    column->addWidget(loadingRing(QStringLiteral("opening-spinner"), this), 0, Qt::AlignCenter);
    setFixedSize(64, 64);
  }
  void reject() override {}  // Escape leaves it open
};

}  // namespace

void showRingWhileOpening(LessonOpening* opening, QWidget* page) {
  // Shared so the handler can change it between calls; the QPointer turns null if the page deletes
  // the dialog first.
  auto ring = std::make_shared<QPointer<ModalRing>>();
  QObject::connect(opening, &LessonOpening::busyChanged, page, [page, ring](bool busy) {
    if (busy) {
      auto* dialog = new ModalRing(page);
      const QWidget* window = page->window();
      // Centre minus half the ring: in an 800 by 600 window, (399, 299) less (31, 31) puts its
      // corner at (368, 268).
      dialog->move(window->mapToGlobal(window->rect().center()) - dialog->rect().center());
      dialog->show();
      *ring = dialog;
    } else if (*ring) {
      (*ring)->hide();
      (*ring)->deleteLater();
    }
  });
}

}  // namespace ovk::student
