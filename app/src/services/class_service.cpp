/*
 * Fetches the classes with their subjects, turns them into shared models and puts them in a local
 * box. The whole list must parse before the first write, so one bad item fails the call and leaves
 * the box as it was. Storing is a side effect: the caller gets the fetched list whether or not it
 * works.
 */
#include "services/class_service.h"

#include "json/json.h"
#include "models/class_model.h"
#include "platform/http/http_client.h"
#include "services/token_service.h"
#include "shared/helpers/error_helper.h"
#include "vorn/boxes/boxes.h"

namespace ovk {

ClassService::ClassService() : ClassService(std::make_shared<TokenService>()) {}
ClassService::ClassService(std::shared_ptr<TokenService> tokens) : _tokens(std::move(tokens)) {}

QCoro::Task<ResultError<std::vector<std::shared_ptr<ClassModel>>>> ClassService::getClassesWithSubjects() const {
  // This copy keeps the token service alive through the wait, even if this object is destroyed
  // meanwhile.
  const auto tokens = _tokens;
  const std::optional<Token> token = co_await tokens->token();
  if (!token) co_return Failed{ErrorMessagesEn::e401()};
  const http::HttpResult result = co_await http::send(
      http::HttpRequest::get(QStringLiteral("/api/classes/with/subjects")).bearer(token->accessToken.value_or(QString())));
  if (!result.hasResponse()) co_return Failed{result.failureModel()};
  const http::HttpResponse& response = result.response();
  if (response.status != 200) co_return Failed{response.statusModel()};
  std::vector<std::shared_ptr<ClassModel>> classes;
  try {
    const json::Json body = json::parse(json::toStd(response.text()));
    // A missing "data" makes at() throw, so it ends in the same format failure as a "data" that is
    // not a list.
    const json::Json& data = json::requireObject(body, "classes reply").at("data");
    if (!data.is_array()) throw json::ParseError("\"data\" is not a list");
    for (const auto& item : data) classes.push_back(ClassModel::fromJson(item));
  } catch (const std::exception& e) {
    co_return Failed{ErrorHelper::failure(Failure::format(QString::fromUtf8(e.what())))};
  }
  // Each class under its id; the writes are not waited for and a failing
  // one does not change the answer.
  try {
    auto box = Boxes::classModels();
    for (const auto& c : classes) {
      // A class without an id has no key to store it under; it is still part of the returned list.
      if (c && c->id) (void)box.put(vorn::Key(*c->id), c);
    }
  } catch (const std::exception&) {
  }
  co_return Succeed<std::vector<std::shared_ptr<ClassModel>>>{std::move(classes)};
}

}  // namespace ovk
