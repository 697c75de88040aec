#pragma once

#include "demo_model.h"
#include "route_table.h"

#include <nlohmann/json.hpp>

namespace ovk::dev {

// Adds every area's demo routes (listed in route_modules.cpp).
void registerAllRoutes(RouteTable& routes, DemoModel& model);

// Helpers shared by the route modules.
Reply jsonReply(int status, const std::string& json);
Reply messageReply(int status, const std::string& message);  // {"message": "..."}
Reply unauthenticated();                                     // 401 {"message": "Unauthenticated."}
// 422 {"message": message, "errors": {field: [message]}}
Reply validationReply(const std::string& field, const std::string& message);
// A request body as a JSON object; {} when it is none or not an object.
nlohmann::ordered_json objectBody(const RecordedRequest& request);
// A body's text field; empty when it is absent or not a text.
std::string textOrEmpty(const nlohmann::ordered_json& body, const char* key);

// The school's current subscription as the user and school replies carry it,
// or null when it has none (routes/admin_routes.cpp).
nlohmann::ordered_json schoolSubscriptionJson(const DemoModel& model, const DemoSchool& school);
// A billing transaction with its subscription.
nlohmann::ordered_json transactionSubscriptionJson(const DemoModel& model, const std::string& subscriptionId);

}  // namespace ovk::dev
