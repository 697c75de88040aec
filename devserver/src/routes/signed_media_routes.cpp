// The lesson media behind signed addresses: "/signed-media/<file>" with an
// "expires" time and a "sig" over the file and that time, as the media
// store of the real back end hands out. A wrong or expired signature is
// refused with 403, so clients meet the same failure as with stale links.
#include "routes/route_modules.h"
#include "routes/signed_media.h"

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace ovk::dev {

namespace {

// The stand-in's own key; the real store's key never reaches a client.
constexpr std::string_view kSigningKey = "ovk-devserver-media";

}  // namespace

std::string mediaSignature(const std::string& file, std::int64_t expires) {
  // FNV-1a over key, file and time: enough for a stand-in to tell a wrong
  // or stale link from a good one.
  std::uint64_t hash = 1469598103934665603ull;
  const std::string text = std::string(kSigningKey) + "|" + file + "|" + std::to_string(expires);
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

std::string signedMediaPath(const std::string& file, std::chrono::seconds lifetime) {
  const std::int64_t expires = nowSeconds() + lifetime.count();
  return "/signed-media/" + file + "?expires=" + std::to_string(expires) +
         "&sig=" + mediaSignature(file, expires);
}

void registerSignedMediaRoutes(RouteTable& routes, DemoModel& model) {
  routes.get("/signed-media/:file", [&model](const RecordedRequest& request) {
    const std::string file = request.param("file");
    const auto expires = request.queryParam("expires");
    const auto sig = request.queryParam("sig");
    std::int64_t until = 0;
    try {
      until = expires ? std::stoll(*expires) : 0;
    } catch (const std::exception&) {
      until = 0;
    }
    if (!sig || *sig != mediaSignature(file, until)) return messageReply(403, "Invalid signature.");
    if (until < nowSeconds()) return messageReply(403, "Signature expired.");
    const auto* media = model.mediaFile(file);
    if (!media) return messageReply(404, "Not found.");
    Reply reply = Reply::text(200, media->bytes, media->contentType);
    reply.honourRanges = true;
    return reply;
  });
}

}  // namespace ovk::dev
