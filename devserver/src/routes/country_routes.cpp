// GET /api/countries: the sign-up form's country list (no session needed).

#include "routes/route_modules.h"

#include <nlohmann/json.hpp>

namespace ovk::dev {

// Takes the model like the other register functions but leaves it unnamed, as the list is fixed
// and the handler needs no state.
void registerCountryRoutes(RouteTable& routes, DemoModel&) {
  routes.get("/api/countries", [](const RecordedRequest&) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    const char* countries[][3] = {{"1", "Kenya", "KE"},         {"2", "Uganda", "UG"},
                                  {"3", "Tanzania", "TZ"},      {"4", "Rwanda", "RW"},
                                  {"5", "United States", "US"}, {"6", "United Kingdom", "GB"}};
    // The ids are text, so the reply has "1" and not 1.
    for (const auto& c : countries) list.push_back({{"id", c[0]}, {"name", c[1]}, {"code", c[2]}});
    return jsonReply(200, nlohmann::ordered_json{{"data", list}}.dump());
  });
}

}  // namespace ovk::dev
