/*
 * Asks a running DevServer for signed media paths and checks that the signature is judged before
 * the file is served, whole or in part.
 */
#include <httplib.h>

#include <gtest/gtest.h>

#include "dev_server.h"
#include "routes/signed_media.h"

namespace ovk::dev {
namespace {

TEST(SignedMediaTest, OnlyAGoodUnexpiredSignatureIsServed) {
  DevServer server;
  ASSERT_GT(server.start(0), 0);
  httplib::Client c("127.0.0.1", server.port());
  const std::string good = signedMediaPath("notes-1.pdf");
  // A negative lifetime puts the expiry in the past, so the test need not wait.
  const std::string expired = signedMediaPath("notes-1.pdf", std::chrono::seconds(-10));
  struct Row {
    std::string path;
    int status;
  };
  // The altered row turns a final 0 into 1 and anything else into 0, so it always differs from the
  // good path.
  const Row rows[] = {
      {good, 200},
      {good.substr(0, good.size() - 1) + (good.back() == '0' ? "1" : "0"), 403},  // one digit off
      {"/signed-media/notes-1.pdf", 403},                                        // no signature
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

}  // namespace
}  // namespace ovk::dev
