/*
 * Starts a real DevServer on the loopback address, sends it requests with httplib and checks both
 * what the client receives and what the server recorded. The fixture gives each of its tests a new
 * server, and a test that needs a particular reply scripts it before sending. Requests that stall
 * or wait would block the test itself, so they run in std::async while the test waits for a sign
 * that they are under way, then releases or stops the server. The generated media is checked byte
 * by byte without a server.
 */
#include "dev_server.h"

#include "demo_model.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <future>
#include <thread>

namespace ovk::dev {
namespace {

using namespace std::chrono_literals;

// When a wait gives up: not a bound on how long the server may take (a busy
// machine is slow), only where a test that waits for what never comes fails.
constexpr auto kGiveUp = 120s;

class DevServerLib : public ::testing::Test {
 protected:
  // Port 0 leaves the choice to the system, so test runs do not compete for one port; client()
  // reads the result from port(). A fatal failure here makes gtest skip the test body.
  void SetUp() override { ASSERT_GT(server.start(0), 0); }
  httplib::Client client() {
    httplib::Client c("127.0.0.1", server.port());
    c.set_read_timeout(kGiveUp);  // a fault must never hang a test
    return c;
  }
  // True once a request for `path` has arrived (false if it gave up).
  bool waitForRequest(const std::string& path) {
    const auto giveUp = std::chrono::steady_clock::now() + kGiveUp;
    while (!server.lastRequest(path) && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(10ms);
    // Asks once more instead of trusting the loop's exit, so a request that lands just at the
    // deadline still counts.
    return server.lastRequest(path).has_value();
  }
  DevServer server;
};

TEST_F(DevServerLib, RecordsEveryRequestAsSent) {
  auto c = client();
  // The escapes tell raw from decoded: the path and query are recorded as sent, and only
  // queryParam() turns a%2Bb into a+b. Nothing is scripted here, so the 404 also shows that
  // unanswered paths are recorded.
  auto res = c.Post("/api/items/a%2Fb?x=1&y=a%2Bb", {{"X-Probe", "yes"}}, "{\"k\":1}", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
  auto recorded = server.lastRequest("/api/items/a%2Fb");
  ASSERT_TRUE(recorded);
  EXPECT_EQ(recorded->method, "POST");
  EXPECT_EQ(recorded->query, "x=1&y=a%2Bb");
  EXPECT_EQ(recorded->queryParam("y"), "a+b");
  EXPECT_EQ(recorded->header("x-probe"), "yes");
  EXPECT_EQ(recorded->body, "{\"k\":1}");
  // The client sent no such header, so the record must not show one.
  EXPECT_FALSE(recorded->header("REMOTE_ADDR"));
}

TEST_F(DevServerLib, ScriptsMatchParamsCountTimesAndLaterOnesWin) {
  server.script("GET", "/api/topics/:id", [](const RecordedRequest& r) {
    return Reply::json(200, "{\"id\":\"" + r.param("id") + "\"}");
  });
  // The count of 1 makes this newer script answer a single request, after which the older one
  // applies again: the first GET gets 503, the second 200.
  server.script("GET", "/api/topics/:id", Reply::json(503, "{}"), 1);
  auto c = client();
  EXPECT_EQ(c.Get("/api/topics/7")->status, 503);
  auto second = c.Get("/api/topics/7%20a");
  EXPECT_EQ(second->status, 200);
  EXPECT_EQ(second->body, "{\"id\":\"7 a\"}");
  EXPECT_EQ(c.Get("/api/topics/")->status, 404);  // an empty segment is no id
  server.clearScripts();
  EXPECT_EQ(c.Get("/api/topics/7")->status, 404);
  // Four GETs were sent, two of them answered 404. Clearing the scripts leaves the record of
  // requests alone.
  EXPECT_EQ(server.requests().size(), 4u);
}

TEST_F(DevServerLib, ExtraHeadersAndStatusPassThrough) {
  Reply redirect = Reply::json(302, "");
  redirect.headers = {{"Location", "http://elsewhere.test/"}};
  server.script("GET", "/go", redirect);
  auto res = client().Get("/go");
  ASSERT_TRUE(res);
  // httplib does not follow redirects unless told to, so the 302 itself is visible here.
  EXPECT_EQ(res->status, 302);
  EXPECT_EQ(res->get_header_value("Location"), "http://elsewhere.test/");
}

TEST_F(DevServerLib, DroppedConnectionGivesNoResponse) {
  Reply drop;
  drop.fault = Reply::Fault::DropConnection;
  server.script("GET", "/drop", drop);
  EXPECT_FALSE(client().Get("/drop"));
  // The request is recorded even though its connection is dropped without an answer.
  EXPECT_TRUE(server.lastRequest("/drop"));
}

TEST_F(DevServerLib, CutBodyEndsShortOfContentLength) {
  Reply cut = Reply::text(200, std::string(1000, 'x'));
  cut.fault = Reply::Fault::CutBody;
  cut.faultAfter = 100;
  server.script("GET", "/cut", cut);
  std::string received;
  // Collects the bytes as they arrive, because a failed result carries no body to inspect.
  auto res = client().Get("/cut", [&](const char* data, std::size_t n) {
    received.append(data, n);
    return true;
  });
  EXPECT_FALSE(res);
  EXPECT_EQ(received, std::string(100, 'x'));
}

TEST_F(DevServerLib, StalledBodyResumesOnRelease) {
  Reply stall = Reply::text(200, "0123456789");
  stall.fault = Reply::Fault::StallBody;
  stall.faultAfter = 4;
  server.script("GET", "/stall", stall);
  std::promise<void> firstBytes;
  // A second set_value() on the promise would throw, and the receiver runs again once the stall is
  // released. Only the client's thread touches this flag, so it needs no lock.
  bool signalled = false;
  auto done = std::async(std::launch::async, [&] {
    std::string body;
    auto res = client().Get("/stall", [&](const char* data, std::size_t n) {
      body.append(data, n);
      if (!signalled && body.size() >= 4) {
        signalled = true;
        firstBytes.set_value();
      }
      return true;
    });
    return res ? body : std::string("error");
  });
  // Waiting for the first four bytes ensures that the reply is really being held before the count
  // is checked and the stall released.
  ASSERT_EQ(firstBytes.get_future().wait_for(kGiveUp), std::future_status::ready);
  EXPECT_EQ(server.heldReplies(), 1u);
  server.releaseStalls();
  EXPECT_EQ(server.heldReplies(), 0u);
  ASSERT_EQ(done.wait_for(kGiveUp), std::future_status::ready);
  EXPECT_EQ(done.get(), "0123456789");
}

TEST_F(DevServerLib, StopEndsStalledRepliesAndIdleConnections) {
  Reply stall = Reply::text(200, "0123456789");
  stall.fault = Reply::Fault::StallBody;
  stall.faultAfter = 2;
  server.script("GET", "/stall", stall);
  auto idle = client();
  ASSERT_TRUE(idle.Get("/warm"));  // keeps a keep-alive connection open
  auto pending = std::async(std::launch::async, [&] { return static_cast<bool>(client().Get("/stall")); });
  // Without this wait, stop() could run before the request arrives, and the test would pass
  // without ever ending a stalled reply.
  ASSERT_TRUE(waitForRequest("/stall"));
  server.stop();  // returns only once every server thread has ended
  ASSERT_EQ(pending.wait_for(kGiveUp), std::future_status::ready);
  EXPECT_FALSE(pending.get());
}

TEST_F(DevServerLib, DelayIsCutShortByStop) {
  Reply slow = Reply::json(200, "{}");
  // An hour is far beyond kGiveUp, so the request can only finish in time if stop() interrupts the
  // delay.
  slow.delay = std::chrono::hours(1);
  server.script("GET", "/slow", slow);
  auto pending = std::async(std::launch::async, [&] { return static_cast<bool>(client().Get("/slow")); });
  ASSERT_TRUE(waitForRequest("/slow"));
  server.stop();
  ASSERT_EQ(pending.wait_for(kGiveUp), std::future_status::ready);
  EXPECT_FALSE(pending.get());
}

TEST_F(DevServerLib, ByteRangesOfMedia) {
  const std::string whole = server.model().mediaFile("notes-1.pdf")->bytes;
  const auto size = std::to_string(whole.size());
  // Range ends are inclusive, so 0-3 is four bytes. For a file of 1000 bytes, "-5" means the last
  // five, 995-999/1000. An end past the file is clamped, while a start past it gives 416 with only
  // the size; both rows need a file shorter than 999999 bytes.
  struct Case {
    const char* range;
    int status;
    std::string body;
    std::string contentRange;
  } cases[] = {
      {"", 200, whole, ""},
      {"bytes=0-3", 206, whole.substr(0, 4), "bytes 0-3/" + size},
      {"bytes=10-", 206, whole.substr(10), "bytes 10-" + std::to_string(whole.size() - 1) + "/" + size},
      {"bytes=-5", 206, whole.substr(whole.size() - 5),
       "bytes " + std::to_string(whole.size() - 5) + "-" + std::to_string(whole.size() - 1) + "/" + size},
      {"bytes=0-999999", 206, whole, "bytes 0-" + std::to_string(whole.size() - 1) + "/" + size},
      {"bytes=999999-", 416, "", "bytes */" + size},
      {"bytes=0-1,4-5", 200, whole, ""},  // several ranges: the whole file
  };
  auto c = client();
  for (const auto& k : cases) {
    httplib::Headers headers;
    if (*k.range) headers.emplace("Range", k.range);
    auto res = c.Get("/media/notes-1.pdf", headers);
    ASSERT_TRUE(res) << k.range;
    EXPECT_EQ(res->status, k.status) << k.range;
    EXPECT_EQ(res->body, k.body) << k.range;
    EXPECT_EQ(res->get_header_value("Content-Range"), k.contentRange) << k.range;
  }
  EXPECT_EQ(c.Get("/media/missing.pdf")->status, 404);
}

TEST_F(DevServerLib, RangesAreIgnoredUnlessAReplyAsksForThem) {
  server.script("GET", "/plain", Reply::text(200, "abcdef"));
  auto res = client().Get("/plain", {{"Range", "bytes=0-1"}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, "abcdef");
}

TEST(GeneratedMedia, WavAndPdfAreWellFormed) {
  const auto wav = makeWavTone(1.0, 8000, 440.0);
  // A 44-byte header, then one second of 8000 samples at two bytes each.
  ASSERT_EQ(wav.size(), 44u + 16000u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  // Bytes 4 to 7 hold the RIFF size, so the comparison resumes at 8.
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");

  const auto pdf = makePdf({"one", "two (2)"});
  EXPECT_EQ(pdf.rfind("%PDF-1.4", 0), 0u);
  EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
  // Parentheses delimit PDF strings, so those inside the text must be escaped.
  EXPECT_NE(pdf.find("(two \\(2\\))"), std::string::npos);
  // startxref points at the cross-reference table, whose entries point at objects.
  const auto at = pdf.rfind("startxref\n") + 10;
  const auto xref = std::stoul(pdf.substr(at));
  ASSERT_EQ(pdf.compare(xref, 4, "xref"), 0);
  // The inner find ends the "xref" line and the outer one the line with the object range; one past
  // that is the first entry. Entries are 20 bytes long, so adding 20 reaches object 1, whose first
  // ten digits are its offset.
  const auto firstEntry = pdf.find('\n', pdf.find('\n', xref) + 1) + 1 + 20;  // skip the free entry
  EXPECT_EQ(pdf.compare(std::stoul(pdf.substr(firstEntry, 10)), 7, "1 0 obj"), 0);
}

}  // namespace
}  // namespace ovk::dev
