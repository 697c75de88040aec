#pragma once

#include "core/shared/form/laravel_errors.h"
#include "ui/shared/form/ui/form_field.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <initializer_list>
#include <optional>
#include <vector>

namespace ovk {

// One form: its fields with their checks, validated in full on submission.
// Only fields shown within `root` are validated (a hidden field never blocks
// a submission; `root` itself may be hidden, as an inactive step is).
// The server's messages come from the LaravelErrors the form state owns:
// a field given a server key shows the message for it after its own checks,
// and drops it when the user presses into the field.
class Form : public QObject {
  Q_OBJECT

 public:
  Form(QWidget* root, LaravelErrors* errors);

  // Adds a field with its own checks (in order) and, when `serverKey` is not
  // empty, the server's message for that key after them.
  void add(FormField* field, std::vector<Validator> checks, const QString& serverKey = {});
  // The same with the server's messages for several keys, in order: a field
  // that stands for more than one of the server's names shows (and claims)
  // them all.
  void add(FormField* field, std::vector<Validator> checks, const QStringList& serverKeys);

  // Validates every shown field; true when all pass.
  bool validate();
  // Hides every message (e.g. when a form is reset).
  void clearMessages();

  // The server keys its fields read.
  QStringList serverKeys() const;

 private:
  struct Entry {
    QPointer<FormField> field;
    QStringList serverKeys;
  };
  bool shown(const FormField* field) const;

  QPointer<QWidget> _root;
  LaravelErrors* _errors;
  std::vector<Entry> _entries;
};

// The first server message under a key that none of `forms` reads, so that a
// 422 about something no field shows still tells the user something.
std::optional<QString> unclaimedServerMessage(const LaravelErrors& errors,
                                              std::initializer_list<const Form*> forms);

}  // namespace ovk
