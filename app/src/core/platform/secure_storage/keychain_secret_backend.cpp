#include "core/platform/secure_storage/keychain_secret_backend.h"

#include <QDebug>
#ifdef OVK_SECRET_SERVICE_ON_DBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#endif

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

namespace ovk {
namespace {

template <typename Job>
std::unique_ptr<Job, void (*)(Job*)> makeJob(const QString& service, const QString& key) {
  std::unique_ptr<Job, void (*)(Job*)> job(new Job(service), [](Job* j) { j->deleteLater(); });
  job->setAutoDelete(false);
  job->setInsecureFallback(false);
  job->setKey(key);
  return job;
}

// Whether a Secret Service runs on the session bus. Asked only after a
// failure: had one been startable, the failed call would have started it.
bool secretServiceReachable() {
#ifdef OVK_SECRET_SERVICE_ON_DBUS
  const QDBusConnection bus = QDBusConnection::sessionBus();
  QDBusConnectionInterface* names = bus.isConnected() ? bus.interface() : nullptr;
  if (!names) return false;
  const QDBusReply<bool> running = names->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
  return running.isValid() && running.value();
#else
  return true;
#endif
}

template <typename Job>
QCoro::Task<void> run(Job* job) {
  auto finished = qCoro(job, &QKeychain::Job::finished);
  job->start();
  co_await std::move(finished);
}

}  // namespace

KeychainSecretBackend::KeychainSecretBackend(QString service) : _service(std::move(service)) {}

bool KeychainSecretBackend::noStore(int keychainError) {
  // qtkeychain reports an unreachable Secret Service (no bus, a stale bus
  // address, no service on the bus) only as OtherError with the transport's
  // text, so any failure is read as "no store" once the bus shows no service.
  const bool missing = keychainError == QKeychain::NoBackendAvailable ||
                       keychainError == QKeychain::NotImplemented || !secretServiceReachable();
  if (missing && !_fallback) {
    qWarning().noquote() << "No secure key store is available on this machine; the session is kept in memory"
                            " for this run only and you will need to sign in again next time.";
    _fallback = std::make_unique<MemorySecretBackend>();
  }
  return missing;
}

QCoro::Task<SecretRead> KeychainSecretBackend::read(QString key) {
  if (_fallback) co_return co_await _fallback->read(key);
  auto job = makeJob<QKeychain::ReadPasswordJob>(_service, key);
  co_await run(job.get());
  if (job->error() == QKeychain::NoError) co_return SecretRead{{}, job->textData()};
  if (job->error() == QKeychain::EntryNotFound) co_return SecretRead{};
  if (noStore(job->error())) co_return co_await _fallback->read(key);
  co_return SecretRead{SecretStatus::failed(job->errorString()), {}};
}

QCoro::Task<SecretStatus> KeychainSecretBackend::write(QString key, QString value) {
  if (_fallback) co_return co_await _fallback->write(key, value);
  auto job = makeJob<QKeychain::WritePasswordJob>(_service, key);
  job->setTextData(value);
  co_await run(job.get());
  if (job->error() == QKeychain::NoError) co_return SecretStatus{};
  if (noStore(job->error())) co_return co_await _fallback->write(key, value);
  co_return SecretStatus::failed(job->errorString());
}

QCoro::Task<SecretStatus> KeychainSecretBackend::remove(QString key) {
  if (_fallback) co_return co_await _fallback->remove(key);
  auto job = makeJob<QKeychain::DeletePasswordJob>(_service, key);
  co_await run(job.get());
  if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound)
    co_return SecretStatus{};
  if (noStore(job->error())) co_return co_await _fallback->remove(key);
  co_return SecretStatus::failed(job->errorString());
}

}  // namespace ovk
