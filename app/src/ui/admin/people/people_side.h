#pragma once

#include "core/admin/flows/people_api.h"
#include "core/shared/form/validators.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace ovk {
class Form;
class FormField;
class LaravelErrors;
}  // namespace ovk

namespace ovk::admin {

// Everything in which the students' pages differ from the teachers' pages:
// texts, columns, request bodies and the service calls.
struct PeopleSide {
  // A cell of the table page (and a column of a CSV file).
  struct Column {
    QString key;  // the request key
    QString hint;
    int maxLength = 191;
    bool password = false;
  };

  bool students = true;
  QString title;        // the list's bar
  QStringList headers;  // the list's columns
  QString addLabel;     // the add menu's label and tooltip
  QString singleLabel;  // its entries
  QString multipleLabel;
  QString tableRoute;  // the table page's route name
  QString tableTitle;
  QStringList tableHeaders;  // "#", the columns, ""
  std::vector<Column> columns;
  QStringList formKeys;   // the popup form's request keys, in the body's order
  QStringList tableKeys;  // the table page's request keys of one row, likewise
  QString formTitle;
  QString addedOne;       // after one person was added
  QString deleteContent;  // the delete dialog's question
  QString deleted;        // after a delete
  // When no answer came to a create or a delete, and the list did not show it done.
  QString addUnknown;
  QString deleteUnknown;
  QString noun;        // "student"
  QString nounPlural;  // "students"
  PeopleApi api;

  static PeopleSide forStudents(PeopleApi api = PeopleApi::students());
  static PeopleSide forTeachers(PeopleApi api = PeopleApi::teachers());

  // "New Students added successfully.", however many were added.
  QString addedMany(int count) const;
  // What a run that stopped early added: "33 of 300 students were added".
  QString addedOf(int created, int of) const;
  // The popup form's body, keys in the form's order; `values` by request key.
  QString formBody(const QHash<QString, QString>& values, const QString& schoolId) const;
  // The table page's body of one row, keys in the table's order.
  QString tableBody(const QHash<QString, QString>& values, const QString& schoolId) const;
};

// Adds a person's field to `form` with its checks and the server's message
// for `key`. The student number also shows (and claims, so that no other
// place repeats it) the server's "admission_number", the key under which the
// server checks it, and a tap clears both. The form reads `errors` already.
void addPersonField(Form& form, LaravelErrors& errors, FormField* field, const QString& key,
                    std::vector<Validator> checks);

inline const QString kSuccessTitle = QStringLiteral("Request was Successfully.");

}  // namespace ovk::admin
