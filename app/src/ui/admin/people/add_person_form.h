#pragma once

#include "core/shared/form/laravel_errors.h"
#include "ui/admin/admin_context.h"
#include "ui/admin/people/people_side.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace ovk {
class Form;
class FormInput;
class PopupForm;
}  // namespace ovk

namespace ovk::admin {

// The fields of one new student or teacher, their checks and the create
// request. A 422 shows its messages under the fields it names; a key that no
// field reads (such as "school_id") gives its first message in the failure
// snack bar. "Student Number" also shows "admission_number", the key under
// which the server checks the number, so that message shows there alone. A
// create that got no answer counts as done when the list shows the person;
// otherwise its outcome is unknown, and the next submit asks the list first.
class PersonForm : public QWidget {
  Q_OBJECT

 public:
  PersonForm(PeopleSide side, AdminContext context, QWidget* parent = nullptr);

  // The field labelled `label`.
  FormInput* field(const QString& label) const;
  QList<FormInput*> fields() const { return _fields; }
  bool loading() const { return _loading; }
  // The request body for `schoolId`, keys in the form's order.
  QString toJsonData(const QString& schoolId) const;
  // Checks every field and, when all pass, sends the request.
  void submit();
  // Where the failure snack bars go (the page behind a popup).
  void setSnackHost(QWidget* host) { _snackHost = host; }
  void clear();

 Q_SIGNALS:
  void loadingChanged(bool loading);
  void created();

 private:
  void addFields();
  void layFields();
  void setLoading(bool loading);
  QWidget* snackHost() { return _snackHost ? _snackHost.data() : this; }

  PeopleSide _side;
  AdminContext _context;
  LaravelErrors _errors;
  Form* _form;
  QList<FormInput*> _fields;
  bool _loading = false;
  // The last create got no answer and the list did not show the person.
  bool _askFirst = false;
  QPointer<QWidget> _snackHost;
};

class AddStudentForm final : public PersonForm {
  Q_OBJECT

 public:
  explicit AddStudentForm(AdminContext context, QWidget* parent = nullptr)
      : PersonForm(PeopleSide::forStudents(), std::move(context), parent) {}
};

class AddTeacherForm final : public PersonForm {
  Q_OBJECT

 public:
  explicit AddTeacherForm(AdminContext context, QWidget* parent = nullptr)
      : PersonForm(PeopleSide::forTeachers(), std::move(context), parent) {}
};

// Opens the side's form in a modal PopupForm over `parent`; after a creation
// it calls `onSuccess` and closes.
PopupForm* openAddPersonForm(const PeopleSide& side, const AdminContext& context, QWidget* parent,
                             std::function<void()> onSuccess);

// The same form as a page of its own, sending as the popup does.
class AddPersonPage : public QWidget {
  Q_OBJECT

 public:
  AddPersonPage(PeopleSide side, AdminContext context, QWidget* parent = nullptr);
  PersonForm* form() const { return _form; }

 private:
  PersonForm* _form;
};

class AddStudent final : public AddPersonPage {
  Q_OBJECT

 public:
  explicit AddStudent(AdminContext context, QWidget* parent = nullptr)
      : AddPersonPage(PeopleSide::forStudents(), std::move(context), parent) {}
};

class AddTeacher final : public AddPersonPage {
  Q_OBJECT

 public:
  explicit AddTeacher(AdminContext context, QWidget* parent = nullptr)
      : AddPersonPage(PeopleSide::forTeachers(), std::move(context), parent) {}
};

// The signed-in user's school id, empty when there is none.
QString signedInSchoolId(const AdminContext& context);

}  // namespace ovk::admin
