// Media files of the demo lessons, whole or by byte range.
#include "routes/route_modules.h"

namespace ovk::dev {

void registerMediaRoutes(RouteTable& routes, DemoModel& model) {
  routes.get("/media/:file", [&model](const RecordedRequest& request) {
    const auto* file = model.mediaFile(request.param("file"));
    if (!file) return messageReply(404, "Not found.");
    Reply reply = Reply::text(200, file->bytes, file->contentType);
    reply.honourRanges = true;
    return reply;
  });
}

}  // namespace ovk::dev
