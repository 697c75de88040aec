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
}

Reply jsonReply(int status, const std::string& json) { return Reply::json(status, json); }

Reply messageReply(int status, const std::string& message) {
  return Reply::json(status, nlohmann::ordered_json{{"message", message}}.dump());
}

Reply unauthenticated() { return messageReply(401, "Unauthenticated."); }

}  // namespace ovk::dev
