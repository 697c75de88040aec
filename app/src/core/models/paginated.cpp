/*
 * Reads the six paging numbers from the "meta" object of a list reply and writes them out again as
 * JSON.
 */
#include "core/models/paginated.h"

namespace ovk {

Paginated Paginated::fromJson(const json::Json& body) {
  const json::Json* meta = json::object(json::requireObject(body, "list reply"), "meta");
  if (meta == nullptr) throw json::ParseError("list reply: \"meta\" missing");
  Paginated p;
  p.currentPage = json::integer(*meta, "current_page");
  p.from = json::integer(*meta, "from");
  p.lastPage = json::integer(*meta, "last_page");
  p.perPage = json::integer(*meta, "per_page");
  p.to = json::integer(*meta, "to");
  p.total = json::integer(*meta, "total");
  return p;
}

json::Json Paginated::toJson() const {
  // No "meta" wrapper is written, so this output cannot go straight back into fromJson, which
  // would throw.
  json::Json out = json::Json::object();
  out["current_page"] = json::of(currentPage);
  out["from"] = json::of(from);
  out["last_page"] = json::of(lastPage);
  out["per_page"] = json::of(perPage);
  out["to"] = json::of(to);
  out["total"] = json::of(total);
  return out;
}

}  // namespace ovk
