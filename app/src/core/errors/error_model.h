#pragma once

#include "core/errors/custom_snack_bar_type.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <variant>

namespace ovk {

// A failure caught while sending a request or reading its reply. `detail` is
// for developers; it never holds a secret.
struct Failure {
  enum class Kind {
    Connection,  // could not connect, or the connection was lost
    Timeout,     // the request's own time limit elapsed
    Format,      // a reply (or stored text) that could not be decoded or read
    Other,
  };
  Kind kind = Kind::Other;
  QString detail;

  static Failure connection(QString d) { return {Kind::Connection, std::move(d)}; }
  static Failure timeout(QString d) { return {Kind::Timeout, std::move(d)}; }
  static Failure format(QString d) { return {Kind::Format, std::move(d)}; }
  static Failure other(QString d) { return {Kind::Other, std::move(d)}; }
};

// The raw data behind an error: none, a decoded reply body, a text, or a
// caught failure.
using ErrorData = std::variant<std::monostate, nlohmann::ordered_json, QString, Failure>;

// What a screen shows for a failed operation; every field may be absent.
struct ErrorModel {
  std::optional<int> code;  // an HTTP status (401, 422) or a system code 10057..10063
  std::optional<QString> title;
  std::optional<QString> message;
  std::optional<int> duration;  // seconds
  std::optional<CustomSnackBarType> type;
  ErrorData errors;
  // The server no longer knows the session (a 401, and a refresh with the
  // same token refused): the app signs out; screens word it as such.
  bool sessionEnded = false;

  // A model with only a title and a message (the snack bar's defaults apply).
  static ErrorModel titled(QString title, QString message);

  // The reply's own words: the decoded body's "message" text, else the first
  // message under its "errors"; nothing when it names none (or the session
  // ended, whose words are the model's).
  std::optional<QString> replyMessage() const;
  // This model with the reply's words as its message, when it gives some; the
  // title stays the model's.
  ErrorModel withReplyMessage() const;

  // The decoded reply body, or nullptr when `errors` holds something else.
  const nlohmann::ordered_json* errorsJson() const { return std::get_if<nlohmann::ordered_json>(&errors); }
  const QString* errorsText() const { return std::get_if<QString>(&errors); }
  const Failure* failure() const { return std::get_if<Failure>(&errors); }
  // No answer came (a time-out, a lost connection): a change asked for may
  // have been applied or not, so only the server's state, read again, tells.
  bool outcomeUnknown() const {
    const Failure* f = failure();
    return f && (f->kind == Failure::Kind::Timeout || f->kind == Failure::Kind::Connection);
  }
};

// The system's English error models; each call gives a new model.
struct ErrorMessagesEn {
  static ErrorModel e401();
  static ErrorModel e422();
  static ErrorModel socketException();
  static ErrorModel timeoutException();
  static ErrorModel unhandledException();
  static ErrorModel emptyFile();
  static ErrorModel pdfException();
};

}  // namespace ovk
