/*
 * Makes the fixed error models for known failures and finds a readable message in a server's
 * reply. The fixed models leave `errors` empty; once a decoded reply body is put there,
 * withReplyMessage gives a copy that carries the reply's own words when it has some. Neither reply
 * method changes the model it is called on.
 */
#include "core/errors/error_model.h"

namespace ovk {
namespace {

ErrorModel make(int code, const char* title, const char* message, const CustomSnackBarType& type) {
  ErrorModel m;
  m.code = code;
  // The texts are read as Latin-1, so a literal with UTF-8 characters outside ASCII would come out
  // garbled.
  m.title = QString::fromLatin1(title);
  m.message = QString::fromLatin1(message);
  m.duration = 10;
  m.type = type;
  return m;
}

}  // namespace

ErrorModel ErrorModel::titled(QString title, QString message) {
  ErrorModel m;
  m.title = std::move(title);
  m.message = std::move(message);
  return m;
}

std::optional<QString> ErrorModel::replyMessage() const {
  const nlohmann::ordered_json* body = errorsJson();
  if (sessionEnded || body == nullptr || !body->is_object()) return std::nullopt;
  const auto textOf = [](const nlohmann::ordered_json& v) -> std::optional<QString> {
    if (!v.is_string() || v.get_ref<const std::string&>().empty()) return std::nullopt;
    return QString::fromStdString(v.get<std::string>());
  };
  // A "message" that is empty or not a text does not end the search; it falls through to "errors".
  if (const auto it = body->find("message"); it != body->end()) {
    if (auto text = textOf(*it)) return text;
  }
  const auto errors = body->find("errors");
  if (errors == body->end() || !errors->is_object()) return std::nullopt;
  // The ordered JSON keeps the reply's own order, so the first field sent wins:
  // {"email":["Taken"],"name":["Short"]} gives "Taken". Only the front of a list is tried; when it
  // is empty or no text, the search moves to the next field, not to the next message of that list.
  for (const auto& entry : errors->items()) {
    const auto& messages = entry.value();
    if (auto text = textOf(messages)) return text;
    if (messages.is_array() && !messages.empty()) {
      if (auto text = textOf(messages.front())) return text;
    }
  }
  return std::nullopt;
}

ErrorModel ErrorModel::withReplyMessage() const {
  ErrorModel model = *this;
  if (auto text = replyMessage()) model.message = std::move(text);
  return model;
}

ErrorModel ErrorMessagesEn::e401() {
  return make(401, "Unauthenticated", "Unauthenticated", CustomSnackBarType::danger());
}

ErrorModel ErrorMessagesEn::e422() {
  return make(422, "Form validation error!", "Form validation error!", CustomSnackBarType::help());
}

ErrorModel ErrorMessagesEn::socketException() {
  return make(10057, "Server connection failed.", "Unable to connect to Server.",
              CustomSnackBarType::danger());
}

ErrorModel ErrorMessagesEn::timeoutException() {
  return make(10060, "Request timed out.", "Server took too long to respond.", CustomSnackBarType::danger());
}

ErrorModel ErrorMessagesEn::unhandledException() {
  return make(10061, "An error has occurred.", "Something went wrong, please try again later.",
              CustomSnackBarType::danger());
}

ErrorModel ErrorMessagesEn::emptyFile() {
  return make(10062, "File cannot be empty.",
              "File provided is either empty or does not meet minimum data requirements.",
              CustomSnackBarType::danger());
}

ErrorModel ErrorMessagesEn::pdfException() {
  return make(10063, "Unhandled PDF Exception.", "Unhandled PDF Exception.", CustomSnackBarType::danger());
}

}  // namespace ovk
