/*
 * Joins the route registration of the separate areas into one call and gives the route modules
 * shared helpers for JSON. Registration passes the same route table and model to each area in
 * turn. On the way in, objectBody turns whatever a client sent into an object and textOrEmpty
 * picks texts out of it; on the way out, the reply helpers dump a small object and pair it with a
 * status.
 */
#include "routes/route_modules.h"

#include <nlohmann/json.hpp>

namespace ovk::dev {

// One line per area; each lives in routes/<area>_routes.cpp.
void registerMediaRoutes(RouteTable&, DemoModel&);
void registerSignedMediaRoutes(RouteTable&, DemoModel&);
void registerPaymentRoutes(RouteTable&, DemoModel&);
void registerSchoolRoutes(RouteTable&, DemoModel&);
void registerCountryRoutes(RouteTable&, DemoModel&);
void registerAuthRoutes(RouteTable&, DemoModel&);
void registerClassRoutes(RouteTable&, DemoModel&);
void registerFileRoutes(RouteTable&, DemoModel&);
void registerLessonTrackingRoutes(RouteTable&, DemoModel&);
void registerLearningRoutes(RouteTable&, DemoModel&);
void registerPromotionsRoutes(RouteTable&, DemoModel&);
void registerAdminRoutes(RouteTable&, DemoModel&);

// A new area needs a declaration above and a call here; the declaration alone adds no routes.
void registerAllRoutes(RouteTable& routes, DemoModel& model) {
  registerMediaRoutes(routes, model);
  registerSignedMediaRoutes(routes, model);
  registerPaymentRoutes(routes, model);
  registerSchoolRoutes(routes, model);
  registerCountryRoutes(routes, model);
  registerAuthRoutes(routes, model);
  registerClassRoutes(routes, model);
  registerFileRoutes(routes, model);
  registerLessonTrackingRoutes(routes, model);
  registerLearningRoutes(routes, model);
  registerPromotionsRoutes(routes, model);
  registerAdminRoutes(routes, model);
}

Reply jsonReply(int status, const std::string& json) { return Reply::json(status, json); }

// Field "email" with message "Taken" gives {"message": "Taken", "errors": {"email": ["Taken"]}}.
Reply validationReply(const std::string& field, const std::string& message) {
  return jsonReply(422,
                   nlohmann::ordered_json{{"message", message},
                                          {"errors", {{field, nlohmann::ordered_json::array({message})}}}}
                       .dump());
}

nlohmann::ordered_json objectBody(const RecordedRequest& request) {
  // With exceptions switched off, malformed text parses to a discarded value, which is no object
  // and so becomes {} as well.
  auto body = nlohmann::ordered_json::parse(request.body, nullptr, false);
  return body.is_object() ? body : nlohmann::ordered_json::object();
}

std::string textOrEmpty(const nlohmann::ordered_json& body, const char* key) {
  const auto it = body.find(key);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Reply messageReply(int status, const std::string& message) {
  return Reply::json(status, nlohmann::ordered_json{{"message", message}}.dump());
}

Reply unauthenticated() { return messageReply(401, "Unauthenticated."); }

}  // namespace ovk::dev
