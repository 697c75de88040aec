/*
 * Builds the password-reset card with its email field and two buttons. Cancel is the one button
 * connected here, and it goes back through the navigation.
 */
#include "ui/screens/authenticate/reset_password.h"

#include "ui/screens/authenticate/components/auth_card.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/inputs/form_input.h"
#include "ui/shared/components/style/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ovk {

ResetPasswordWidget::ResetPasswordWidget(AuthNavigation navigation, QWidget* parent)
    : QWidget(parent), _navigation(std::move(navigation)) {
  // Minimum and maximum are both 350, so the card keeps that height and the stretches above and
  // below the field share the spare room equally.
  auto* card = new AuthCard(600, 350, 350, 25, this);
  auto* column = card->column();
  auto* heading = new QLabel(QStringLiteral("Reset Your Password"), card);
  heading->setFont(theme::font(theme::text::kPageTitleLight));
  column->addWidget(heading);
  column->addStretch(1);
  _email = new FormInput({QStringLiteral("Email Address"), QStringLiteral("key"), true, 5, 100,
                          QLineEdit::Normal, Qt::ImhEmailCharactersOnly},
                         card);
  column->addWidget(_email);
  column->addStretch(1);
  auto* row = new QHBoxLayout();
  row->setSpacing(theme::kButtonSpacing);
  _submit = new ActionButton(QStringLiteral("Submit"), theme::kGreen, theme::kWhite,
                             theme::kActionButtonHeight, theme::kActionButtonFontSize, card);
  _cancel = new OutlinedActionButton(QStringLiteral("Cancel"), theme::kWhite, 2, theme::kWhite,
                                     theme::kActionButtonHeight, theme::kActionButtonFontSize, card);
  row->addWidget(_submit);
  row->addWidget(_cancel);
  column->addLayout(row);
  centreIn(this, card);
  // Capturing `this` is fine because `this` is also the connection's context: Qt drops the
  // connection when the page is destroyed. With no page to return to, `pop` does nothing.
  connect(_cancel, &BusyButton::triggered, this, [this] { _navigation.pop(); });
}

}  // namespace ovk
