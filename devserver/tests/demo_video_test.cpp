#include "model/demo_video.h"

#include "dev_server.h"
#include "routes/signed_media.h"

#include <gtest/gtest.h>
#include <httplib.h>

namespace ovk::dev {
namespace {

// The demo video comes whole, by range (players seek through ranges) and
// behind a signed address, as an MP4 file.
TEST(DemoVideoTest, IsServedAsMp4WholeAndByRange) {
  if (!demoVideoPath()) GTEST_SKIP() << "built without ffmpeg: no demo video";
  DevServer server;
  ASSERT_GT(server.start(0), 0);
  httplib::Client c("127.0.0.1", server.port());
  for (const std::string& path : {"/media/" + std::string(kDemoVideoFile), signedMediaPath(kDemoVideoFile)}) {
    SCOPED_TRACE(path);
    auto whole = c.Get(path);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->get_header_value("Content-Type"), "video/mp4");
    EXPECT_GT(whole->body.size(), 100'000u);
    EXPECT_EQ(whole->body.substr(4, 4), "ftyp");
    auto part = c.Get(path, httplib::Headers{{"Range", "bytes=4-7"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, "ftyp");
  }
}

}  // namespace
}  // namespace ovk::dev
