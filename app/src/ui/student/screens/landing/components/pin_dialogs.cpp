/*
 * Builds the two modal dialogs that create or check a profile's 4-digit PIN, and the row of boxes
 * both type into. An edit in a box goes through the pin_rules functions; the row applies the
 * PinEdit they return, keeps the digits in `_texts` and emits `changed`, on which the dialog drops
 * its old error and re-checks its primary button. A submit locks the dialog with setBusy(true),
 * awaits ProfileService in a coroutine, then closes through done() or unlocks and shows the error.
 * Since `changed` wipes the error, a new error has to be set after the last change to the boxes.
 */
#include "ui/student/screens/landing/components/pin_dialogs.h"

#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/style/theme.h"
#include "ui/shared/components/style/window_shape.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovk::student {

namespace {

constexpr QRgb kSubtitle = theme::kBlackMedium;
constexpr int kMaxWidth = 480;
constexpr int kRadius = 14;

// %3 is used twice, so the digit and the focused border share the navy. The boxes have a fixed
// size, so the thicker focus border does not shift the row.
QString boxStyle() {
  return QStringLiteral(
             "QLineEdit { background: %1; border: 1px solid %2; border-radius: 6px; color: %3;"
             " lineedit-password-character: 8226; }"
             "QLineEdit:focus { border: 2px solid %3; }")
      .arg(theme::css(theme::kWhite), theme::css(theme::kBorderGrey), theme::css(theme::kNavy));
}

// The navy submit button: faded while it cannot submit, a white ring in
// place of its label while busy.
BusyButton* submitButton(const QString& label, QWidget* parent) {
  BusyButton::Look look{label, 15, theme::color(theme::kNavy), theme::color(theme::kWhite), Qt::transparent,
                        0,     40};
  look.ringInPlace = 18;
  look.ringInPlaceLine = 2.5;
  look.weight = QFont::DemiBold;
  look.radius = 8;
  look.padding = 24;
  look.press = Qt::transparent;
  look.disabledFill = theme::color(theme::kNavyFaded);
  look.disabledContent = theme::color(theme::kWhiteOnFaded);
  auto* button = new BusyButton(std::move(look), parent);
  // Minimum lets a longer label widen the button, while the 120 below keeps a short one such as
  // "Continue" from looking cramped.
  button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  button->setMinimumWidth(120);
  return button;
}

QLabel* centredLabel(const QString& text, const QFont& font, QRgb color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);  // profile names and server messages are never markup
  label->setFont(font);
  label->setAlignment(Qt::AlignCenter);
  // Wrapping makes the label's height depend on its width, which is why PinDialogShell::sizeHint()
  // measures at a fixed width.
  label->setWordWrap(true);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, theme::color(color));
  label->setPalette(p);
  return label;
}

}  // namespace

// --- PinBoxes ---------------------------------------------------------------

PinBoxes::PinBoxes(bool autofocusFirst, QWidget* parent) : QWidget(parent), _autofocusFirst(autofocusFirst) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  // The stretches on both sides centre the row: four boxes of 58 and three gaps of 12 take 268 of
  // the 424 left inside the dialog's margins.
  row->addStretch();
  for (int i = 0; i < 4; ++i) {
    auto* box = new QLineEdit(this);
    box->setObjectName(QStringLiteral("pin-box-%1").arg(i));
    box->setFixedSize(58, 72);
    box->setAlignment(Qt::AlignCenter);
    box->setFont(theme::textFont(24, QFont::Bold));
    box->setEchoMode(QLineEdit::Password);
    box->setInputMethodHints(Qt::ImhDigitsOnly);
    box->setStyleSheet(boxStyle());
    box->installEventFilter(this);
    // No maximum length is set, so a pasted "1234" arrives here whole and can be spread over the
    // boxes. textEdited fires for the user's edits only, so the setText() calls in apply() do not
    // come back into edited().
    connect(box, &QLineEdit::textEdited, this, [this, i](const QString& text) { edited(i, text); });
    _boxes[i] = box;
    row->addWidget(box);
  }
  row->addStretch();
}

void PinBoxes::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Focus is taken on the first show only; a later show leaves it where the user had it.
  if (_autofocusFirst) {
    _autofocusFirst = false;
    _boxes[0]->setFocus();
  }
}

void PinBoxes::setBoxesEnabled(bool enabled) {
  for (QLineEdit* box : _boxes) box->setEnabled(enabled);
}

// Going through apply() means `changed` is emitted even when the boxes were already empty, so the
// owner's error line is wiped too.
void PinBoxes::clear() { apply(PinEdit{PinTexts{}, 0, false, false}); }

void PinBoxes::focusFirstEmpty() {
  for (int i = 0; i < 4; ++i) {
    if (_texts[i].isEmpty()) {
      _boxes[i]->setFocus();
      return;
    }
  }
}

// `text` is the box's whole new text, while `_texts` still holds the state before the edit; the
// rule needs both.
void PinBoxes::edited(int index, const QString& text) {
  const std::optional<PinEdit> edit = pinBoxEdited(_texts, index, text);
  if (!edit) {
    // Not a digit: the box keeps what it had.
    _boxes[index]->setText(_texts[index]);
    return;
  }
  apply(*edit);
  // Called after apply(), so value() already returns all four digits when the callback asks
  // canSubmit().
  if (edit->complete && onComplete) onComplete();
}

// The one place that changes `_texts`. The state is stored before the boxes and the signal, so a
// listener of `changed` reads the new value. Boxes that already show their text are skipped, which
// leaves their cursor alone.
void PinBoxes::apply(const PinEdit& edit) {
  _texts = edit.texts;
  for (int i = 0; i < 4; ++i) {
    if (_boxes[i]->text() != _texts[i]) _boxes[i]->setText(_texts[i]);
  }
  if (edit.focus) _boxes[*edit.focus]->setFocus();
  if (edit.clearFocus) _boxes[3]->clearFocus();
  Q_EMIT changed(value());
}

bool PinBoxes::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Auto-repeat is left out, so holding Backspace does not run back through the row and wipe it.
    if (key->key() == Qt::Key_Backspace && !key->isAutoRepeat()) {
      for (int i = 0; i < 4; ++i) {
        if (watched != _boxes[i]) continue;
        // Without an edit from the rule the key goes on to the box, which deletes its own digit as
        // usual; with one, the key is consumed here so the box does not handle it a second time.
        if (const auto edit = pinBackspace(_texts, i)) {
          apply(*edit);
          return true;
        }
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

// --- PinDialogShell ---------------------------------------------------------

PinDialogShell::PinDialogShell(const QString& title, const QString& subtitle, const QString& primaryLabel,
                               QWidget* parent)
    : QDialog(parent) {
  frameDialog(this, kRadius);
  setModal(true);
  // Equal minimum and maximum pin the width to the one sizeHint() measures with; only the height
  // follows the content.
  setMaximumWidth(kMaxWidth);
  setMinimumWidth(kMaxWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(28, 28, 28, 24);
  column->setSpacing(12);
  column->addWidget(centredLabel(title, theme::textFont(22, QFont::Bold), theme::kNavy, this));
  column->addWidget(centredLabel(subtitle, theme::textFont(14), kSubtitle, this));
  _bodyHost = new QWidget(this);
  auto* body = new QVBoxLayout(_bodyHost);
  body->setContentsMargins(0, 12, 0, 4);
  body->setSpacing(10);
  column->addWidget(_bodyHost);
  _error = new MessageLine(this);
  _error->setObjectName(QStringLiteral("pin-error"));
  _error->setFont(theme::textFont(14));
  _error->setAlignment(Qt::AlignCenter);
  QPalette errorPalette = _error->palette();
  errorPalette.setColor(QPalette::WindowText, theme::color(theme::kRed));
  _error->setPalette(errorPalette);
  column->addWidget(_error);
  auto* actions = new QHBoxLayout;
  actions->addStretch();
  _cancel = new QPushButton(QStringLiteral("Cancel"), this);
  _cancel->setFlat(true);
  _cancel->setFont(theme::textFont(15, QFont::DemiBold));
  _cancel->setCursor(Qt::PointingHandCursor);
  QPalette cancelPalette = _cancel->palette();
  cancelPalette.setColor(QPalette::ButtonText, theme::color(theme::kNavy));
  _cancel->setPalette(cancelPalette);
  connect(_cancel, &QPushButton::clicked, this, [this] { done(Cancelled); });
  _primary = submitButton(primaryLabel, this);
  // Disabled directly and not through refresh(): canSubmit() is pure virtual and the derived
  // dialog does not exist yet at this point.
  _primary->setEnabled(false);
  connect(_primary, &BusyButton::triggered, this, [this] {
    if (!_busy && canSubmit()) submit();
  });
  actions->addWidget(_cancel);
  actions->addWidget(_primary);
  column->addSpacing(8);
  column->addLayout(actions);
}

QAbstractButton* PinDialogShell::primaryButton() const { return _primary; }

void PinDialogShell::addBody(QWidget* body) { _bodyHost->layout()->addWidget(body); }

void PinDialogShell::setError(const QString& error) {
  _error->setMessage(error);
  // The error line changes the height needed, so the dialog is fitted again to sizeHint() for each
  // message, and also when it is emptied.
  adjustSize();
}

// `_busy` is set before refresh(), which reads it. On unlocking, the primary button comes back
// only if the PIN is still complete.
void PinDialogShell::setBusy(bool busy) {
  _busy = busy;
  _cancel->setEnabled(!busy);
  _primary->setLoading(busy);
  refresh();
}

void PinDialogShell::refresh() { _primary->setEnabled(!_busy && canSubmit()); }

// clearAll() runs before the base class emits finished(), so handlers of that signal find the
// boxes empty. It also triggers `changed`, which is harmless here: the error is emptied and the
// button refreshed.
void PinDialogShell::done(int result) {
  // No PIN stays in the boxes once the dialog is closed.
  clearAll();
  QDialog::done(result);
}

QSize PinDialogShell::sizeHint() const {
  // Heights at the width the dialog has: at the layout's narrower natural
  // width the texts would wrap and the dialog would grow with each message.
  return {kMaxWidth, layout()->totalHeightForWidth(kMaxWidth)};
}

// Escape and closing the window arrive here, and are ignored until the server has answered. The
// coroutines call done() directly and so can close a busy dialog.
void PinDialogShell::reject() {
  if (_busy) return;
  done(Cancelled);
}

// --- CreatePinDialog --------------------------------------------------------

CreatePinDialog::CreatePinDialog(QString profileId, const QString& profileName,
                                 std::shared_ptr<ProfileService> service, QWidget* parent)
    : PinDialogShell(
          QStringLiteral("Create a PIN"),
          QStringLiteral("Set a 4-digit PIN to protect ") + profileName + QStringLiteral("'s profile."),
          QStringLiteral("Create PIN"), parent),
      _profileId(std::move(profileId)),
      _service(std::move(service)) {
  setObjectName(QStringLiteral("create-pin-dialog"));
  _pin = new PinBoxes(true, this);
  _confirm = new PinBoxes(false, this);
  addBody(_pin);
  auto* caption =
      centredLabel(QStringLiteral("Re-enter PIN"), theme::textFont(14, QFont::DemiBold), kSubtitle, this);
  addBody(caption);
  addBody(_confirm);
  for (PinBoxes* row : {_pin, _confirm}) {
    connect(row, &PinBoxes::changed, this, [this] {
      setError(QString());
      refresh();
    });
  }
  // Completing the first row never submits. If the second row is already full, as after a
  // mismatch, focus does not move and the user submits with the button or by editing the second
  // row.
  _pin->onComplete = [this] { _confirm->focusFirstEmpty(); };
  _confirm->onComplete = [this] {
    if (canSubmit()) submit();
  };
}

bool CreatePinDialog::canSubmit() const { return _pin->value().size() == 4 && _confirm->value().size() == 4; }

void CreatePinDialog::clearAll() {
  _pin->clear();
  _confirm->clear();
}

// Also reachable from outside as a public method, hence its own busy check. A mismatch is settled
// locally: the digits stay and no request is sent.
void CreatePinDialog::submit() {
  if (busy()) return;
  if (_pin->value() != _confirm->value()) {
    setError(QStringLiteral("PINs don't match — re-enter to confirm."));
    return;
  }
  setError(QString());
  setBusy(true);
  _pin->setBoxesEnabled(false);
  _confirm->setBoxesEnabled(false);
  // The lambda captures nothing because it is gone once this statement ends, while the coroutine
  // goes on; parameters are kept in the coroutine's own frame. The shared pointer likewise keeps
  // the service alive during the wait.
  [](QPointer<CreatePinDialog> dialog, std::shared_ptr<ProfileService> service, QString pin,
     QString profileId) -> QCoro::Task<void> {
    const auto result = co_await service->setPin(std::move(pin), std::move(profileId));
    // The dialog may have been destroyed during the wait; the QPointer is null then.
    if (!dialog) co_return;
    if (result.succeeded()) {
      dialog->done(Accepted);
      co_return;
    }
    // The digits are kept after a failure, so this enables the button again at once for another
    // try.
    dialog->setBusy(false);
    dialog->_pin->setBoxesEnabled(true);
    dialog->_confirm->setBoxesEnabled(true);
    dialog->setError(result.error().withReplyMessage().message.value_or(QString()));
  }(this, _service, _pin->value(), _profileId);
}

// --- EnterPinDialog ---------------------------------------------------------

EnterPinDialog::EnterPinDialog(QString profileId, const QString& profileName,
                               std::shared_ptr<ProfileService> service, QWidget* parent)
    : PinDialogShell(QStringLiteral("Enter PIN"),
                     QStringLiteral("Enter the 4-digit PIN for ") + profileName + u'.',
                     QStringLiteral("Continue"), parent),
      _profileId(std::move(profileId)),
      _service(std::move(service)) {
  setObjectName(QStringLiteral("enter-pin-dialog"));
  _pin = new PinBoxes(true, this);
  addBody(_pin);
  connect(_pin, &PinBoxes::changed, this, [this] {
    setError(QString());
    refresh();
  });
  // The fourth digit submits by itself; the button serves for another way in.
  _pin->onComplete = [this] {
    if (canSubmit()) submit();
  };
}

bool EnterPinDialog::canSubmit() const { return _pin->value().size() == 4; }

void EnterPinDialog::clearAll() { _pin->clear(); }

void EnterPinDialog::submit() {
  if (busy()) return;
  setError(QString());
  setBusy(true);
  _pin->setBoxesEnabled(false);
  [](QPointer<EnterPinDialog> dialog, std::shared_ptr<ProfileService> service, QString pin,
     QString profileId) -> QCoro::Task<void> {
    const auto result = co_await service->verifyPin(std::move(pin), std::move(profileId));
    if (!dialog) co_return;
    if (result.succeeded()) {
      dialog->done(Accepted);
      co_return;
    }
    // The landing screen answers NoPin by opening the create dialog instead.
    if (result.error().code == 409) {
      dialog->done(NoPin);
      co_return;
    }
    dialog->setBusy(false);
    // The order matters: a disabled box cannot take the focus that clear() gives it, and clear()
    // emits `changed`, which would wipe an error set before it.
    dialog->_pin->setBoxesEnabled(true);
    dialog->_pin->clear();
    dialog->setError(readablePinError(result.error()));
  }(this, _service, _pin->value(), _profileId);
}

}  // namespace ovk::student
