/*
 * Checks what OfflineAuthCache leaves in secure storage and what it reads back: the login with its
 * salted password hash, the profile cards, and the removal of both. The tests go through the
 * shared cache instance and look at the stored entries directly, so they pin the key names and
 * formats as well as the behaviour. One test without the fixture compares the hash with Qt's own
 * PBKDF2. Card writes finish asynchronously, so their order against newer writes and a session
 * change has a test of its own.
 */
#include "core/services/offline/offline_auth_cache.h"

#include "core/services/session_generation.h"
#include "support/session_fixture.h"

#include <QPasswordDigestor>

namespace ovk {
namespace {

using namespace std::chrono_literals;

class OfflineAuthCacheTest : public test::SessionTest {
 protected:
  // Stores a login with the fixed password pa55word, which the tests need to derive the hash
  // again. The identifier doubles as the user's email. A failed ASSERT leaves only this helper,
  // and the calling test carries on.
  void storeLogin(const char* identifier) {
    User user;
    user.id = 3;
    user.email = QString::fromLatin1(identifier);
    Token token;
    token.accessToken = QStringLiteral("tok");
    ASSERT_TRUE(test::await(OfflineAuthCache::instance()->storeLogin(
        QString::fromLatin1(identifier), QStringLiteral("pa55word"), token, user)));
  }
};

TEST_F(OfflineAuthCacheTest, StoresASaltedSlowCheckValue) {
  storeLogin("admin@ovk.test");
  const QString salt = *stored("offline.auth.password_salt");
  const QString hash = *stored("offline.auth.password_hash");
  EXPECT_EQ(stored("offline.auth.email"), QStringLiteral("admin@ovk.test"));
  for (const QString& v : {salt, hash}) {
    // Salt and hash are 32 bytes each. In base64, ten groups of three bytes give 40 characters and
    // the remaining two bytes give four more, the last being a single "=", which makes 44.
    EXPECT_EQ(v.size(), 44);
    EXPECT_TRUE(v.endsWith(QLatin1Char('=')) && !v.endsWith(QLatin1String("==")));
  }
  // Deriving again from the stored salt shows that the salt entry is the one the hash was made
  // with. An offline sign-in could not match otherwise.
  EXPECT_EQ(hash,
            OfflineAuthCache::hashPassword(QStringLiteral("pa55word"), salt, OfflineAuthCache::iterations));
  // One extra round must change the result, which shows that the round count really enters the
  // derivation.
  EXPECT_NE(hash, OfflineAuthCache::hashPassword(QStringLiteral("pa55word"), salt,
                                                 OfflineAuthCache::iterations + 1));
  // Goes over the whole store rather than the login keys alone, so a copy of the plain password
  // under any key is caught.
  for (const QString& value : store->entries) EXPECT_FALSE(value.contains(QStringLiteral("pa55word")));
  // parse throws on malformed text, which fails the test, so this also checks that the entry is
  // valid JSON.
  EXPECT_TRUE(nlohmann::ordered_json::parse(stored("offline.auth.user")->toStdString()).is_object());
  EXPECT_EQ(nlohmann::ordered_json::parse(stored("offline.auth.token")->toStdString())["access_token"],
            "tok");

  storeLogin("admin@ovk.test");  // the same identifier again
  // A fresh salt for each store means that even the same password gives a different hash.
  EXPECT_NE(*stored("offline.auth.password_salt"), salt);
  EXPECT_NE(*stored("offline.auth.password_hash"), hash);
}

// A check value stored by the earlier derivation (Qt's generic PBKDF2) must
// still match what the sign-in derives now.
TEST(OfflinePasswordHash, MatchesTheEarlierDerivation) {
  struct Case {
    QString password;
    QString salt;
    int rounds;
  };
  const QString salt = OfflineAuthCache::newSalt();
  // The rows cover inputs where two derivations could drift apart: an empty password, characters
  // of several UTF-8 bytes, and a key that HMAC must hash first because it exceeds 64 bytes. Qt's
  // decoder skips characters that are not base64, so the malformed salt still yields some bytes.
  // With zero rounds Qt returns an empty key, so the expected hash is an empty text.
  const Case cases[] = {
      {QStringLiteral("pa55word"), salt, OfflineAuthCache::kIterations},
      {QString(), salt, 1000},
      {QStringLiteral("p\u00e4ssw\u00f6rd \u2713 \u5bc6\u7801"), salt, 1000},
      {QString(200, QLatin1Char('x')), salt, 1000},  // longer than a hash block
      {QStringLiteral("pa55word"), QString(), 1000},
      {QStringLiteral("pa55word"), QStringLiteral("not base64!"), 1},
      {QStringLiteral("pa55word"), salt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password.toStdString() + " " + c.salt.toStdString() + " " + std::to_string(c.rounds));
    // 32 bytes is exactly one SHA-256 output. Changing the length, the UTF-8 encoding or the
    // decoding of the salt would stop stored hashes from matching.
    const QByteArray earlier =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, c.password.toUtf8(),
                                           QByteArray::fromBase64(c.salt.toLatin1()), c.rounds, 32);
    EXPECT_EQ(OfflineAuthCache::hashPassword(c.password, c.salt, c.rounds),
              QString::fromLatin1(earlier.toBase64()));
  }
}

TEST_F(OfflineAuthCacheTest, ReadsCardsLeniently) {
  // In the first row the stray 1 is skipped and the two profiles count. Text that is no JSON, or
  // an object where a list belongs, gives an empty list and not a failed read.
  const std::pair<const char*, std::size_t> cases[] = {
      {R"([1,{"profile":{"id":"p-1","name":"A"}},{"profile":{"id":"p-2","name":"B"}}])", 2},
      {"not json", 0},
      {R"({"profile":{}})", 0},
      {"", 0},
  };
  for (const auto& [text, count] : cases) {
    SCOPED_TRACE(text);
    put("offline.auth.cards", QString::fromLatin1(text));
    EXPECT_EQ(test::await(OfflineAuthCache::instance()->readCards()).value().size(), count);
  }
  // The last row left an empty entry, so the readable list is put back before the round trip.
  put("offline.auth.cards", QString::fromLatin1(cases[0].first));
  auto cards = test::await(OfflineAuthCache::instance()->readCards()).value();
  ASSERT_TRUE(test::await(OfflineAuthCache::instance()->storeCards(
      std::make_shared<const std::vector<ProfileCard>>(std::move(cards)))));
  const auto again = test::await(OfflineAuthCache::instance()->readCards()).value();
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[1].profile.id, QStringLiteral("p-2"));
}

// The cards are written out off the UI thread, yet land as asked: the list
// of the newest call, however long an earlier one takes, and nothing once a
// sign-out has come.
TEST_F(OfflineAuthCacheTest, KeepsTheNewestCardsAndNoneAfterASignOut) {
  // Repeats one card count times: the count sets how much work the write takes, and the id tells
  // afterwards whose list was stored.
  const auto cards = [](int count, const char* id) {
    ProfileCard card;
    card.profile.id = QString::fromLatin1(id);
    return std::make_shared<const std::vector<ProfileCard>>(static_cast<std::size_t>(count), card);
  };
  const auto storedIds = [] {
    QStringList ids;
    const std::vector<ProfileCard> read = test::await(OfflineAuthCache::instance()->readCards()).value();
    for (const ProfileCard& card : read) ids << card.profile.id;
    // Joining all ids means that "p-new" matches only a list of exactly one card, so leftovers of
    // the older list would show.
    return ids.join(u',');
  };
  auto cache = OfflineAuthCache::instance();
  auto longer = cache->storeCards(cards(20000, "p-old"));
  auto newer = cache->storeCards(cards(1, "p-new"));
  // Both stores are awaited before reading, so the older one has had its chance to overwrite the
  // newer. It still reports success although its list is dropped.
  ASSERT_TRUE(test::await(std::move(newer)));
  ASSERT_TRUE(test::await(std::move(longer)));
  EXPECT_EQ(storedIds(), QStringLiteral("p-new"));

  // Long enough to be on its worker when the sign-out comes (a store whose
  // work is done at once is checked and queued before the call returns).
  auto late = cache->storeCards(cards(20000, "p-late"));
  // The bump has to fall between the start of the store and its end. The late store then succeeds
  // without writing, and the earlier card remains.
  SessionGeneration::bump();
  ASSERT_TRUE(test::await(std::move(late)));
  EXPECT_EQ(storedIds(), QStringLiteral("p-new"));
}

TEST_F(OfflineAuthCacheTest, ClearRemovesOnlyItsOwnEntries) {
  auto gate = SecureStorageGate::instance();
  storeLogin("ADM-1001");
  // The keys probe the edges of the match: a pin entry with nothing after its last dot must go,
  // while "offline.authx" must stay, because it shares the letters but lacks the dot after "auth".
  for (const char* key : {"offline.auth.cards", "offline.auth.pin.p-1", "offline.auth.pin.", "access_token",
                          "auth_user", "offline.authx", "admin_password.3"}) {
    ASSERT_TRUE(test::await(gate->write(QString::fromLatin1(key), QStringLiteral("v"))).value());
  }
  ASSERT_TRUE(test::await(OfflineAuthCache::instance()->clear()));
  QStringList left;
  const auto entries = test::await(gate->readAll()).value();
  for (const auto& [key, value] : entries) left.append(key);
  // Sorted so that the comparison does not depend on the order in which the storage lists its
  // entries.
  left.sort();
  EXPECT_EQ(left, (QStringList{QStringLiteral("access_token"), QStringLiteral("admin_password.3"),
                               QStringLiteral("auth_user"), QStringLiteral("offline.authx")}));
}

}  // namespace
}  // namespace ovk
