#include "core/services/offline/offline_auth_cache.h"

#include "core/json/list_items.h"
#include "core/platform/secure_storage/secure_storage_gate.h"
#include "core/services/service_support.h"
#include "core/services/session_generation.h"

#include <QCoro/QCoroFuture>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>

#include <openssl/evp.h>

namespace ovk {

namespace {

// The stored text of the cards; anything unreadable gives none.
std::vector<ProfileCard> cardsOf(const QString& text) {
  // Card by card: 100,000 cards as one document took more memory than the cards.
  std::vector<ProfileCard> cards;
  bool refused = false;
  const json::ListItems list{{},
                             [&](const json::Json& item) {
                               if (refused || !item.is_object()) return;
                               try {
                                 cards.push_back(ProfileCard::fromJson(item));
                               } catch (const std::exception&) {
                                 refused = true;
                               }
                             },
                             [&] { cards.clear(); }};
  try {
    if (!json::parse(text.toStdString(), list).is_array() || refused) return {};
  } catch (const json::ParseError&) {
    return {};
  }
  return cards;
}

// Written card by card: a long list never stands whole as a document.
QString cardsText(const std::vector<ProfileCard>& cards) {
  std::string text = "[";
  for (const auto& card : cards) {
    if (text.size() > 1) text += ',';
    text += card.toJson().dump();
  }
  text += ']';
  return QString::fromStdString(text);
}

// Counts the calls of storeCards (UI thread only): only the newest writes.
quint64 cardStores = 0;

}  // namespace

const QString OfflineAuthCache::kEmail = QStringLiteral("offline.auth.email");
const QString OfflineAuthCache::kPasswordSalt = QStringLiteral("offline.auth.password_salt");
const QString OfflineAuthCache::kPasswordHash = QStringLiteral("offline.auth.password_hash");
const QString OfflineAuthCache::kUser = QStringLiteral("offline.auth.user");
const QString OfflineAuthCache::kToken = QStringLiteral("offline.auth.token");
const QString OfflineAuthCache::kCards = QStringLiteral("offline.auth.cards");
const QString OfflineAuthCache::kPinPrefix = QStringLiteral("offline.auth.pin.");

QString OfflineAuthCache::newSalt() {
  QByteArray salt(32, Qt::Uninitialized);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
  return QString::fromLatin1(salt.toBase64());
}

QString OfflineAuthCache::hashPassword(const QString& password, const QString& salt, int rounds) {
  // libcrypto's PBKDF2 takes a sixth of the time of a generic HMAC loop, and
  // every sign-in waits for it. An empty value on failure, as before.
  const QByteArray secret = password.toUtf8();
  const QByteArray saltBytes = QByteArray::fromBase64(salt.toLatin1());
  QByteArray key(32, Qt::Uninitialized);
  if (rounds < 1 || PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                                      reinterpret_cast<const unsigned char*>(saltBytes.constData()),
                                      int(saltBytes.size()), rounds, EVP_sha256(), int(key.size()),
                                      reinterpret_cast<unsigned char*>(key.data())) != 1)
    return {};
  return QString::fromLatin1(key.toBase64());
}

QCoro::Task<void> OfflineAuthCache::storeLogin(QString identifier, QString password, Token token, User user) {
  const quint64 generation = SessionGeneration::current();
  const QString salt = newSalt();
  QFuture<QString> hashing = QtConcurrent::run(
      [password, salt, rounds = iterations] { return hashPassword(password, salt, rounds); });
  const QString hash = co_await hashing;
  // Built one by one: g++ 12 frees the members of a braced array inside a
  // coroutine too early.
  std::vector<std::pair<QString, QString>> entries;
  entries.emplace_back(kEmail, identifier);
  entries.emplace_back(kPasswordSalt, salt);
  entries.emplace_back(kPasswordHash, hash);
  entries.emplace_back(kUser, QString::fromStdString(user.toJson().dump()));
  entries.emplace_back(kToken, QString::fromStdString(token.toJson().dump()));
  auto gate = SecureStorageGate::instance();
  for (const auto& [key, value] : entries) {
    // Checked right before queueing, so a sign-out's clearing comes after.
    if (!SessionGeneration::unchanged(generation)) co_return;
    co_await gate->write(key, value);
  }
}

QCoro::Task<std::vector<ProfileCard>> OfflineAuthCache::readCards() {
  const auto text = co_await SecureStorageGate::instance()->read(kCards);
  if (!text || text->isEmpty()) co_return {};
  std::vector<ProfileCard> cards;
  std::function<void()> work = [&] { cards = cardsOf(*text); };
  co_await service::onWorkerThread(std::move(work));
  co_return cards;
}

QCoro::Task<void> OfflineAuthCache::storeCards(std::shared_ptr<const std::vector<ProfileCard>> cards) {
  const quint64 generation = SessionGeneration::current();
  const quint64 mine = ++cardStores;
  QString text;
  std::function<void()> work = [&] {
    text = cards ? cardsText(*cards) : QStringLiteral("[]");
    cards.reset();  // should this be the last holder, the cards are freed there too
  };
  co_await service::onWorkerThread(std::move(work));
  // Checked and queued in one step, as the login's entries are.
  if (mine != cardStores || !SessionGeneration::unchanged(generation)) co_return;
  co_await SecureStorageGate::instance()->write(kCards, text);
}

QCoro::Task<void> OfflineAuthCache::clear() {
  auto gate = SecureStorageGate::instance();
  const QStringList owned{kEmail, kPasswordHash, kPasswordSalt, kUser, kToken, kCards};
  const auto entries = co_await gate->readAll();
  for (const auto& entry : entries) {
    if (owned.contains(entry.first) || entry.first.startsWith(kPinPrefix)) co_await gate->remove(entry.first);
  }
}

}  // namespace ovk
