/*
 * Exercises the subscription client from the bytes it sends to the words it shows. One table pins
 * method, path, query and body of each request; further tests follow a payment from pending to its
 * outcome and read records from complete, odd and broken replies. Failures are checked twice, once
 * as the code, title and message for the screen and once as the line logged for developers. The
 * receipt tests add the faked file dialog and real files on disk, where a failed download has to
 * leave the chosen file untouched. A token is the only part of the session these calls need, and
 * without one nothing is sent.
 */
#include "core/services/subscription_api.h"

#include "support/school_test_session.h"

#include <QFile>

namespace ovk::test {
namespace {

using namespace std::chrono_literals;
using dev::Reply;

class SubscriptionApiTest : public SchoolApiTest {
 protected:
  // The session gets a token but no stored user. The connection kinds are captured by value,
  // because the returned client calls the function after this helper has ended.
  SubscriptionApi api(std::optional<QString> token, QList<ConnectionKind> kinds = {ConnectionKind::Wifi}) {
    return SubscriptionApi(session(std::move(token)), [kinds] { return std::optional(kinds); });
  }
  SubscriptionApi signedIn() { return api(signIn(1)); }
};

// Removes the timeout layer that await adds. It throws instead of using ASSERT_TRUE, since
// GoogleTest's fatal assertions work only in functions returning void; GoogleTest reports the
// exception as a failure of the test.
template <typename T>
T awaited(QCoro::Task<T>&& task) {
  auto out = await(std::move(task));
  if (!out) throw std::runtime_error("the call did not finish in time");
  return std::move(*out);
}

TEST_F(SubscriptionApiTest, RequestsAsSent) {
  // Kept in a variable because each request's Authorization header is compared with it below;
  // api() takes its own copy.
  const QString token = signIn(1);
  const auto a = api(token);
  struct Case {
    const char* name;
    // The calls drop their results, as this table is about requests only. Each closure stays in
    // the table while its coroutine runs, which its captured reference to the client relies on.
    std::function<QCoro::Task<void>()> call;
    // All four are compared as exact text, so the order of JSON keys and query items counts, and
    // the path is the encoded one. The id "sub 1/2" becomes sub%201%2F2: with a bare slash it
    // would split into two path segments. An empty phone is left out of the body, whereas an empty
    // qualification is sent as an empty string.
    std::string method, path, query, body;
  } cases[] = {
      {"create by mobile money",
       [&]() -> QCoro::Task<void> {
         co_await a.create(QStringLiteral("mpesa"), QStringLiteral("ps-1"), QStringLiteral("+254700000001"),
                           QStringLiteral("pq-1"));
       },
       "POST", "/api/subscriptions", "",
       R"({"profile_qualification_id":"pq-1","auto_renew":true,"payment_method":"mpesa","phone_number":"+254700000001","payment_schedule_id":"ps-1"})"},
      {"create with an empty phone and an empty qualification",
       [&]() -> QCoro::Task<void> {
         co_await a.create(QStringLiteral("pesapal"), QStringLiteral("ps-1"), QString(), QString());
       },
       "POST", "/api/subscriptions", "",
       R"({"profile_qualification_id":"","auto_renew":true,"payment_method":"pesapal","payment_schedule_id":"ps-1"})"},
      {"status", [&]() -> QCoro::Task<void> { co_await a.getStatus(QStringLiteral("sub 1/2")); }, "GET",
       "/api/subscriptions/sub%201%2F2/status", "", ""},
      {"reconcile", [&]() -> QCoro::Task<void> { co_await a.reconcile(QStringLiteral("sub-1")); }, "POST",
       "/api/subscriptions/sub-1/reconcile", "", ""},
      {"scope keeps the given, non-empty values in order",
       [&]() -> QCoro::Task<void> {
         // The request does not follow the order of the members: the first value, CBC, is sent as
         // certification_code but after the second, KE, which is education_track_code. The empty
         // third value is left out altogether.
         const SubscriptionApi::Scope scope{QStringLiteral("CBC"), QStringLiteral("KE"), QString(),
                                            QStringLiteral("G4"), QStringLiteral("7")};
         co_await a.setScope(QStringLiteral("sub-1"), scope);
       },
       "POST", "/api/subscriptions/sub-1/scope", "",
       R"({"education_track_code":"KE","certification_code":"CBC","program_level_code":"G4","program_level_id":"7"})"},
      {"list of a profile",
       [&]() -> QCoro::Task<void> { co_await a.listSubscriptions(QStringLiteral("p-1")); }, "GET",
       "/api/subscriptions", "profile_id=p-1", ""},
      {"list of the account", [&]() -> QCoro::Task<void> { co_await a.listSubscriptions(); }, "GET",
       "/api/subscriptions", "", ""},
      {"group prices",
       [&]() -> QCoro::Task<void> {
         // The arguments come certification first, the query puts the education track first. The
         // plus in "P+1" must be sent as %2B, since servers commonly read a bare plus in a query
         // as a space.
         co_await a.getGroupPrices(QStringLiteral("CBC"), QStringLiteral("KE"), QStringLiteral("P+1"));
       },
       "GET", "/api/payment-schedules/prices",
       "subscription_type=group&education_track_code=KE&certification_code=CBC&program_code=P%2B1", ""},
      {"group prices without the optional codes",
       [&]() -> QCoro::Task<void> {
         // An empty code and an absent one are treated alike: neither gets a query item.
         co_await a.getGroupPrices(QString(), std::nullopt, QStringLiteral("P1"));
       },
       "GET", "/api/payment-schedules/prices", "subscription_type=group&program_code=P1", ""},
  };
  for (const auto& c : cases) {
    server.clearRequests();
    // Asserts only that the call finished. Whether the server accepted these made-up ids plays no
    // part here.
    ASSERT_TRUE(await(c.call())) << c.name;
    const auto sent = server.requests();
    // The log was cleared for this row, so a size of 1 also rules out a repeated or an extra
    // request.
    ASSERT_EQ(sent.size(), 1u) << c.name;
    EXPECT_EQ(sent[0].method, c.method) << c.name;
    EXPECT_EQ(sent[0].path, c.path) << c.name;
    EXPECT_EQ(sent[0].query, c.query) << c.name;
    EXPECT_EQ(sent[0].body, c.body) << c.name;
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + token.toStdString()) << c.name;
    EXPECT_EQ(sent[0].header("Accept"), "application/json") << c.name;
  }
}

TEST_F(SubscriptionApiTest, MobileMoneyGoesFromPendingToItsOutcome) {
  // The demo server settles a payment by its phone number, so the number chosen here decides which
  // outcome the row sees.
  struct Case {
    const char* phone;
    const char* outcome;
  } cases[] = {{"+254700000001", "succeeded"}, {"+254711110000", "failed"}};
  const auto a = signedIn();
  for (const auto& c : cases) {
    const auto created =
        awaited(a.create(QStringLiteral("mpesa"), QStringLiteral("ps-1"), QString::fromLatin1(c.phone)));
    ASSERT_TRUE(created) << c.phone;
    // Mobile money is confirmed on the phone, so there is a checkout request id and no page to
    // open. A card payment, tested below, gives exactly the opposite pair.
    EXPECT_TRUE(created.value().checkoutRequestId) << c.phone;
    EXPECT_FALSE(created.value().redirectUrl) << c.phone;
    // This look has to come before reconcile, which is where the test sees the payment settled.
    // Pending counts neither as succeeded nor as failed, and polling is to go on.
    const auto first = awaited(a.getStatus(created.value().id));
    ASSERT_TRUE(first);
    EXPECT_EQ(first.value().state, QStringLiteral("pending"));
    EXPECT_TRUE(first.value().pollingShouldContinue);
    EXPECT_FALSE(first.value().isSucceeded() || first.value().isFailed());
    const auto second = awaited(a.reconcile(created.value().id));
    ASSERT_TRUE(second);
    EXPECT_EQ(second.value().state, QString::fromLatin1(c.outcome)) << c.phone;
    EXPECT_FALSE(second.value().pollingShouldContinue);
  }
}

TEST_F(SubscriptionApiTest, CardPaymentGivesItsCheckoutPage) {
  const auto created = awaited(signedIn().create(QStringLiteral("pesapal"), QStringLiteral("ps-2")));
  ASSERT_TRUE(created);
  ASSERT_TRUE(created.value().redirectUrl);
  // Only the start of the address is compared; what follows the prefix is chosen by the server.
  EXPECT_TRUE(created.value().redirectUrl->startsWith(baseUrl() + QStringLiteral("/checkout/card/")));
  EXPECT_FALSE(created.value().checkoutRequestId);
}

TEST_F(SubscriptionApiTest, RecordsReadFromReplies) {
  // The smallest reply that still makes a record: the numeric id 42 becomes text, a missing slug
  // becomes an empty string, and the two payment fields stay unset.
  server.script("POST", "/api/subscriptions", Reply::json(201, R"({"subscription":{"id":42}})"));
  const auto created = awaited(signedIn().create(QStringLiteral("mpesa"), QStringLiteral("ps-1")));
  ASSERT_TRUE(created);
  EXPECT_EQ(created.value().id, QStringLiteral("42"));
  EXPECT_EQ(created.value().slug, QString());
  EXPECT_FALSE(created.value().redirectUrl || created.value().checkoutRequestId);

  server.script("GET", "/api/subscriptions/:id/status",
                Reply::json(200, R"({"state":null,"transaction":{"status":"ok"}})"));
  const auto status = awaited(signedIn().getStatus(QStringLiteral("s")));
  ASSERT_TRUE(status);
  EXPECT_EQ(status.value().state, QStringLiteral("pending"));
  // A null state reads as pending, but that alone does not keep the polling going: the reply
  // carries no polling flag, and the flag's absence means stop.
  EXPECT_FALSE(status.value().pollingShouldContinue);
  EXPECT_EQ(status.value().transactionStatus, QStringLiteral("ok"));

  // The 7 is not a record and is skipped, so two entries remain and the list still succeeds. An
  // unreadable value costs only its own field: "soon" gives no end date and "lots" gives an amount
  // of 0.
  server.script("GET", "/api/subscriptions", Reply::json(200, R"({"subscriptions":[
      {"id":"ab-cd-ef-gh","plan":"premium","amount":"1500.50","created_at":"2026-01-02T03:04:05Z","end_date":"soon"},
      7,
      {"id":"ab-c","amount":"lots","currency":"USD"}]})"));
  const auto list = awaited(signedIn().listSubscriptions());
  ASSERT_TRUE(list);
  ASSERT_EQ(list.value().size(), 2u);
  EXPECT_EQ(list.value()[0].displayItemName(), QStringLiteral("Premium Subscription"));
  // The code is the id without dashes, cut to six characters and in capitals: ab-cd-ef-gh becomes
  // ABCDEF. A shorter id is not padded, so ab-c gives ABC.
  EXPECT_EQ(list.value()[0].transactionCode(), QStringLiteral("ABCDEF"));
  EXPECT_DOUBLE_EQ(list.value()[0].amount, 1500.5);
  // The first record names no currency and gets KES; the second one keeps its own USD.
  EXPECT_EQ(list.value()[0].currency, QStringLiteral("KES"));
  EXPECT_TRUE(list.value()[0].createdAt);
  EXPECT_FALSE(list.value()[0].endDate);
  EXPECT_EQ(list.value()[1].displayItemName(), QStringLiteral("Subscription"));
  EXPECT_EQ(list.value()[1].transactionCode(), QStringLiteral("ABC"));
  EXPECT_DOUBLE_EQ(list.value()[1].amount, 0);
  EXPECT_EQ(list.value()[1].currency, QStringLiteral("USD"));
}

TEST_F(SubscriptionApiTest, GroupPricesFromTheDemoAndFromOddReplies) {
  const auto demo = awaited(signedIn().getGroupPrices(std::nullopt, std::nullopt, QStringLiteral("P1")));
  ASSERT_TRUE(demo);
  ASSERT_FALSE(demo.value().empty());
  EXPECT_EQ(demo.value()[0].durationLabel(), QStringLiteral("1 month"));
  EXPECT_EQ(demo.value()[1].durationLabel(), QStringLiteral("6 months"));
  EXPECT_EQ(demo.value()[0].min, 1);

  // Prices are read leniently: text such as "1500.50" is parsed and "x" becomes 0. The count 2.9
  // is cut to 2, not rounded to 3, and a price without a duration counts as 1. A missing unit
  // becomes "month".
  server.script(
      "GET", "/api/payment-schedules/prices",
      Reply::json(
          200, R"({"prices":[{"schedule_id":5,"price":"1500.50","duration":{"count":2.9}},{"price":"x"}]})"),
      1);
  const auto odd = awaited(signedIn().getGroupPrices(std::nullopt, std::nullopt, QStringLiteral("P1")));
  ASSERT_TRUE(odd);
  ASSERT_EQ(odd.value().size(), 2u);
  EXPECT_EQ(odd.value()[0].scheduleId, QStringLiteral("5"));
  EXPECT_DOUBLE_EQ(odd.value()[0].price, 1500.5);
  EXPECT_EQ(odd.value()[0].count, 2);
  EXPECT_EQ(odd.value()[0].unit, QStringLiteral("month"));
  EXPECT_FALSE(odd.value()[0].label);
  EXPECT_DOUBLE_EQ(odd.value()[1].price, 0);
  EXPECT_EQ(odd.value()[1].count, 1);

  // Here one bad value fails the whole list. A count given as text is refused, unlike a price
  // given as text, and so is a group range with a single bound. The last two bodies have an object
  // where the list belongs and a list where the outer object belongs.
  for (const char* bad : {R"({"prices":[{"duration":{"count":"2"}}]})", R"({"prices":[{"group_range":[1]}]})",
                          R"({"prices":{}})", R"([])"}) {
    server.script("GET", "/api/payment-schedules/prices", Reply::json(200, bad), 1);
    const auto failed = awaited(signedIn().getGroupPrices(std::nullopt, std::nullopt, QStringLiteral("P1")));
    ASSERT_FALSE(failed) << bad;
    EXPECT_EQ(failed.error().code, 10061) << bad;
  }
}

TEST_F(SubscriptionApiTest, WithoutASessionNothingIsSent) {
  // No token and an empty token both mean signed out.
  for (const std::optional<QString>& token : {std::optional<QString>(), std::optional<QString>(QString())}) {
    const auto a = api(token);
    EXPECT_EQ(awaited(a.create(QStringLiteral("mpesa"), QStringLiteral("ps-1"))).error().code, 401);
    EXPECT_EQ(awaited(a.getStatus(QStringLiteral("s"))).error().code, 401);
    EXPECT_EQ(awaited(a.reconcile(QStringLiteral("s"))).error().code, 401);
    // The scope is empty here, yet the answer is 401: the token is checked before the shortcut for
    // an empty scope that the end of this test relies on.
    EXPECT_EQ(awaited(a.setScope(QStringLiteral("s"), {})).error().code, 401);
    EXPECT_EQ(awaited(a.listSubscriptions()).error().code, 401);
    EXPECT_EQ(awaited(a.getGroupPrices({}, {}, QStringLiteral("P"))).error().code, 401);
  }
  // With a session but no value to set, the call succeeds without contacting the server.
  const auto none =
      awaited(signedIn().setScope(QStringLiteral("s"), {QString(), QString(), QString(), {}, {}}));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none.value());
  // Speaks for the whole test, for the signed-out calls as well as for the empty scope.
  EXPECT_TRUE(server.requests().empty());
}

// The scope's reply body is never read: any accepted answer without one is its success.
TEST_F(SubscriptionApiTest, ScopeSucceedsWithoutAReplyBody) {
  const SubscriptionApi::Scope scope{QStringLiteral("CBC"), {}, {}, {}, {}};
  // The rows vary status and body separately. An empty body passes with 200 or 204 and fails with
  // 500, so the status alone decides, and plain text is accepted as readily as JSON.
  struct Case {
    Reply reply;
    bool ok;
  } cases[] = {{Reply::json(200, ""), true},
               {Reply::json(204, ""), true},
               {Reply::json(200, "{}"), true},
               {Reply::text(200, "done", "text/plain"), true},
               {Reply::json(500, ""), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.status);
    server.script("POST", "/api/subscriptions/:id/scope", c.reply, 1);
    ConsoleCapture console;
    const auto result = awaited(signedIn().setScope(QStringLiteral("s"), scope));
    EXPECT_EQ(result.succeeded(), c.ok);
  }
}

// What a screen shows is the model's text, or the server's own message where
// it sends one; the status, the URL and the body go to the console only.
TEST_F(SubscriptionApiTest, FailuresSayTheModelsWordsAndLogTheReply) {
  // Both texts are longer than a screen message may be. The message is cut to 240 characters plus
  // an ellipsis, while the log keeps all 300, so the two lengths show which limit applies where.
  const std::string longBody(300, 'x');
  const std::string longMessage(300, 'm');
  const QString url = baseUrl() + QStringLiteral("/api/subscriptions/s/status");
  const QString unhandled = QStringLiteral("Something went wrong, please try again later.");
  // Only the status is a placeholder. The tables call arg() before they append a body, so a
  // percent sign in a body could not be taken for another placeholder.
  const QString line = QStringLiteral("SubscriptionApi HTTP %1 ") + url + QStringLiteral(": ");
  struct Case {
    Reply reply;
    // 422 and 401 keep their status as the code; 500 and 502 both become 10061, and their real
    // status is found only in the logged line.
    int code;
    QString title;
    // A body that is not JSON never gets here: the plain 500 rows show the general sentence. A
    // "message" from the server replaces that sentence, and for a 422 the text of the field error
    // is used.
    QString message;
    QString line;
  } cases[] = {
      {Reply::text(500, longBody), 10061, QStringLiteral("An error has occurred."), unhandled,
       line.arg(500) + QString::fromStdString(longBody)},
      {Reply::text(500, ""), 10061, QStringLiteral("An error has occurred."), unhandled, line.arg(500)},
      {Reply::json(500, R"({"message":"The payment gateway is down."})"), 10061,
       QStringLiteral("An error has occurred."), QStringLiteral("The payment gateway is down."),
       line.arg(500) + QStringLiteral(R"({"message":"The payment gateway is down."})")},
      {Reply::json(502, R"({"message":")" + longMessage + R"("})"), 10061,
       QStringLiteral("An error has occurred."), QString(240, QLatin1Char('m')) + QStringLiteral("…"),
       line.arg(502) + QStringLiteral(R"({"message":")") + QString::fromStdString(longMessage) +
           QStringLiteral(R"("})")},
      {Reply::json(422, R"({"errors":{"phone_number":["The phone number is not valid."]}})"), 422,
       QStringLiteral("Form validation error!"), QStringLiteral("The phone number is not valid."),
       line.arg(422) + QStringLiteral(R"({"errors":{"phone_number":["The phone number is not valid."]}})")},
      {Reply::json(401, R"({"message":"Unauthenticated."})"), 401, QStringLiteral("Unauthenticated"),
       QStringLiteral("Unauthenticated."),
       line.arg(401) + QStringLiteral(R"({"message":"Unauthenticated."})")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.toStdString());
    server.script("GET", "/api/subscriptions/:id/status", c.reply, 1);
    // Created anew for each row, so the lines read below belong to this call alone.
    ConsoleCapture console;
    const auto result = awaited(signedIn().getStatus(QStringLiteral("s")));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, c.code);
    EXPECT_EQ(result.error().title, c.title);
    EXPECT_EQ(result.error().message, c.message);
    // Comparing with a list of one line also proves that a failure is logged once, with its
    // status, full URL and untrimmed body.
    EXPECT_EQ(ConsoleCapture::lines(), QStringList{c.line});
  }

  // The connection ends without any HTTP reply, so there is no status to log. This gets its own
  // code, 10057, apart from the 10061 used for replies that arrived but were no use.
  Reply drop;
  drop.fault = Reply::Fault::DropConnection;
  server.script("GET", "/api/subscriptions/:id/status", drop);
  ConsoleCapture console;
  const auto dropped = awaited(signedIn().getStatus(QStringLiteral("s")));
  ASSERT_FALSE(dropped);
  EXPECT_EQ(dropped.error().code, 10057);
  EXPECT_EQ(dropped.error().title, QStringLiteral("Server connection failed."));
  EXPECT_EQ(dropped.error().message, QStringLiteral("Unable to connect to Server."));
  ASSERT_EQ(ConsoleCapture::lines().size(), 1);
  EXPECT_TRUE(
      ConsoleCapture::lines()[0].startsWith(QStringLiteral("SubscriptionApi error (no HTTP response): ")));
  // The prefix checked above is 42 characters long with its final space, so a longer line means
  // that some text follows it.
  EXPECT_GT(ConsoleCapture::lines()[0].size(), 42) << "the failure's own text, for developers";
}

TEST_F(SubscriptionApiTest, ReceiptOutcomes) {
  const QString token = signIn(1);
  // emplace returns a reference to the stored path, and target is a copy of it, so target stays
  // valid when a row empties the answer.
  const QString target =
      files->answer.emplace(QDir::home().filePath(QStringLiteral("Downloads/receipt.pdf")));
  const QByteArray earlier = "an earlier file";
  // The .invalid domain is reserved and never resolves, so following the redirect could not yield
  // a 302 message; the row expects the 302 itself to be reported.
  Reply redirect = Reply::json(302, "");
  redirect.headers = {{"Location", "http://elsewhere.invalid/receipt.pdf"}};
  // Past the receipt's cap, with its length announced or not.
  const std::string huge = "%PDF-1.4\n" + std::string(kMaxReceiptBytes, 'x');
  const Reply oversized = Reply::text(200, huge, "application/pdf");
  Reply oversizedChunked = oversized;
  // A chunked reply carries no Content-Length, so the limit can be noticed only by counting the
  // bytes as they arrive.
  oversizedChunked.framing = Reply::Framing::Chunked;
  // The first bytes of a PDF, then silence.
  Reply stalled = Reply::text(200, "%PDF-1.4\n" + std::string(5000, 'x'), "application/pdf");
  stalled.fault = Reply::Fault::StallBody;
  stalled.faultAfter = 100;
  // The timeout is static and therefore shared by every client in the process; the old value is
  // kept to be put back after the table.
  const auto idle = SubscriptionApi::receiptIdleTimeout;
  // Short enough for the stalled row, long enough that a busy machine making
  // the oversized bodies is never taken for a silent server.
  SubscriptionApi::receiptIdleTimeout = 5s;

  // downloadReceipt answers with plain text in both cases: the saved path on success, otherwise a
  // sentence for the user. The rows without a request are those that end before the server is
  // asked: no connection, no token, or a cancelled dialog.
  struct Case {
    const char* name;
    QList<ConnectionKind> kinds;
    std::optional<QString> token;
    bool cancel;
    std::optional<Reply> reply;  // nothing: the demo's own receipt
    QString result;              // "" = the chosen path
    bool requestSent;
  } cases[] = {
      {"offline",
       {ConnectionKind::None},
       token,
       false,
       {},
       QStringLiteral("No internet connection. Please check your connection."),
       false},
      {"no connection kinds",
       {},
       token,
       false,
       {},
       QStringLiteral("No internet connection. Please check your connection."),
       false},
      {"signed out",
       {ConnectionKind::Bluetooth},
       std::nullopt,
       false,
       {},
       QStringLiteral("You are signed out. Please sign in again."),
       false},
      {"cancelled", {ConnectionKind::Wifi}, token, true, {}, QStringLiteral("Download cancelled."), false},
      {"404",
       {ConnectionKind::Wifi},
       token,
       false,
       Reply::json(404, "{}"),
       QStringLiteral("Receipt download failed (HTTP 404)."),
       true},
      {"redirect not followed",
       {ConnectionKind::Wifi},
       token,
       false,
       redirect,
       QStringLiteral("Receipt download failed (HTTP 302)."),
       true},
      {"5xx",
       {ConnectionKind::Wifi},
       token,
       false,
       Reply::text(503, "down"),
       QStringLiteral("Download failed: the server could not send the receipt. Please try again later."),
       true},
      {"200 that is no PDF",
       {ConnectionKind::Wifi},
       token,
       false,
       Reply::text(200, "<html>", "text/html"),
       QStringLiteral("Download failed: the receipt is not a PDF document."),
       true},
      {"stalled answer",
       {ConnectionKind::Wifi},
       token,
       false,
       stalled,
       QStringLiteral("Download failed: the server stopped answering."),
       true},
      {"larger than a receipt",
       {ConnectionKind::Wifi},
       token,
       false,
       oversized,
       QStringLiteral("Download failed: the receipt is larger than 16 MiB."),
       true},
      {"larger than a receipt, no length announced",
       {ConnectionKind::Wifi},
       token,
       false,
       oversizedChunked,
       QStringLiteral("Download failed: the receipt is larger than 16 MiB."),
       true},
      {"200 with the demo receipt", {ConnectionKind::Ethernet}, token, false, {}, QString(), true},
  };
  for (const auto& c : cases) {
    {
      // Every row starts with the earlier file in place, even after one that replaced it. The
      // inner block closes the file before the download has to write to the same path.
      QFile f(target);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(earlier);
    }
    // These scripts have no use limit, so one left behind would also answer the last row, which
    // needs the demo's own receipt.
    server.clearScripts();
    server.clearRequests();
    if (c.reply) server.script("GET", "/api/subscriptions/:id/receipt", *c.reply);
    // The cancelled row empties the dialog's answer; this copy brings it back for the rows that
    // follow.
    const std::optional<QString> answer = files->answer;
    if (c.cancel) files->answer.reset();
    const QString out =
        awaited(api(c.token, c.kinds)
                    .downloadReceipt(QStringLiteral("sub-1"), QStringLiteral("../OVK-receipt-sub/1.pdf")));
    files->answer = answer;
    EXPECT_EQ(out, c.result.isEmpty() ? target : c.result) << c.name;
    EXPECT_EQ(server.requests().size(), c.requestSent ? 1u : 0u) << c.name;
    // Frees the reply that the stalled row left hanging on the server; the other rows have nothing
    // to release.
    server.releaseStalls();
    // No temporary is left beside the chosen file.
    EXPECT_EQ(QFileInfo(target).dir().entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(target).fileName()})
        << c.name;
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray now = f.readAll();
    if (c.result.isEmpty()) {
      // The signature is enough to tell the new receipt from the earlier text, which does not
      // begin with it.
      EXPECT_TRUE(now.startsWith("%PDF-")) << c.name;
      EXPECT_EQ(server.requests()[0].header("Authorization"), "Bearer " + token.toStdString());
    } else {
      EXPECT_EQ(now, earlier) << c.name;  // an existing file survives every failure
    }
  }
  SubscriptionApi::receiptIdleTimeout = idle;
  // The suggested name became one safe component inside the Downloads folder.
  ASSERT_FALSE(files->asked.isEmpty());
  // asked holds the paths proposed to the dialog. The name passed in was
  // "../OVK-receipt-sub/1.pdf"; unchanged, its leading ".." would have left Downloads and its
  // slash would have added a folder.
  EXPECT_EQ(QFileInfo(files->asked.last()).dir().absolutePath(),
            QDir::home().filePath(QStringLiteral("Downloads")));
  EXPECT_FALSE(QFileInfo(files->asked.last()).fileName().contains(QLatin1Char('/')));

  // A file that cannot be made is told in words, without its path.
  files->answer = target + QStringLiteral("/inside-a-file.pdf");
  server.clearScripts();
  EXPECT_EQ(awaited(api(token).downloadReceipt(QStringLiteral("sub-1"), QStringLiteral("r.pdf"))),
            QStringLiteral("Download failed: the receipt could not be saved."));
}

}  // namespace
}  // namespace ovk::test
