#pragma once

#include "core/platform/http/http_response.h"

namespace ovk::json {
struct ListItems;
}

namespace ovk::http {

// The body parsed as HttpResponse::json() parses it, the items of `list`
// handed over as json::parse tells.
ResultError<nlohmann::ordered_json> jsonWithList(const HttpResponse& response, const json::ListItems& list);

}  // namespace ovk::http
