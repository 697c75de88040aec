/*
 * Builds the subscription and payment requests and gives each caller a typed result or a failure.
 * Most calls hand their request, the session, a reply rule and a model's parser to service::fetch
 * or service::fetchList. setScope and downloadReceipt call authorise themselves: the first may end
 * with nothing to send, and the second passes its transfer to DownloadClient. downloadReceipt also
 * answers differently, with one string that is either the saved path or a message for the user.
 */
#include "core/services/subscription_api.h"

#include "core/constants/api_constants.h"
#include "core/platform/downloads/download_client.h"
#include "core/platform/files/desktop_files.h"
#include "core/platform/files/known_folders.h"
#include "core/platform/files/safe_name.h"
#include "core/platform/http/http_client.h"
#include "core/platform/scope/app_env.h"
#include "core/services/service_support.h"

#include <QFile>
#include <QtGlobal>

#include <algorithm>
#include <memory>

namespace ovk {
namespace {

using json::Json;

// Every failure of this client is written to the console with its status,
// URL and reply (or its own text); the user reads the model's words, or the
// server's message where it sends one.
service::ReplyRule replyRule() {
  // createRule and listRule start from this rule, so a change here reaches every call except
  // downloadReceipt, which words its own failures.
  service::ReplyRule rule;
  rule.reportAs = QStringLiteral("SubscriptionApi");
  rule.tellsReplyMessage = true;
  return rule;
}

// A create's refusal keeps its status as the model's code: a payment flow
// must tell a refusal (4xx: nothing was made) from a server fault (5xx: a
// subscription may have been made before it failed).
service::ReplyRule createRule() {
  service::ReplyRule rule = replyRule().accepting(200, 201);
  // The loop adds 400 to 599 inclusive, so a 422 and a 503 both keep their code for the caller.
  for (int status = 400; status < 600; ++status) rule.keepsCode.push_back(status);
  return rule;
}

// A list whose length the account decides is read off the interface thread.
service::ReplyRule listRule() {
  service::ReplyRule rule = replyRule();
  rule.readOffThread = true;
  return rule;
}

// The user's text for a receipt that was not saved: never a status line, an
// address or a path (the transfer's own texts may hold them).
QString receiptFailureText(const downloads::TransferOutcome& outcome) {
  // The order of the tests decides the text. A 503 gives the server message whatever else the
  // outcome holds, and a 404 gives "HTTP 404"; only status 0 or 200 goes on to the size limit and
  // the failure kinds.
  const int status = outcome.httpStatus;
  if (status >= 500)
    return QStringLiteral("Download failed: the server could not send the receipt. Please try again later.");
  if (status != 0 && status != 200)
    return QStringLiteral("Receipt download failed (HTTP ") % QString::number(status) % QStringLiteral(").");
  if (outcome.oversized) {
    // The limit is 16 * 1024 * 1024 bytes, so the division gives 16 and the text reads "16 MiB".
    return QStringLiteral("Download failed: the receipt is larger than ") %
           QString::number(kMaxReceiptBytes / (1024 * 1024)) % QStringLiteral(" MiB.");
  }
  const Failure failure = outcome.failure.value_or(Failure::other(QStringLiteral("the download stopped.")));
  switch (failure.kind) {
    case Failure::Kind::Timeout:
      return QStringLiteral("Download failed: the server stopped answering.");
    case Failure::Kind::Connection:
      // The status is 0 or 200 by now: 0 means that no answer came, 200 that the connection broke
      // after the answer had begun.
      return status == 0 ? QStringLiteral("Download failed: could not connect to the server.")
                         : QStringLiteral("Download failed: the connection was lost.");
    case Failure::Kind::Format:
      // The transfer's own words on what came back, which name no address.
      return QStringLiteral("Download failed: ") % failure.detail;
    case Failure::Kind::Other:
      break;
  }
  return QStringLiteral("Download failed: the receipt could not be saved.");
}

std::optional<QList<ConnectionKind>> systemConnections() { return SystemConnectivitySource().current(); }

}  // namespace

// An empty `connections`, the default, is replaced by the system's, so downloadReceipt can call
// _connections without testing it first.
SubscriptionApi::SubscriptionApi(SessionAccess session, Connections connections)
    : _session(std::move(session)), _connections(connections ? std::move(connections) : systemConnections) {}

QCoro::Task<ResultError<CreatedSubscription>> SubscriptionApi::create(
    QString paymentMethod, QString paymentScheduleId, std::optional<QString> phoneNumber,
    std::optional<QString> profileQualificationId) const {
  Json body = Json::object();
  // A profile id that is given goes out even when it is an empty string, unlike the phone number
  // below.
  if (profileQualificationId) body["profile_qualification_id"] = json::toStd(*profileQualificationId);
  // Fixed here: callers have no parameter to turn renewal off.
  body["auto_renew"] = true;
  body["payment_method"] = json::toStd(paymentMethod);
  json::putIfNotEmpty(body, "phone_number", phoneNumber);
  body["payment_schedule_id"] = json::toStd(paymentScheduleId);
  auto request = http::HttpRequest::post(QStringLiteral("/api/subscriptions"));
  request.json(body);
  co_return co_await service::fetch<CreatedSubscription>(_session, TokenRule::Required, std::move(request),
                                                         createRule(), &CreatedSubscription::fromJson);
}

QCoro::Task<ResultError<SubscriptionStatus>> SubscriptionApi::getStatus(
    QString subscriptionId, std::optional<std::chrono::milliseconds> timeLimit) const {
  auto request = http::HttpRequest::get(QStringLiteral("/api/subscriptions/") %
                                        http::segment(subscriptionId) % QStringLiteral("/status"));
  // Without a limit the request's own time-out setting is left as it is.
  if (timeLimit) request.timeout(*timeLimit);
  co_return co_await service::fetch<SubscriptionStatus>(_session, TokenRule::Required, std::move(request),
                                                        replyRule(), &SubscriptionStatus::fromJson);
}

// Gives the same model as getStatus, so a caller can handle both answers alike, but it is a POST
// and takes no time limit.
QCoro::Task<ResultError<SubscriptionStatus>> SubscriptionApi::reconcile(QString subscriptionId) const {
  co_return co_await service::fetch<SubscriptionStatus>(
      _session, TokenRule::Required,
      http::HttpRequest::post(QStringLiteral("/api/subscriptions/") % http::segment(subscriptionId) %
                              QStringLiteral("/reconcile")),
      replyRule(), &SubscriptionStatus::fromJson);
}

QCoro::Task<ResultError<bool>> SubscriptionApi::setScope(QString subscriptionId, Scope scope) const {
  // The session rule comes before the check for values to send.
  const ResultError<http::HttpRequest> authorised =
      co_await authorise(_session, TokenRule::Required,
                         http::HttpRequest::post(QStringLiteral("/api/subscriptions/") %
                                                 http::segment(subscriptionId) % QStringLiteral("/scope")));
  // A signed-out caller gets the 401 even with an empty scope, because this return comes before
  // the body is built.
  if (!authorised.succeeded()) co_return authorised.failed();
  Json body = Json::object();
  json::putIfNotEmpty(body, "education_track_code", scope.educationTrackCode);
  json::putIfNotEmpty(body, "certification_code", scope.certificationCode);
  json::putIfNotEmpty(body, "program_code", scope.programCode);
  json::putIfNotEmpty(body, "program_level_code", scope.programLevelCode);
  json::putIfNotEmpty(body, "program_level_id", scope.programLevelId);
  // With no scope value to send, the call succeeds without a request: a default Scope gives true
  // for a signed-in user.
  if (body.empty()) co_return Succeed<bool>{true};
  // `authorised` is const, so this is a copy that can take the body; the bearer is already on it.
  http::HttpRequest request = authorised.value();
  request.json(body);
  // The reply's body is not read: the server may answer 200 or 204 with none.
  co_return co_await service::fetchStatus(std::move(request), replyRule().accepting(200, 204));
}

QCoro::Task<ResultError<std::vector<SubscriptionListEntry>>> SubscriptionApi::listSubscriptions(
    std::optional<QString> profileId) const {
  auto request = http::HttpRequest::get(QStringLiteral("/api/subscriptions"));
  // Only an absent profile id leaves the filter out; an empty one is still sent.
  if (profileId) request.query(QStringLiteral("profile_id"), *profileId);
  co_return co_await service::fetchList<SubscriptionListEntry>(_session, TokenRule::Required,
                                                               std::move(request), "subscriptions",
                                                               &SubscriptionListEntry::fromJson, listRule());
}

// Asks for group prices only, and leaves out each filter that is absent or empty. With an empty
// certification code, no track and the program code "X", the query holds just
// subscription_type=group and program_code=X.
QCoro::Task<ResultError<std::vector<GroupPriceOption>>> SubscriptionApi::getGroupPrices(
    std::optional<QString> certificationCode, std::optional<QString> educationTrackCode,
    QString programCode) const {
  auto request = http::HttpRequest::get(QStringLiteral("/api/payment-schedules/prices"));
  request.query(QStringLiteral("subscription_type"), QStringLiteral("group"));
  if (educationTrackCode && !educationTrackCode->isEmpty())
    request.query(QStringLiteral("education_track_code"), *educationTrackCode);
  if (certificationCode && !certificationCode->isEmpty())
    request.query(QStringLiteral("certification_code"), *certificationCode);
  if (!programCode.isEmpty()) request.query(QStringLiteral("program_code"), programCode);
  co_return co_await service::fetchList<GroupPriceOption>(_session, TokenRule::Required, std::move(request),
                                                          "prices", &GroupPriceOption::fromJson, replyRule());
}

QCoro::Task<QString> SubscriptionApi::downloadReceipt(QString subscriptionId, QString suggestedName) const {
  // Both members are copied into the coroutine before its first wait, and no instance member is
  // read after that, so the download does not depend on this object while it is suspended.
  const SessionAccess session = _session;
  const Connections connections = _connections;
  const std::optional<QList<ConnectionKind>> kinds = connections();
  if (!kinds) co_return QStringLiteral("Download failed: the network state could not be read.");
  // all_of is true for an empty list, so no kinds at all counts as offline, just like a list
  // holding only None. One other kind in the list is enough to go on.
  if (std::all_of(kinds->begin(), kinds->end(), [](ConnectionKind k) { return k == ConnectionKind::None; })) {
    co_return QStringLiteral("No internet connection. Please check your connection.");
  }
  const ResultError<http::HttpRequest> authorised =
      co_await authorise(session, TokenRule::Required,
                         http::HttpRequest::get(QStringLiteral("/api/subscriptions/") %
                                                http::segment(subscriptionId) % QStringLiteral("/receipt")));
  // Any failure of authorise ends in this text, including an error thrown while the token was
  // read.
  if (!authorised.succeeded()) co_return QStringLiteral("You are signed out. Please sign in again.");
  http::HttpRequest request = authorised.value();
  // The request was built from a path alone. Its origin must be set before request.url() is handed
  // to the download client below.
  request.origin(ApiConstants::baseUrl());

  const QString folder = KnownFolders::downloads();
  // When pathInside gives no path for the suggested name, the dialog starts from the folder
  // itself.
  const QString suggested = pathInside(folder, suggestedName).value_or(folder);
  // The dialog comes after the network and session checks, so nobody is asked for a place when the
  // download cannot start. Cancelling it ends the call before the receipt is requested.
  const std::optional<QString> chosen = AppEnv::get<DesktopFiles>().saveFileName(
      QStringLiteral("Save receipt"), suggested, QStringLiteral("PDF documents (*.pdf)"));
  if (!chosen || chosen->isEmpty()) co_return QStringLiteral("Download cancelled.");

  // Through the download layer: a time-out on silence, a receipt's size at
  // most, and the chosen file takes the bytes only once they are whole.
  downloads::TransferOptions options;
  // The download client gets only the URL, not the request, so the bearer has to be passed on as a
  // header.
  options.headers = {{"Authorization", "Bearer " + request.bearerToken().value_or(QString()).toUtf8()}};
  options.maxBytes = kMaxReceiptBytes;
  options.idleTimeout = receiptIdleTimeout;
  options.temporaryBesideTarget = true;
  // An empty string accepts the file and any other text refuses it. A file that cannot be opened,
  // or is shorter than the five bytes of the PDF signature, is refused too, as is an HTML page
  // sent with status 200.
  options.accept = [](const QString& temporary) {
    QFile file(temporary);
    return file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-"
               ? QString()
               : QStringLiteral("the receipt is not a PDF document.");
  };
  const downloads::TransferOutcome outcome =
      co_await downloads::DownloadClient().download(request.url(), *chosen, std::move(options));
  // This is the one return that gives a path; every other one gives a message in the same string
  // type.
  if (outcome.completed()) co_return *chosen;
  co_return receiptFailureText(outcome);
}

}  // namespace ovk
