#include "dev_server.h"
#include "routes/signed_media.h"

#include <gtest/gtest.h>
#include <httplib.h>

namespace ovk::dev {
namespace {

TEST(SignedMediaTest, OnlyAGoodUnexpiredSignatureIsServed) {
  DevServer server;
  ASSERT_GT(server.start(0), 0);
  httplib::Client c("127.0.0.1", server.port());
  const std::string good = signedMediaPath("notes-1.pdf");
  const std::string expired = signedMediaPath("notes-1.pdf", std::chrono::seconds(-10));
  struct Row {
    std::string path;
    int status;
  };
  const Row rows[] = {
      {good, 200},
      {good.substr(0, good.size() - 1) + (good.back() == '0' ? "1" : "0"), 403},  // one digit off
      {"/signed-media/notes-1.pdf", 403},                                         // no signature
      {expired, 403},
      {signedMediaPath("missing.pdf"), 404},
  };
  for (const Row& row : rows) {
    auto res = c.Get(row.path);
    ASSERT_TRUE(res) << row.path;
    EXPECT_EQ(res->status, row.status) << row.path;
  }
  httplib::Headers range{{"Range", "bytes=0-3"}};
  auto part = c.Get(good, range);
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->body, "%PDF");
}

TEST(DevServerPaceTest, LargeBodiesComeAtThePace) {
  DevServer server;
  ASSERT_GT(server.start(0), 0);
  server.script("GET", "/big", Reply::text(200, std::string(256 * 1024, 'x')));
  server.script("GET", "/small", Reply::text(200, std::string(1000, 'y')));
  httplib::Client c("127.0.0.1", server.port());
  // Small bodies are not held back: at a byte a second this one would not
  // come before the client gives up.
  server.setPace(1);
  auto small = c.Get("/small");
  ASSERT_TRUE(small);
  EXPECT_EQ(small->body.size(), 1000u);
  server.setPace(1 << 20);
  const auto t1 = std::chrono::steady_clock::now();
  auto big = c.Get("/big");
  const auto t2 = std::chrono::steady_clock::now();
  ASSERT_TRUE(big);
  EXPECT_EQ(big->body.size(), 256u * 1024);
  EXPECT_GE(t2 - t1, std::chrono::milliseconds(200));  // a quarter of a second at 1 MiB/s
}

}  // namespace
}  // namespace ovk::dev
