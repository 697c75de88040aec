#include "core/models/promotion.h"

namespace ovk {

Promotion Promotion::fromJson(const json::Json& json) {
  json::requireObject(json, "promotion");
  json::array(json, "categories");  // not kept, but a value that is no list fails
  return {json::textOr(json, "id"), json::textOr(json, "title"), json::textOr(json, "media_type"),
          json::textOf(json, "signed_url"), json::textOf(json, "body")};
}

PromotionCategory PromotionCategory::fromJson(const json::Json& json) {
  json::requireObject(json, "promotion category");
  return {json::textOr(json, "id"), json::textOr(json, "code"), json::textOr(json, "name")};
}

}  // namespace ovk
