/*
 * Holds what differs between the student and teacher sides of the people pages: texts, table
 * columns and the JSON bodies sent for a new person. forStudents and forTeachers fill a PeopleSide
 * and take over the given PeopleApi. Later, formBody and tableBody choose a key list by the
 * students flag and pass it to bodyOf, which turns the typed values into JSON. addPersonField adds
 * an input to a form and ties the student number to the server's error for the admission number,
 * since both carry the same value.
 */
#include "admin/people/people_side.h"

#include "json/json.h"
#include "shared/form/ui/form.h"
#include "shared/i10n/app_locales.h"

namespace ovk::admin {

namespace {

// The bodies are built by the JSON encoder: a typed quote or brace stays inside its value.
QString bodyOf(const QStringList& keys, const QHash<QString, QString>& values, const QString& schoolId) {
  // Every listed key is written, with an empty string when nothing was typed for it. The school id
  // comes from the argument, not from the values. The admission number is copied from the student
  // number: "S17" typed once is sent under both keys.
  json::Json body = json::Json::object();
  for (const QString& key : keys) {
    const QString value = key == QLatin1String("school_id") ? schoolId
                          : key == QLatin1String("admission_number")
                              ? values.value(QStringLiteral("student_number"))
                              : values.value(key);
    body[key.toStdString()] = json::toStd(value);
  }
  return QString::fromStdString(body.dump());
}

// The key under which a rejected student number is looked up in the server's errors.
const QString kAdmissionNumber = QStringLiteral("admission_number");

}  // namespace

// The form is the connection's context, so the tap handler goes away with it. The handler keeps a
// reference to errors, which must therefore live at least as long as the form.
void addPersonField(Form& form, LaravelErrors& errors, FormField* field, const QString& key,
                    std::vector<Validator> checks) {
  if (key == QLatin1String("student_number")) {
    // Appended last, after the checks the caller passed in.
    checks.push_back(validators::server(&errors, kAdmissionNumber));
    QObject::connect(field, &FormField::tapped, &form, [&errors, field] {
      if (!errors.holds(kAdmissionNumber)) return;
      // The error is cleared before validating again, so that the new check no longer finds the
      // old answer. Validation runs only if the field already shows an error; a mere tap should
      // not bring one up.
      errors.clear(kAdmissionNumber);
      if (field->errorText()) field->validate();
    });
  }
  form.add(field, std::move(checks), key);
}

PeopleSide PeopleSide::forStudents(PeopleApi api) {
  PeopleSide s;
  s.students = true;
  s.title = QStringLiteral("Students");
  s.headers = AppLocales::studentsHeaders();
  s.addLabel = QStringLiteral("Add Students");
  s.singleLabel = QStringLiteral("Add Student");
  s.multipleLabel = QStringLiteral("Add Multiple Students");
  s.tableRoute = QStringLiteral("addStudents");
  s.tableTitle = QStringLiteral("Add Multiple Students");
  s.tableHeaders = AppLocales::studentsTH();
  // There is no admission number column, because bodyOf derives it. The keys are the same names
  // the body lists use, so a renamed key has to change in both places.
  s.columns = {
      {QStringLiteral("first_name"), QStringLiteral("First Name")},
      {QStringLiteral("last_name"), QStringLiteral("Last Name")},
      {QStringLiteral("student_number"), QStringLiteral("Student Number")},
      {QStringLiteral("password"), QStringLiteral("Password"), validators::kMaxPasswordLength, true}};
  s.formTitle = QStringLiteral("Add Student");
  s.addedOne = QStringLiteral("New Student added successfully.");
  s.deleteContent = QStringLiteral("Are you sure you want to delete this student from the system?");
  s.deleted = QStringLiteral("The student was successfully deleted.");
  s.noun = QStringLiteral("student");
  s.nounPlural = QStringLiteral("students");
  s.api = std::move(api);
  return s;
}

// Teachers have phone and email in place of a student number, so neither the copied admission
// number nor the special case in addPersonField applies to them.
PeopleSide PeopleSide::forTeachers(PeopleApi api) {
  PeopleSide s;
  s.students = false;
  s.title = QStringLiteral("Teachers");
  s.headers = AppLocales::teachersHeaders();
  s.addLabel = QStringLiteral("Add Teacher");
  s.singleLabel = QStringLiteral("Add Teacher");
  s.multipleLabel = QStringLiteral("Add Multiple Teachers");
  s.tableRoute = QStringLiteral("addTeachers");
  s.tableTitle = QStringLiteral("Add Multiple Teachers");
  s.tableHeaders = AppLocales::teachersTH();
  s.columns = {
      {QStringLiteral("first_name"), QStringLiteral("First Name")},
      {QStringLiteral("last_name"), QStringLiteral("Last Name")},
      {QStringLiteral("phone"), QStringLiteral("Phone Number"), 10},
      {QStringLiteral("email"), QStringLiteral("Email Address")},
      {QStringLiteral("password"), QStringLiteral("Password"), validators::kMaxPasswordLength, true}};
  s.formTitle = QStringLiteral("Add Teacher");
  s.addedOne = QStringLiteral("New Teacher added successfully.");
  s.deleteContent = QStringLiteral("Are you sure you want to delete this teacher from the system?");
  s.deleted = QStringLiteral("The teacher was successfully deleted.");
  s.noun = QStringLiteral("teacher");
  s.nounPlural = QStringLiteral("teachers");
  s.api = std::move(api);
  return s;
}

// Only a count of 1 takes the singular: "1 new student added successfully.", but "0 new students"
// and "3 new students".
QString PeopleSide::addedMany(int count) const {
  return QStringLiteral("%1 new %2 added successfully.").arg(count).arg(count == 1 ? noun : nounPlural);
}

// The key lists are static, so they are built on the first call and reused.
QString PeopleSide::formBody(const QHash<QString, QString>& values, const QString& schoolId) const {
  static const QStringList studentKeys = {
      QStringLiteral("first_name"),     QStringLiteral("last_name"), QStringLiteral("admission_number"),
      QStringLiteral("student_number"), QStringLiteral("school_id"), QStringLiteral("password")};
  static const QStringList teacherKeys = {QStringLiteral("first_name"), QStringLiteral("last_name"),
                                          QStringLiteral("phone"),      QStringLiteral("email"),
                                          QStringLiteral("school_id"),  QStringLiteral("password")};
  return bodyOf(students ? studentKeys : teacherKeys, values, schoolId);
}

// Holds the same keys as formBody for either side, differing only in the order they are handed to
// bodyOf. A field added to one body usually belongs in the other too.
QString PeopleSide::tableBody(const QHash<QString, QString>& values, const QString& schoolId) const {
  static const QStringList studentKeys = {
      QStringLiteral("first_name"),       QStringLiteral("last_name"),      QStringLiteral("school_id"),
      QStringLiteral("admission_number"), QStringLiteral("student_number"), QStringLiteral("password")};
  static const QStringList teacherKeys = {QStringLiteral("first_name"), QStringLiteral("last_name"),
                                          QStringLiteral("school_id"),  QStringLiteral("phone"),
                                          QStringLiteral("email"),      QStringLiteral("password")};
  return bodyOf(students ? studentKeys : teacherKeys, values, schoolId);
}

}  // namespace ovk::admin
