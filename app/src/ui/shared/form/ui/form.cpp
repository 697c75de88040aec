/*
 * Ties a form's fields to their checks and to the server's messages. add() joins both kinds of
 * check into the field's one validator, which validate() later runs. The LaravelErrors object is
 * shared and not owned, so it must outlive the form's use of it.
 */
#include "ui/shared/form/ui/form.h"

namespace ovk {

Form::Form(QWidget* root, LaravelErrors* errors) : QObject(root), _root(root), _errors(errors) {}

void Form::add(FormField* field, std::vector<Validator> checks, const QString& serverKey) {
  add(field, std::move(checks), serverKey.isEmpty() ? QStringList() : QStringList{serverKey});
}

void Form::add(FormField* field, std::vector<Validator> checks, const QStringList& serverKeys) {
  for (const QString& key : serverKeys) checks.push_back(validators::server(_errors, key));
  if (!serverKeys.isEmpty()) {
    // Pressing into the field drops the server's messages; its own checks stay.
    connect(field, &FormField::tapped, this, [this, field, serverKeys] {
      // Validates again only if a server message was dropped and the field shows a message;
      // otherwise a press into an untouched field would bring up its own checks' errors.
      bool held = false;
      for (const QString& key : serverKeys) {
        if (!_errors->holds(key)) continue;
        _errors->clear(key);
        held = true;
      }
      if (held && field->errorText()) field->validate();
    });
  }
  field->setValidator(validators::all(std::move(checks)));
  _entries.push_back({field, serverKeys});
}

bool Form::shown(const FormField* field) const {
  return _root && (field == _root || field->isVisibleTo(_root));
}

bool Form::validate() {
  bool ok = true;
  for (const auto& entry : _entries) {
    if (!entry.field) continue;
    if (!shown(entry.field)) {
      entry.field->setErrorText(std::nullopt);
      continue;
    }
    // The field's validate() stands before `ok`, so a failure earlier in the form does not stop
    // later fields from showing their messages.
    ok = entry.field->validate() && ok;
  }
  return ok;
}

void Form::clearMessages() {
  for (const auto& entry : _entries) {
    if (entry.field) entry.field->setErrorText(std::nullopt);
  }
}

QStringList Form::serverKeys() const {
  QStringList keys;
  for (const auto& entry : _entries) {
    // A deleted field no longer claims its keys, so their messages can come out of
    // unclaimedServerMessage().
    if (entry.field) keys += entry.serverKeys;
  }
  return keys;
}

std::optional<QString> unclaimedServerMessage(const LaravelErrors& errors,
                                              std::initializer_list<const Form*> forms) {
  QStringList read;
  for (const Form* form : forms) read += form->serverKeys();
  for (const QString& key : errors.keys()) {
    if (read.contains(key)) continue;
    if (auto message = errors.get(key)) return message;
  }
  return std::nullopt;
}

}  // namespace ovk
