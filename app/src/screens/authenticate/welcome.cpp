/*
 * Shows a centred card with a heading, a dimmed paragraph and two buttons. Both texts come from
 * one helper, and each button pushes a named route through the navigation object kept from the
 * constructor.
 */
#include "screens/authenticate/welcome.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "screens/authenticate/components/auth_card.h"
#include "shared/components/buttons/busy_button.h"
#include "shared/components/style/theme.h"

namespace ovk {
namespace {

QLabel* paragraph(const QString& text, int size, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFont(theme::textFont(size));
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  label->setTextFormat(Qt::RichText);
  label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme::css(color)));
  // The rich-text div carries the line height. The text is escaped first, so characters such as <
  // or & show as typed and are not read as markup.
  label->setText(QStringLiteral("<div style=\"line-height:150%;\">") + text.toHtmlEscaped() + QStringLiteral("</div>"));
  // Set from the raw text, so assistive tools get the words without the div around them.
  label->setAccessibleName(text);
  return label;
}

}  // namespace

WelcomeWidget::WelcomeWidget(AuthNavigation navigation, QWidget* parent)
    : QWidget(parent), _navigation(std::move(navigation)) {
  auto* card = new AuthCard(500, 400, 400, 15, this);
  auto* column = card->column();
  // This stretch and the equal one after the second paragraph share the spare height, which
  // centres the texts and pushes the button row to the bottom.
  column->addStretch(1);
  column->addWidget(paragraph(QStringLiteral("The Gateway to your Child's Future"), 25, Qt::white, card));
  QColor dimmed(Qt::white);
  dimmed.setAlphaF(0.7);
  column->addWidget(paragraph(
      QStringLiteral("Let your children start learning from thousands of KICD approved learning materials including "
                     "Instructor video, Audio, text and written text. Your children also get to take quizzes to help "
                     "them gauge their learning progress"),
      20, dimmed, card));
  column->addStretch(1);
  auto* row = new QHBoxLayout();
  row->setSpacing(15);
  _signUp = new ActionButton(QStringLiteral("Sign Up"), theme::kDarkRed, theme::kWhite, 50, 20, card);
  _login = new ActionButton(QStringLiteral("Login"), theme::kGreen, theme::kWhite, 50, 20, card);
  row->addWidget(_signUp);
  row->addWidget(_login);
  column->addLayout(row);
  centreIn(this, card);
  // Passing this as context ends the connection with the widget, so the lambda cannot run on a
  // destroyed _navigation.
  connect(_signUp, &BusyButton::triggered, this, [this] { _navigation.pushNamed(QStringLiteral("signUp")); });
  connect(_login, &BusyButton::triggered, this, [this] { _navigation.pushNamed(QStringLiteral("login")); });
}

}  // namespace ovk
