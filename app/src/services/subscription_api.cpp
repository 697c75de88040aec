/*
 * Talks to the subscription endpoints: creating, checking, reconciling, scoping and listing
 * subscriptions, reading group prices and saving a receipt. The JSON calls build a request and
 * pass it to the shared fetch helpers with a required token and the common reply rule. The receipt
 * download goes its own way, using Qt's network classes directly and answering with a plain
 * string. Members are read before the first wait in each coroutine, and later additions should
 * keep to that, since the object may be gone afterwards.
 */
#include "services/subscription_api.h"

#include "platform/files/desktop_files.h"
#include "platform/files/known_folders.h"
#include "platform/files/safe_name.h"
#include "platform/http/http_client.h"
#include "platform/scope/app_env.h"
#include "services/service_support.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QtGlobal>

#include <algorithm>
#include <memory>

namespace ovk {
namespace {

using json::Json;

// Every failure of this client tells its status, URL and reply (or its own
// text) in its message and on the console.
service::ReplyRule replyRule() {
  service::ReplyRule rule;
  rule.reportAs = QStringLiteral("SubscriptionApi");
  return rule;
}

// Nothing means the state could not be read, which downloadReceipt reports differently from being
// offline.
std::optional<QList<ConnectionKind>> systemConnections() { return SystemConnectivitySource().current(); }

}  // namespace

// An empty function selects the system's own connection check, so _connections can be called
// without a test.
SubscriptionApi::SubscriptionApi(SessionAccess session, Connections connections)
    : _session(std::move(session)), _connections(connections ? std::move(connections) : systemConnections) {}

QCoro::Task<ResultError<CreatedSubscription>> SubscriptionApi::create(
    QString paymentMethod, QString paymentScheduleId, std::optional<QString> phoneNumber,
    std::optional<QString> profileQualificationId) const {
  Json body = Json::object();
  // Sent whenever a value was given, even an empty one; the phone number below is left out when
  // empty.
  if (profileQualificationId) body["profile_qualification_id"] = json::toStd(*profileQualificationId);
  body["auto_renew"] = true;
  body["payment_method"] = json::toStd(paymentMethod);
  json::putIfNotEmpty(body, "phone_number", phoneNumber);
  body["payment_schedule_id"] = json::toStd(paymentScheduleId);
  auto request = http::HttpRequest::post(QStringLiteral("/api/subscriptions"));
  request.json(body);
  co_return co_await service::fetch<CreatedSubscription>(_session, TokenRule::Required, std::move(request),
                                                         replyRule().accepting(200, 201),
                                                         &CreatedSubscription::fromJson);
}

QCoro::Task<ResultError<SubscriptionStatus>> SubscriptionApi::getStatus(
    QString subscriptionId, std::optional<std::chrono::milliseconds> timeLimit) const {
  auto request = http::HttpRequest::get(QStringLiteral("/api/subscriptions/") %
                                        http::segment(subscriptionId) % QStringLiteral("/status"));
  // Without a limit the request's own timeout stays as it is.
  if (timeLimit) request.timeout(*timeLimit);
  co_return co_await service::fetch<SubscriptionStatus>(_session, TokenRule::Required, std::move(request),
                                                        replyRule(), &SubscriptionStatus::fromJson);
}

// A POST without a body, whose reply is read as the same status record that getStatus returns.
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
  if (!authorised.succeeded()) co_return authorised.failed();
  Json body = Json::object();
  json::putIfNotEmpty(body, "education_track_code", scope.educationTrackCode);
  json::putIfNotEmpty(body, "certification_code", scope.certificationCode);
  json::putIfNotEmpty(body, "program_code", scope.programCode);
  json::putIfNotEmpty(body, "program_level_code", scope.programLevelCode);
  json::putIfNotEmpty(body, "program_level_id", scope.programLevelId);
  // With no scope value to send the call succeeds without a request. A scope holding only program
  // code "P" sends {"program_code": "P"}.
  if (body.empty()) co_return Succeed<bool>{true};
  // The result is const, so the request is copied before the body is added. It was authorised
  // above, which is why fetchStatus gets no session.
  http::HttpRequest request = authorised.value();
  request.json(body);
  // The reply's body is not read: the server may answer 200 or 204 with none.
  co_return co_await service::fetchStatus(std::move(request), replyRule().accepting(200, 204));
}

QCoro::Task<ResultError<std::vector<SubscriptionListEntry>>> SubscriptionApi::listSubscriptions(
    std::optional<QString> profileId) const {
  auto request = http::HttpRequest::get(QStringLiteral("/api/subscriptions"));
  // An empty id that was given is still sent as a filter; only an absent one lists without it.
  if (profileId) request.query(QStringLiteral("profile_id"), *profileId);
  const auto read =
      service::listReader<SubscriptionListEntry>("subscriptions", &SubscriptionListEntry::fromJson);
  co_return co_await service::fetch<std::vector<SubscriptionListEntry>>(
      _session, TokenRule::Required, std::move(request), replyRule(), read);
}

// The two optional codes have the same type, so swapping them compiles and silently filters by the
// wrong one. Certification comes first here, although the education track is added to the query
// first.
QCoro::Task<ResultError<std::vector<GroupPriceOption>>> SubscriptionApi::getGroupPrices(
    std::optional<QString> certificationCode, std::optional<QString> educationTrackCode,
    QString programCode) const {
  auto request = http::HttpRequest::get(QStringLiteral("/api/payment-schedules/prices"));
  request.query(QStringLiteral("subscription_type"), QStringLiteral("group"));
  // Empty codes are left out, not sent as blank filters. Certification "A", an empty track and
  // program "P" give subscription_type=group, certification_code=A and program_code=P.
  if (educationTrackCode && !educationTrackCode->isEmpty())
    request.query(QStringLiteral("education_track_code"), *educationTrackCode);
  if (certificationCode && !certificationCode->isEmpty())
    request.query(QStringLiteral("certification_code"), *certificationCode);
  if (!programCode.isEmpty()) request.query(QStringLiteral("program_code"), programCode);
  const auto read = service::listReader<GroupPriceOption>("prices", &GroupPriceOption::fromJson);
  co_return co_await service::fetch<std::vector<GroupPriceOption>>(_session, TokenRule::Required,
                                                                   std::move(request), replyRule(), read);
}

// One string carries both outcomes: the path of the saved file on success, otherwise a message for
// the user. The checks that need no input come first, so the save dialog opens only when a
// connection and a token exist.
QCoro::Task<QString> SubscriptionApi::downloadReceipt(QString subscriptionId, QString suggestedName) const {
  // Copied because the sign-in check, the dialog and the transfer all come between here and the
  // end.
  const SessionAccess session = _session;
  const Connections connections = _connections;
  const std::optional<QList<ConnectionKind>> kinds = connections();
  if (!kinds) co_return QStringLiteral("Download failed: the network state could not be read.");
  // True for an empty list as well, so no connections at all counts as offline. One entry other
  // than None is enough to go on.
  if (std::all_of(kinds->begin(), kinds->end(), [](ConnectionKind k) { return k == ConnectionKind::None; })) {
    co_return QStringLiteral("No internet connection. Please check your connection.");
  }
  const ResultError<http::HttpRequest> authorised =
      co_await authorise(session, TokenRule::Required,
                         http::HttpRequest::get(QStringLiteral("/api/subscriptions/") %
                                                http::segment(subscriptionId) % QStringLiteral("/receipt")));
  if (!authorised.succeeded()) co_return QStringLiteral("You are signed out. Please sign in again.");
  const http::HttpRequest& request = authorised.value();

  const QString folder = KnownFolders::downloads();
  // When the suggested name gives no path inside the downloads folder, the dialog starts from the
  // folder itself.
  const QString suggested = pathInside(folder, suggestedName).value_or(folder);
  const std::optional<QString> chosen = AppEnv::get<DesktopFiles>().saveFileName(
      QStringLiteral("Save receipt"), suggested, QStringLiteral("PDF documents (*.pdf)"));
  // An empty path is treated like a cancelled dialog, before anything is requested.
  if (!chosen || chosen->isEmpty()) co_return QStringLiteral("Download cancelled.");

  QNetworkRequest qr(request.url());
  // Redirects are not followed, so the bearer token is not passed on to another address. A 302
  // arrives as an ordinary status and ends in the branch for anything but 200.
  qr.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  qr.setRawHeader("Authorization", "Bearer " + request.bearerToken().value_or(QString()).toUtf8());
  // Holds the client, and with it the network manager, through the wait. Declared before the
  // reply, it is released after it.
  const std::shared_ptr<http::HttpClient> client = AppEnv::shared<http::HttpClient>();
  // The coroutine may resume from within the reply's finished signal, where deleting the reply
  // directly is not allowed. deleteLater leaves that to the event loop, on every return path.
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(client->manager().get(qr),
                                                                 [](QNetworkReply* r) { r->deleteLater(); });
  if (!reply->isFinished()) co_await qCoro(reply.get()).waitForFinished();

  const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Without a status no HTTP answer came, for example after a refused connection. Tested before
  // toInt, which would turn the missing value into 0.
  if (!statusAttr.isValid()) co_return QStringLiteral("Download failed: ") % reply->errorString();
  const int status = statusAttr.toInt();
  // Has to precede the test for 200, which would catch these too. A 503 gives "Download failed:
  // the server answered HTTP 503.", a 404 gives "Receipt download failed (HTTP 404)."
  if (status >= 500) {
    co_return QStringLiteral("Download failed: the server answered HTTP ") % QString::number(status) %
        QLatin1Char('.');
  }
  if (status != 200) {
    co_return QStringLiteral("Receipt download failed (HTTP ") % QString::number(status) %
        QStringLiteral(").");
  }
  const QByteArray bytes = reply->readAll();
  // A status of 200 only says that the headers arrived. A connection lost during the body shows up
  // here, and the partial bytes are dropped.
  if (reply->error() != QNetworkReply::NoError)
    co_return QStringLiteral("Download failed: ") % reply->errorString();
  // Catches a web page or JSON text sent with status 200, which would otherwise be saved under a
  // PDF name.
  if (!bytes.startsWith("%PDF-"))
    co_return QStringLiteral("Download failed: the receipt is not a PDF document.");

  // Written beside the chosen file and renamed when complete, so an existing
  // file there survives any failure.
  QSaveFile file(*chosen);
  // The order matters: each step runs only if the one before succeeded, and a short write counts
  // as failure. Without commit the temporary file is discarded and the chosen path stays
  // untouched.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    co_return QStringLiteral("Download failed: ") % file.errorString();
  }
  co_return *chosen;
}

}  // namespace ovk
