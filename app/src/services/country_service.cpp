/*
 * Fetches the country list without a token and turns it into Country values. The parser reports
 * bad input by throwing, and the request method turns that into a Failed value.
 */
#include "services/country_service.h"

#include "platform/http/http_client.h"

namespace ovk {

std::vector<Country> CountryService::countriesFromJson(const QString& text) {
  const auto body = json::Json::parse(text.toStdString(), nullptr, false);
  if (body.is_discarded()) throw json::ParseError("countries: not JSON");
  // Points at the array wherever it sits: the body itself, its "countries" or its "data". An
  // object with neither gives an empty list, while a value found there that is not an array
  // throws.
  const json::Json* list = &body;
  if (!body.is_array()) {
    list = json::find(json::requireObject(body, "countries"), "countries");
    if (list == nullptr) list = json::find(body, "data");
    if (list == nullptr) return {};
  }
  if (!list->is_array()) throw json::ParseError("countries: not a list");
  std::vector<Country> out;
  for (const auto& item : *list) out.push_back(Country::fromJson(item));
  return out;
}

QCoro::Task<ResultError<std::vector<Country>>> CountryService::getCountries() {
  const http::HttpResult result =
      co_await http::send(http::HttpRequest::get(QStringLiteral("/api/countries")).timeout(timeLimit));
  if (!result.hasResponse()) co_return Failed{result.failureModel()};
  const http::HttpResponse& response = result.response();
  if (response.status != 200) co_return Failed{response.statusModel()};
  try {
    co_return Succeed<std::vector<Country>>{countriesFromJson(response.text())};
  } catch (const std::exception& e) {
    co_return Failed{ErrorHelper::failure(Failure::format(QString::fromUtf8(e.what())))};
  }
}

}  // namespace ovk
