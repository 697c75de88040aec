#include "services/subscription_api.h"

#include "platform/files/desktop_files.h"
#include "platform/files/known_folders.h"
#include "platform/files/safe_name.h"
#include "platform/http/http_client.h"
#include "platform/scope/app_env.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QtGlobal>

#include <QCoro/QCoroNetworkReply>

#include <algorithm>
#include <memory>

namespace ovk {
namespace {

using json::Json;

QString urlText(const QUrl& url) { return QString::fromUtf8(url.toEncoded()); }

void consoleLine(const QString& line) { qWarning().noquote() << line; }

// _httpError: the status model with this service's message and console line.
ErrorModel httpError(const http::HttpResponse& response, const QUrl& url) {
  const QString raw = response.text();
  const Json decoded = Json::parse(raw.toStdString(), nullptr, false);
  ErrorData errors = decoded.is_discarded() ? ErrorData(raw) : ErrorData(decoded);
  ErrorModel model = ErrorHelper(response.status, std::move(errors)).message();
  QString message = QStringLiteral("HTTP ") % QString::number(response.status) % QStringLiteral(" from ") % urlText(url);
  if (!raw.isEmpty()) message += QStringLiteral(" — ") % SubscriptionApi::cut(raw);
  model.message = message;
  consoleLine(QStringLiteral("SubscriptionApi HTTP ") % QString::number(response.status) % QLatin1Char(' ') %
              urlText(url) % QStringLiteral(": ") % raw);
  return model;
}

// _coerceError: the failure model with the failure's own text.
ErrorModel coerceError(const Failure& failure) {
  ErrorModel model = ErrorHelper::failure(failure);
  if (!failure.detail.isEmpty()) model.message = SubscriptionApi::cut(failure.detail);
  consoleLine(QStringLiteral("SubscriptionApi error (no HTTP response): ") % failure.detail);
  return model;
}

ErrorModel unauthenticated() { return ErrorHelper(401, std::monostate{}).message(); }

// One authorised request: the session rule, the status check, then `read`
// over the decoded body.
// 200 is success; with `createdToo` also 201.
template <typename T, typename Reader>
QCoro::Task<ResultError<T>> call(SessionAccess session, http::HttpRequest request, bool createdToo, Reader read) {
  const std::optional<QString> access = usableAccessToken(co_await session.token());
  if (!access) co_return Failed{unauthenticated()};
  request.bearer(*access);
  const QUrl url = request.url();
  const http::HttpResult result = co_await http::send(request);
  if (!result.hasResponse()) co_return Failed{coerceError(result.failure())};
  const http::HttpResponse& response = result.response();
  if (response.status != 200 && !(createdToo && response.status == 201)) {
    co_return Failed{httpError(response, url)};
  }
  try {
    const Json body = json::parse(json::toStd(response.text()));
    co_return Succeed<T>{read(body)};
  } catch (const std::exception& e) {
    co_return Failed{coerceError(Failure::format(QString::fromUtf8(e.what())))};
  }
}

std::optional<QList<ConnectionKind>> systemConnections() { return SystemConnectivitySource().current(); }

}  // namespace

SubscriptionApi::SubscriptionApi(SessionAccess session, Connections connections)
    : _session(std::move(session)), _connections(connections ? std::move(connections) : systemConnections) {}

QString SubscriptionApi::cut(const QString& text) {
  if (text.size() <= kMessageCut) return text;
  qsizetype end = kMessageCut;
  if (text[end - 1].isHighSurrogate()) --end;  // never split a character
  return text.left(end) % QStringLiteral("…");
}

QCoro::Task<ResultError<CreatedSubscription>> SubscriptionApi::create(
    QString paymentMethod, QString paymentScheduleId, std::optional<QString> phoneNumber,
    std::optional<QString> profileQualificationId) const {
  Json body = Json::object();
  if (profileQualificationId) body["profile_qualification_id"] = json::toStd(*profileQualificationId);
  body["auto_renew"] = true;
  body["payment_method"] = json::toStd(paymentMethod);
  json::putIfNotEmpty(body, "phone_number", phoneNumber);
  body["payment_schedule_id"] = json::toStd(paymentScheduleId);
  co_return co_await call<CreatedSubscription>(_session,
                                               std::move(http::HttpRequest::post(QStringLiteral("/api/subscriptions"))
                                                             .json(body)),
                                               true, &CreatedSubscription::fromJson);
}

QCoro::Task<ResultError<SubscriptionStatus>> SubscriptionApi::getStatus(QString subscriptionId) const {
  co_return co_await call<SubscriptionStatus>(
      _session, http::HttpRequest::get(QStringLiteral("/api/subscriptions/") % http::segment(subscriptionId) %
                                       QStringLiteral("/status")),
      false, &SubscriptionStatus::fromJson);
}

QCoro::Task<ResultError<SubscriptionStatus>> SubscriptionApi::reconcile(QString subscriptionId) const {
  co_return co_await call<SubscriptionStatus>(
      _session, http::HttpRequest::post(QStringLiteral("/api/subscriptions/") % http::segment(subscriptionId) %
                                        QStringLiteral("/reconcile")),
      false, &SubscriptionStatus::fromJson);
}

QCoro::Task<ResultError<bool>> SubscriptionApi::setScope(QString subscriptionId, Scope scope) const {
  const SessionAccess session = _session;
  const auto token = co_await session.token();
  if (!usableAccessToken(token)) co_return Failed{unauthenticated()};
  Json body = Json::object();
  json::putIfNotEmpty(body, "education_track_code", scope.educationTrackCode);
  json::putIfNotEmpty(body, "certification_code", scope.certificationCode);
  json::putIfNotEmpty(body, "program_code", scope.programCode);
  json::putIfNotEmpty(body, "program_level_code", scope.programLevelCode);
  json::putIfNotEmpty(body, "program_level_id", scope.programLevelId);
  if (body.empty()) co_return Succeed<bool>{true};
  auto request = http::HttpRequest::post(QStringLiteral("/api/subscriptions/") % http::segment(subscriptionId) %
                                         QStringLiteral("/scope"));
  request.json(body);
  const auto accepted = [](const Json&) { return true; };
  co_return co_await call<bool>(session, std::move(request), false, accepted);
}

QCoro::Task<ResultError<std::vector<SubscriptionListEntry>>> SubscriptionApi::listSubscriptions(
    std::optional<QString> profileId) const {
  auto request = http::HttpRequest::get(QStringLiteral("/api/subscriptions"));
  if (profileId) request.query(QStringLiteral("profile_id"), *profileId);
  const auto read = [](const Json& b) {
    return json::listUnder<SubscriptionListEntry>(b, "subscriptions", &SubscriptionListEntry::fromJson);
  };
  co_return co_await call<std::vector<SubscriptionListEntry>>(_session, std::move(request), false, read);
}

QCoro::Task<ResultError<std::vector<GroupPriceOption>>> SubscriptionApi::getGroupPrices(
    std::optional<QString> certificationCode, std::optional<QString> educationTrackCode, QString programCode) const {
  auto request = http::HttpRequest::get(QStringLiteral("/api/payment-schedules/prices"));
  request.query(QStringLiteral("subscription_type"), QStringLiteral("group"));
  if (educationTrackCode && !educationTrackCode->isEmpty())
    request.query(QStringLiteral("education_track_code"), *educationTrackCode);
  if (certificationCode && !certificationCode->isEmpty())
    request.query(QStringLiteral("certification_code"), *certificationCode);
  if (!programCode.isEmpty()) request.query(QStringLiteral("program_code"), programCode);
  const auto read = [](const Json& b) {
    return json::listUnder<GroupPriceOption>(b, "prices", &GroupPriceOption::fromJson);
  };
  co_return co_await call<std::vector<GroupPriceOption>>(_session, std::move(request), false, read);
}

QCoro::Task<QString> SubscriptionApi::downloadReceipt(QString subscriptionId, QString suggestedName) const {
  const SessionAccess session = _session;
  const std::optional<QList<ConnectionKind>> kinds = _connections();
  if (!kinds) co_return QStringLiteral("Download failed: the network state could not be read.");
  if (std::all_of(kinds->begin(), kinds->end(), [](ConnectionKind k) { return k == ConnectionKind::None; })) {
    co_return QStringLiteral("No internet connection. Please check your connection.");
  }
  const std::optional<QString> access = usableAccessToken(co_await session.token());
  if (!access) co_return QStringLiteral("You are signed out. Please sign in again.");

  const QString folder = KnownFolders::downloads();
  const QString suggested = pathInside(folder, suggestedName).value_or(folder);
  const std::optional<QString> chosen = AppEnv::get<DesktopFiles>().saveFileName(
      QStringLiteral("Save receipt"), suggested, QStringLiteral("PDF documents (*.pdf)"));
  if (!chosen || chosen->isEmpty()) co_return QStringLiteral("Download cancelled.");

  const auto request = http::HttpRequest::get(QStringLiteral("/api/subscriptions/") % http::segment(subscriptionId) %
                                              QStringLiteral("/receipt"));
  QNetworkRequest qr(request.url());
  qr.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  qr.setRawHeader("Authorization", "Bearer " + access->toUtf8());
  const std::shared_ptr<http::HttpClient> client = AppEnv::shared<http::HttpClient>();
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(client->manager().get(qr),
                                                                 [](QNetworkReply* r) { r->deleteLater(); });
  if (!reply->isFinished()) co_await qCoro(reply.get()).waitForFinished();

  const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!statusAttr.isValid()) co_return QStringLiteral("Download failed: ") % reply->errorString();
  const int status = statusAttr.toInt();
  if (status >= 500) {
    co_return QStringLiteral("Download failed: the server answered HTTP ") % QString::number(status) %
        QLatin1Char('.');
  }
  if (status != 200) {
    co_return QStringLiteral("Receipt download failed (HTTP ") % QString::number(status) % QStringLiteral(").");
  }
  const QByteArray bytes = reply->readAll();
  if (reply->error() != QNetworkReply::NoError) co_return QStringLiteral("Download failed: ") % reply->errorString();
  if (!bytes.startsWith("%PDF-")) co_return QStringLiteral("Download failed: the receipt is not a PDF document.");

  // Written beside the chosen file and renamed when complete, so an existing
  // file there survives any failure.
  QSaveFile file(*chosen);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    co_return QStringLiteral("Download failed: ") % file.errorString();
  }
  co_return *chosen;
}

}  // namespace ovk
