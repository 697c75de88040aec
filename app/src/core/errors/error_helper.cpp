/*
 * Chooses the message model for an error, first by code and then by kind of failure, and attaches
 * the raw error data to it.
 */
#include "core/errors/error_helper.h"

namespace ovk {

ErrorModel ErrorHelper::message() const {
  ErrorModel model = [this] {
    // A missing code becomes 0 and falls through to the failure kind. A 404 with a JSON body
    // matches neither and ends as the unhandled message.
    switch (_code.value_or(0)) {
      case 401:
        return ErrorMessagesEn::e401();
      case 422:
        return ErrorMessagesEn::e422();
      case 10061:
        return ErrorMessagesEn::unhandledException();
      case 10062:
        return ErrorMessagesEn::emptyFile();
      case 10063:
        return ErrorMessagesEn::pdfException();
      default:
        break;
    }
    if (const auto* f = std::get_if<Failure>(&_errors)) {
      if (f->kind == Failure::Kind::Connection) return ErrorMessagesEn::socketException();
      if (f->kind == Failure::Kind::Timeout) return ErrorMessagesEn::timeoutException();
    }
    return ErrorMessagesEn::unhandledException();
  }();
  model.errors = _errors;
  return model;
}

}  // namespace ovk
