#pragma once

#include "core/errors/result_error.h"
#include "core/models/country.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <vector>

namespace ovk {

// The countries of the sign-up form; needs no session.
class CountryService final {
 public:
  CountryService() = default;
  Q_DISABLE_COPY_MOVE(CountryService)
  static constexpr std::chrono::milliseconds kTimeLimit{10000};
  // Test seam for the time limit.
  static inline std::chrono::milliseconds timeLimit = kTimeLimit;

  QCoro::Task<ResultError<std::vector<Country>>> getCountries();

  // A bare list, or the list under "countries", else under "data"; neither
  // gives an empty list. Throws json::ParseError for another shape.
  static std::vector<Country> countriesFromJson(const QString& text);
  // The same over the decoded body.
  static std::vector<Country> countriesOf(const json::Json& body);
};

}  // namespace ovk
