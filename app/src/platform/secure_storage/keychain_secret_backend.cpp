/*
 * Stores secrets through asynchronous qtkeychain jobs, one new job for each operation. Each
 * operation first looks for the memory fallback, then runs its job and sorts the outcome into
 * success, no store or failure. When noStore() finds that there is no store, it creates the
 * fallback and the same operation is repeated there; from then on the keychain is not asked again.
 */
#include "platform/secure_storage/keychain_secret_backend.h"

#include <QDebug>

#include <QCoro/QCoroSignal>

#include <qt6keychain/keychain.h>

namespace ovk {
namespace {

template <typename Job>
std::unique_ptr<Job, void (*)(Job*)> makeJob(const QString& service, const QString& key) {
  // Deleted through the event loop, because the coroutine may resume while the job is still
  // emitting its finished signal.
  std::unique_ptr<Job, void (*)(Job*)> job(new Job(service), [](Job* j) { j->deleteLater(); });
  // The caller reads the error and data after the job has finished, so the job must not delete
  // itself; the unique_ptr owns it.
  job->setAutoDelete(false);
  job->setInsecureFallback(false);
  job->setKey(key);
  return job;
}

template <typename Job>
QCoro::Task<void> run(Job* job) {
  // The wait is set up before the start, so that a quick finish is not missed.
  auto finished = qCoro(job, &QKeychain::Job::finished);
  job->start();
  co_await std::move(finished);
}

}  // namespace

KeychainSecretBackend::KeychainSecretBackend(QString service) : _service(std::move(service)) {}

bool KeychainSecretBackend::noStore(int keychainError, const QString& text) {
  const bool missing = keychainError == QKeychain::NoBackendAvailable || keychainError == QKeychain::NotImplemented ||
                       text.contains(QLatin1String("org.freedesktop.secrets")) ||
                       text.contains(QLatin1String("org.freedesktop.DBus")) ||
                       text.contains(QLatin1String("D-Bus"), Qt::CaseInsensitive) ||
                       text.contains(QLatin1String("DBus"), Qt::CaseInsensitive);
  // Several operations may be suspended when the first finds no store; the later ones must share
  // its fallback, not replace it and lose what it holds.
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
  // An absent entry is a default result, not a failure.
  if (job->error() == QKeychain::EntryNotFound) co_return SecretRead{};
  // noStore() returns true only with `_fallback` set, so it can be dereferenced here.
  if (noStore(job->error(), job->errorString())) co_return co_await _fallback->read(key);
  co_return SecretRead{SecretStatus::failed(job->errorString()), {}};
}

QCoro::Task<SecretStatus> KeychainSecretBackend::write(QString key, QString value) {
  if (_fallback) co_return co_await _fallback->write(key, value);
  auto job = makeJob<QKeychain::WritePasswordJob>(_service, key);
  job->setTextData(value);
  co_await run(job.get());
  if (job->error() == QKeychain::NoError) co_return SecretStatus{};
  if (noStore(job->error(), job->errorString())) co_return co_await _fallback->write(key, value);
  co_return SecretStatus::failed(job->errorString());
}

QCoro::Task<SecretStatus> KeychainSecretBackend::remove(QString key) {
  if (_fallback) co_return co_await _fallback->remove(key);
  auto job = makeJob<QKeychain::DeletePasswordJob>(_service, key);
  co_await run(job.get());
  // Removing a key that is not there counts as success.
  if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound) co_return SecretStatus{};
  if (noStore(job->error(), job->errorString())) co_return co_await _fallback->remove(key);
  co_return SecretStatus::failed(job->errorString());
}

}  // namespace ovk
