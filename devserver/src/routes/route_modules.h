#pragma once

#include "demo_model.h"
#include "route_table.h"

namespace ovk::dev {

// Adds every area's demo routes (listed in route_modules.cpp).
void registerAllRoutes(RouteTable& routes, DemoModel& model);

// Helpers shared by the route modules.
Reply jsonReply(int status, const std::string& json);
Reply messageReply(int status, const std::string& message);  // {"message": "..."}
Reply unauthenticated();                                      // 401 {"message": "Unauthenticated."}

}  // namespace ovk::dev
