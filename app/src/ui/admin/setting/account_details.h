#pragma once

#include "core/shared/form/laravel_errors.h"
#include "ui/admin/admin_context.h"

#include <QWidget>

class QBoxLayout;
class QFrame;
class QHBoxLayout;
class QLabel;

namespace ovk {
class ActionButton;
class Form;
class FormInput;
class OutlinedActionButton;
class PasswordChangeFlow;
class PasswordInput;
}  // namespace ovk

namespace ovk::admin {

// The administrator's account page: the school and its subscription with the
// receipt download, the profile form and the password form.
class AdminAccountDetails final : public QWidget {
  Q_OBJECT

 public:
  explicit AdminAccountDetails(AdminContext context, QWidget* parent = nullptr);

  // The value shown under a column's label, or nothing when only the label is.
  std::optional<QString> columnValue(const QString& label) const;
  QColor columnColor(const QString& label) const;
  ActionButton* receiptButton() const { return _receipt; }
  void downloadReceipt();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QFrame* profileInfo();
  QHBoxLayout* formsRow();
  void sync();
  void showDownloadSuccessDialog(const QString& path);

  AdminContext _context;
  bool _downloading = false;
  std::optional<QString> _planName;
  QMap<QString, QLabel*> _values;
  ActionButton* _receipt;
  bool _started = false;
};

// The administrator's profile form.
class AdminProfileForm final : public QWidget {
  Q_OBJECT

 public:
  explicit AdminProfileForm(AdminContext context, QWidget* parent = nullptr);

  // Characters of a name its field shows while the two stand side by side.
  static constexpr int kNameShown = 12;

  FormInput* field(const QString& label) const;
  OutlinedActionButton* submitButton() const { return _submit; }
  void submit();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  AdminContext _context;
  QBoxLayout* _names = nullptr;
  bool _busy = false;
  LaravelErrors _errors;
  Form* _form;
  QList<FormInput*> _fields;
  OutlinedActionButton* _submit;
};

// The administrator's change-password form.
class AdminPasswordForm final : public QWidget {
  Q_OBJECT

 public:
  explicit AdminPasswordForm(AdminContext context, QWidget* parent = nullptr);

  PasswordInput* field(const QString& label) const;
  OutlinedActionButton* submitButton() const { return _submit; }
  Form* form() const { return _form; }
  void submit();

 private:
  AdminContext _context;
  PasswordChangeFlow* _change;
  LaravelErrors _errors;
  Form* _form;
  QList<PasswordInput*> _fields;
  OutlinedActionButton* _submit;
};

}  // namespace ovk::admin
