/*
 * Shows the given name as centred text and as object name.
 */
#include "ui/shared/components/placeholder_page.h"

namespace ovk {

PlaceholderPage::PlaceholderPage(const QString& name, QWidget* parent) : QLabel(name, parent) {
  setObjectName(name);
  setAlignment(Qt::AlignCenter);
}

}  // namespace ovk
