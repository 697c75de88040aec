#pragma once

#include "core/errors/error_model.h"

#include <optional>

namespace ovk {

// Maps a code (an HTTP status or a system code) and the raw error data to the
// model a screen shows. The code wins for 401, 422, 10061, 10062 and 10063;
// otherwise the kind of failure in `errors` decides.
class ErrorHelper {
 public:
  ErrorHelper(std::optional<int> code, ErrorData errors) : _code(code), _errors(std::move(errors)) {}

  ErrorModel message() const;

  // The failure model: something thrown while sending or reading, no code.
  static ErrorModel failure(Failure failure) {
    return ErrorHelper(std::nullopt, std::move(failure)).message();
  }
  // The status model: a reply status the operation does not accept, with the
  // decoded body.
  static ErrorModel status(int code, nlohmann::ordered_json body) {
    return ErrorHelper(code, std::move(body)).message();
  }

 private:
  std::optional<int> _code;
  ErrorData _errors;
};

}  // namespace ovk
