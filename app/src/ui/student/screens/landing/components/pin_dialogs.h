#pragma once

#include "core/services/profile_service.h"
#include "core/student/flows/pin_rules.h"
#include "ui/shared/components/style/window_shape.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ovk {
class BusyButton;
}

namespace ovk::student {

// Four one-digit boxes that show "•" for their digits. Typing moves on to the
// next box, a paste spreads its digits, Backspace in an empty box goes back
// (pin_rules.h). `onComplete` is read at the moment the row completes.
class PinBoxes : public QWidget {
  Q_OBJECT

 public:
  explicit PinBoxes(bool autofocusFirst, QWidget* parent = nullptr);

  QString value() const { return pinValue(_texts); }
  QLineEdit* box(int index) const { return _boxes[index]; }
  void setBoxesEnabled(bool enabled);
  // Empties the four boxes and focuses the first.
  void clear();
  // Focuses the first empty box; none when the row is full.
  void focusFirstEmpty();

  std::function<void()> onComplete;

 Q_SIGNALS:
  void changed(const QString& value);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void edited(int index, const QString& text);
  void apply(const PinEdit& edit);

  std::array<QLineEdit*, 4> _boxes{};
  PinTexts _texts;
  bool _autofocusFirst;
};

// The frame of both PIN dialogs: title, subtitle, the rows of boxes, the
// error under them, "Cancel" and the primary button (a ring while busy).
// Neither a tap outside nor Escape while busy closes it; the boxes are
// cleared whenever it closes.
class PinDialogShell : public QDialog {
  Q_OBJECT

 public:
  enum Result { Cancelled = QDialog::Rejected, Accepted = QDialog::Accepted, NoPin = 2 };

  PinDialogShell(const QString& title, const QString& subtitle, const QString& primaryLabel, QWidget* parent);

  QAbstractButton* primaryButton() const;
  QPushButton* cancelButton() const { return _cancel; }
  QLabel* errorLabel() const { return _error; }
  bool busy() const { return _busy; }

  void done(int result) override;
  void reject() override;
  QSize sizeHint() const override;

 protected:
  void addBody(QWidget* body);
  void setError(const QString& error);
  void setBusy(bool busy);
  // Enables the primary button as the PIN stands.
  void refresh();
  virtual bool canSubmit() const = 0;
  virtual void submit() = 0;
  virtual void clearAll() = 0;

 private:
  QWidget* _bodyHost;
  MessageLine* _error;
  QPushButton* _cancel;
  BusyButton* _primary;
  bool _busy = false;
};

// Sets a profile's first PIN: two rows that must agree; a full first row
// moves on to the second. Closes with Accepted once the server stored it,
// Cancelled on "Cancel".
class CreatePinDialog : public PinDialogShell {
  Q_OBJECT

 public:
  CreatePinDialog(QString profileId, const QString& profileName, std::shared_ptr<ProfileService> service,
                  QWidget* parent = nullptr);

  PinBoxes* pinRow() const { return _pin; }
  PinBoxes* confirmRow() const { return _confirm; }
  void submit() override;

 protected:
  bool canSubmit() const override;
  void clearAll() override;

 private:
  QString _profileId;
  std::shared_ptr<ProfileService> _service;
  PinBoxes* _pin;
  PinBoxes* _confirm;
};

// Checks a profile's PIN with the server. Closes with Accepted, Cancelled, or
// NoPin when the server holds no PIN for the profile; a refused PIN shows
// why and empties the boxes.
class EnterPinDialog : public PinDialogShell {
  Q_OBJECT

 public:
  EnterPinDialog(QString profileId, const QString& profileName, std::shared_ptr<ProfileService> service,
                 QWidget* parent = nullptr);

  PinBoxes* pinRow() const { return _pin; }
  void submit() override;

 protected:
  bool canSubmit() const override;
  void clearAll() override;

 private:
  QString _profileId;
  std::shared_ptr<ProfileService> _service;
  PinBoxes* _pin;
};

}  // namespace ovk::student
