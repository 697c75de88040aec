/*
 * Lays out a modal dialog around a form it is handed and controls when its two buttons act. Submit
 * calls the callback, which is expected to drive setLoading or setLoadingStoppable as its work
 * starts and ends. The loading flag and the stored stop function together decide what reject does:
 * close, stop the work or nothing.
 */
#include "ui/shared/components/popup_form/popup_form.h"

#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/style/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ovk {

PopupForm::PopupForm(const QString& title, QWidget* form, std::function<void(QDialog*)> onSubmit,
                     const QString& submitLabel, QWidget* parent)
    : QDialog(parent), _form(form) {
  setWindowTitle(title);
  setModal(true);
  setStyleSheet(theme::dialogSheet());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 20);
  column->setSpacing(18);
  auto* heading = new QLabel(title, this);
  heading->setFont(theme::font(theme::text::kDialogTitle));
  heading->setStyleSheet(theme::textSheet(theme::kNavy));
  column->addWidget(heading);
  // The dialog owns the form from here on and deletes it with itself.
  form->setParent(this);
  column->addWidget(form);

  auto* actions = new QHBoxLayout();
  actions->setSpacing(12);
  actions->addStretch(1);
  _submit = new ActionButton(submitLabel.isEmpty() ? QStringLiteral("Submit") : submitLabel, theme::kGreen,
                             theme::kWhite, theme::kDialogButtonHeight, theme::kDialogButtonFontSize, this);
  _cancel = new OutlinedActionButton(QStringLiteral("Cancel"), theme::kDarkRed, 2, theme::kDarkRed,
                                     theme::kDialogButtonHeight, theme::kDialogButtonFontSize, this);
  for (BusyButton* b : {static_cast<BusyButton*>(_submit), static_cast<BusyButton*>(_cancel)}) {
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    b->setMinimumWidth(120);
    actions->addWidget(b);
  }
  column->addLayout(actions);
  connect(_submit, &BusyButton::triggered, this, [this, onSubmit = std::move(onSubmit)] {
    if (!_loading && onSubmit) onSubmit(this);
  });
  // Cancel goes through reject, where Qt also sends Escape and the window's close button, so one
  // rule covers them all.
  connect(_cancel, &BusyButton::triggered, this, &PopupForm::reject);
}

void PopupForm::setLoading(bool loading) {
  _loading = loading;
  // Every change of state drops the old stop function, so Cancel can't call one that belongs to
  // earlier work.
  _stop = nullptr;
  _submit->setLoading(loading);
  // The spinning submit tells why; Cancel, doing nothing meanwhile, looks it.
  _cancel->setPressDisabled(loading);
  _cancel->setDimmed(loading);
}

void PopupForm::setLoadingStoppable(std::function<void()> stop) {
  // Must come first: setLoading clears the stop function and disables Cancel, which the lines
  // below then set anew. An empty function leaves Cancel disabled.
  setLoading(true);
  _stop = std::move(stop);
  _cancel->setPressDisabled(!_stop);
  _cancel->setDimmed(!_stop);
}

// Stopping doesn't close the dialog: it stays open until loading has been ended and reject or
// accept is called.
void PopupForm::reject() {
  if (!_loading) {
    QDialog::reject();
    return;
  }
  // A copy: the stop may give the dialog another.
  if (const std::function<void()> stop = _stop) stop();
}

}  // namespace ovk
