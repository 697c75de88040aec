/*
 * Supplies what differs between the student and teacher pages: texts, table headers, input
 * columns, routes, request keys and the API object. forStudents and forTeachers start from the
 * shared wording, then fill in their own parts, so code such as the people list can work from one
 * PeopleSide without asking which side it has. The key lists drive the request bodies: formBody
 * and tableBody hand theirs to the same encoder, which takes the school id separately from the
 * typed values.
 */
#include "ui/admin/people/people_side.h"

#include "core/json/json.h"
#include "core/shared/i10n/app_locales.h"
#include "ui/shared/form/ui/form.h"

namespace ovk::admin {

namespace {

// The bodies are built by the JSON encoder: a typed quote or brace stays inside its value.
QString bodyOf(const QStringList& keys, const QHash<QString, QString>& values, const QString& schoolId) {
  // The keys alone decide what is sent: a value whose key is not listed is left out, and a listed
  // key without a value is sent as an empty string. A student number "S7" goes out twice, as
  // student_number and as admission_number, while school_id comes from the argument even if the
  // values hold one.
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

const QString kAdmissionNumber = QStringLiteral("admission_number");

// The texts both sides word alike around the person's noun ("student", "students").
PeopleSide worded(const QString& noun, const QString& nounPlural) {
  // A QString, not a string builder over the temporaries that die with the call.
  const auto capital = [](const QString& word) -> QString { return word.left(1).toUpper() + word.mid(1); };
  // Only the wording is filled in here; the caller must still set the headers, columns, keys,
  // routes, add label and API. With "student" and "students", the title becomes "Students" and
  // singleLabel "Add Student".
  PeopleSide s;
  s.title = capital(nounPlural);
  s.singleLabel = QStringLiteral("Add ") + capital(noun);
  s.multipleLabel = QStringLiteral("Add Multiple ") + capital(nounPlural);
  s.tableTitle = s.multipleLabel;
  s.formTitle = s.singleLabel;
  s.addedOne = QStringLiteral("New %1 added successfully.").arg(capital(noun));
  s.deleteContent = QStringLiteral("Are you sure you want to delete this %1 from the system?").arg(noun);
  s.deleted = QStringLiteral("The %1 was successfully deleted.").arg(noun);
  s.addUnknown = QStringLiteral(
                     "No answer came, so it is not known whether the %1 was added. Submit again: the list is "
                     "checked first, so no one is added twice.")
                     .arg(noun);
  s.deleteUnknown =
      QStringLiteral(
          "No answer came, so it is not known whether the %1 was deleted. Delete again: the list "
          "is checked first.")
          .arg(noun);
  // The nouns are kept in lower case for use inside sentences, as addedOf does.
  s.noun = noun;
  s.nounPlural = nounPlural;
  return s;
}

}  // namespace

void addPersonField(Form& form, LaravelErrors&, FormField* field, const QString& key,
                    std::vector<Validator> checks) {
  QStringList keys{key};
  // bodyOf sends the student number under two keys, so its one field is registered under both.
  if (key == QLatin1String("student_number")) keys << kAdmissionNumber;
  form.add(field, std::move(checks), keys);
}

PeopleSide PeopleSide::forStudents(PeopleApi api) {
  PeopleSide s = worded(QStringLiteral("student"), QStringLiteral("students"));
  s.students = true;
  s.headers = AppLocales::studentsHeaders();
  s.addLabel = QStringLiteral("Add Students");
  s.tableRoute = QStringLiteral("addStudents");
  s.tableHeaders = AppLocales::studentsTH();
  // These are the values a person types. admission_number and school_id appear only in the key
  // lists, because bodyOf derives them.
  s.columns = {
      {QStringLiteral("first_name"), QStringLiteral("First Name")},
      {QStringLiteral("last_name"), QStringLiteral("Last Name")},
      {QStringLiteral("student_number"), QStringLiteral("Student Number")},
      {QStringLiteral("password"), QStringLiteral("Password"), validators::kMaxPasswordLength, true}};
  s.formKeys = {QStringLiteral("first_name"),       QStringLiteral("last_name"),
                QStringLiteral("admission_number"), QStringLiteral("student_number"),
                QStringLiteral("school_id"),        QStringLiteral("password")};
  // Holds the same six names as formKeys in another order. A new field must be added to both lists
  // if both requests are to carry it.
  s.tableKeys = {QStringLiteral("first_name"),     QStringLiteral("last_name"),
                 QStringLiteral("school_id"),      QStringLiteral("admission_number"),
                 QStringLiteral("student_number"), QStringLiteral("password")};
  s.api = std::move(api);
  return s;
}

PeopleSide PeopleSide::forTeachers(PeopleApi api) {
  PeopleSide s = worded(QStringLiteral("teacher"), QStringLiteral("teachers"));
  s.students = false;
  s.headers = AppLocales::teachersHeaders();
  // Set per side because the wording differs: singular here, plural for students, so worded cannot
  // derive it from the nouns.
  s.addLabel = QStringLiteral("Add Teacher");
  s.tableRoute = QStringLiteral("addTeachers");
  s.tableHeaders = AppLocales::teachersTH();
  s.columns = {
      {QStringLiteral("first_name"), QStringLiteral("First Name")},
      {QStringLiteral("last_name"), QStringLiteral("Last Name")},
      {QStringLiteral("phone"), QStringLiteral("Phone Number"), 10},
      {QStringLiteral("email"), QStringLiteral("Email Address")},
      {QStringLiteral("password"), QStringLiteral("Password"), validators::kMaxPasswordLength, true}};
  // There is no student_number or admission_number here, so the copying in bodyOf does not apply
  // to teachers.
  s.formKeys = {QStringLiteral("first_name"), QStringLiteral("last_name"), QStringLiteral("phone"),
                QStringLiteral("email"),      QStringLiteral("school_id"), QStringLiteral("password")};
  s.tableKeys = {QStringLiteral("first_name"), QStringLiteral("last_name"), QStringLiteral("school_id"),
                 QStringLiteral("phone"),      QStringLiteral("email"),     QStringLiteral("password")};
  s.api = std::move(api);
  return s;
}

QString PeopleSide::addedMany(int /*count*/) const {
  // The text is the same for any count; for students it reads "New Students added successfully."
  return QStringLiteral("New %1 added successfully.").arg(title);
}

QString PeopleSide::addedOf(int created, int of) const {
  // The verb follows the number created, not the total: 1 of 5 gives "1 of 5 students was added",
  // while 0 or 3 gives "were". The last arg call fills %3 and %4 together.
  return QStringLiteral("%1 of %2 %3 %4 added")
      .arg(created)
      .arg(of)
      .arg(nounPlural, created == 1 ? QStringLiteral("was") : QStringLiteral("were"));
}

QString PeopleSide::formBody(const QHash<QString, QString>& values, const QString& schoolId) const {
  return bodyOf(formKeys, values, schoolId);
}

QString PeopleSide::tableBody(const QHash<QString, QString>& values, const QString& schoolId) const {
  return bodyOf(tableKeys, values, schoolId);
}

}  // namespace ovk::admin
