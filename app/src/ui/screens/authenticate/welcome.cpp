/*
 * Builds the first signed-out page: one card with two centred paragraphs above a row of two
 * buttons. The constructor does all the work, and afterwards the page only reacts to presses. Each
 * button pushes a named route, "signUp" or "login", through the stored AuthNavigation.
 */
#include "ui/screens/authenticate/welcome.h"

#include "ui/screens/authenticate/components/auth_card.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/style/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ovk {
namespace {

// Rich text is used to get the 150% line height. The text is therefore escaped first, so that a
// character such as & or < appears as written and is not read as markup.
QLabel* paragraph(const QString& text, const theme::TextStyle& style, QRgb color, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFont(theme::font(style));
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  label->setTextFormat(Qt::RichText);
  label->setStyleSheet(theme::textSheet(color));
  label->setText(QStringLiteral("<div style=\"line-height:150%;\">") + text.toHtmlEscaped() +
                 QStringLiteral("</div>"));
  // The label's own text now contains the div markup, so screen readers are given the plain
  // wording separately.
  label->setAccessibleName(text);
  return label;
}

}  // namespace

WelcomeWidget::WelcomeWidget(AuthNavigation navigation, QWidget* parent)
    : QWidget(parent), _navigation(std::move(navigation)) {
  auto* card = new AuthCard(500, 400, 400, 15, this);
  auto* column = card->column();
  // This stretch and the equal one after the paragraphs share the spare height, which centres the
  // text above the button row.
  column->addStretch(1);
  column->addWidget(paragraph(QStringLiteral("The Gateway to your Child's Future"), theme::text::kHeadline,
                              theme::kWhite, card));
  column->addWidget(paragraph(
      QStringLiteral(
          "Let your children start learning from thousands of KICD approved learning materials including "
          "Instructor video, Audio, text and written text. Your children also get to take quizzes to help "
          "them gauge their learning progress"),
      theme::text::kLead, theme::kWhiteDimmed, card));
  column->addStretch(1);
  auto* row = new QHBoxLayout();
  row->setSpacing(theme::kButtonSpacing);
  _signUp = new ActionButton(QStringLiteral("Sign Up"), theme::kDarkRed, theme::kWhite,
                             theme::kActionButtonHeight, theme::kActionButtonFontSize, card);
  _login = new ActionButton(QStringLiteral("Login"), theme::kGreen, theme::kWhite, theme::kActionButtonHeight,
                            theme::kActionButtonFontSize, card);
  row->addWidget(_signUp);
  row->addWidget(_login);
  column->addLayout(row);
  centreIn(this, card);
  // Passing this as the context object ties both connections to the page: they end when it is
  // destroyed, so the captured pointer is not used afterwards.
  connect(_signUp, &BusyButton::triggered, this, [this] { _navigation.pushNamed(QStringLiteral("signUp")); });
  connect(_login, &BusyButton::triggered, this, [this] { _navigation.pushNamed(QStringLiteral("login")); });
}

}  // namespace ovk
