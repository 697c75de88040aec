/*
 * Fetches the sign-up countries without a token and decodes them from one of three body shapes.
 * The text and request entry points share countriesOf, so both accept the same replies.
 */
#include "core/services/country_service.h"

#include "core/services/service_support.h"

namespace ovk {

std::vector<Country> CountryService::countriesFromJson(const QString& text) {
  return countriesOf(json::parse(json::toStd(text)));
}

std::vector<Country> CountryService::countriesOf(const json::Json& body) {
  const json::Json* list = &body;
  if (!body.is_array()) {
    list = json::find(json::requireObject(body, "countries"), "countries");
    // Tried only when "countries" is absent: {"countries": {}, "data": []} throws below instead of
    // falling back to "data".
    if (list == nullptr) list = json::find(body, "data");
    if (list == nullptr) return {};
  }
  if (!list->is_array()) throw json::ParseError("countries: not a list");
  std::vector<Country> out;
  for (const auto& item : *list) out.push_back(Country::fromJson(item));
  return out;
}

QCoro::Task<ResultError<std::vector<Country>>> CountryService::getCountries() {
  co_return co_await service::fetch<std::vector<Country>>(
      http::HttpRequest::get(QStringLiteral("/api/countries")).timeout(timeLimit), service::statusModelRule(),
      &CountryService::countriesOf);
}

}  // namespace ovk
