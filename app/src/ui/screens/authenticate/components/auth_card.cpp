/*
 * Builds the fixed-width card whose column the signed-out pages fill, and centres a finished card
 * in its page.
 */
#include "ui/screens/authenticate/components/auth_card.h"

#include "ui/shared/components/style/theme.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace ovk {

AuthCard::AuthCard(int width, int minHeight, int maxHeight, int padding, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("authCard"));
  setFixedWidth(width);
  setMinimumHeight(minHeight);
  setMaximumHeight(maxHeight);
  // The sheet is built from the object name, so the name has to be set first.
  setStyleSheet(theme::panelSheet(objectName(), theme::kNavy, theme::kCardRadius, theme::kWhite));
  _column = new QVBoxLayout(this);
  _column->setContentsMargins(padding, padding, padding, padding);
  _column->setSpacing(12);
}

// `page` must not have a layout yet; the grid becomes its layout and makes `card` its child.
void centreIn(QWidget* page, QWidget* card) {
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(card, 0, 0, Qt::AlignCenter);
  page->setAttribute(Qt::WA_TranslucentBackground);
}

}  // namespace ovk
