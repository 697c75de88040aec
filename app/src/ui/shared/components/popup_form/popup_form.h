#pragma once

#include <QDialog>

#include <functional>

namespace ovk {

class ActionButton;
class OutlinedActionButton;

// A dialog with a navy title, a form as content and two actions at its lower
// right: the green submit (`submitLabel`, "Submit" when empty), which calls
// `onSubmit` with the dialog, and "Cancel", which closes it. While `loading`
// the submit spins and does nothing; so do Cancel and Escape, and Cancel is
// drawn faded, unless the running work can be stopped: then both stop it.
class PopupForm final : public QDialog {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(PopupForm)

 public:
  PopupForm(const QString& title, QWidget* form, std::function<void(QDialog*)> onSubmit,
            const QString& submitLabel = {}, QWidget* parent = nullptr);

  void setLoading(bool loading);
  // Loading, with Cancel and Escape calling `stop`, which ends the work.
  void setLoadingStoppable(std::function<void()> stop);
  bool isLoading() const { return _loading; }
  ActionButton* submitButton() const { return _submit; }
  OutlinedActionButton* cancelButton() const { return _cancel; }
  QWidget* form() const { return _form; }

  void reject() override;

 private:
  bool _loading = false;
  std::function<void()> _stop;
  QWidget* _form;
  ActionButton* _submit;
  OutlinedActionButton* _cancel;
};

}  // namespace ovk
