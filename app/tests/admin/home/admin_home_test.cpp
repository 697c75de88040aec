/*
 * Opens the admin home page against the demo server and reads the figures on its info cards
 * through their object names. Each test signs in, sets up what the server will answer, calls
 * start() and only then opens the page, then spins the event loop until the loader goes or a snack
 * bar appears. Opening "/home" again within a test shows what is kept between visits: the last
 * loaded school stays on screen while a new load runs or fails.
 */
#include "support/admin_fixture.h"
#include "ui/admin/home/components/info_card.h"
#include "ui/admin/home/home.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <mutex>

namespace ovk::admin {
namespace {

class AdminHomeTest : public test::AdminTest {
 protected:
  // A missing card gives "no card" instead of a null access, so the comparison fails with a
  // readable text.
  static QString count(QWidget* home, const QString& title) {
    auto* card = home->findChild<HomeInfoCard*>(QStringLiteral("info-card-") + title);
    if (!card) return QStringLiteral("no card");
    return card->findChild<QLabel*>(QStringLiteral("info-card-count"))->text();
  }
};

TEST_F(AdminHomeTest, LoaderThenTheSchoolsNumbers) {
  signInAdmin();
  start();
  // The demo back end answers only once the loader was seen: on a busy machine
  // the school could otherwise arrive while the page is still being opened.
  std::unique_lock holdTheSchool(server.modelMutex());
  auto* home = open<AdminHome>(QStringLiteral("/home"));
  ASSERT_TRUE(home);
  EXPECT_TRUE(home->showsLoader());
  // The unlock has to come before the wait, as the answer needs this mutex and the loader would
  // otherwise stay until the wait gives up.
  holdTheSchool.unlock();
  ASSERT_TRUE(test::spinUntil([&] { return !home->showsLoader(); }));
  EXPECT_EQ(count(home, QStringLiteral("Students")), QStringLiteral("20"));
  EXPECT_EQ(count(home, QStringLiteral("Teachers")), QStringLiteral("6"));

  const struct {
    const char* card;
    const char* location;
  } rows[] = {{"Students", "/students"}, {"Teachers", "/teachers"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.card);
    // The click at the end of a round leaves "/home", so each round opens the page anew and looks
    // its card up again.
    home = open<AdminHome>(QStringLiteral("/home"));
    ASSERT_TRUE(home);
    // The school kept from the last visit shows at once.
    EXPECT_FALSE(home->showsLoader());
    auto* card = home->findChild<HomeInfoCard*>(QStringLiteral("info-card-") + QLatin1String(row.card));
    ASSERT_TRUE(card);
    QTest::mouseClick(card->moreButton(), Qt::LeftButton);
    EXPECT_EQ(router().location(), QLatin1String(row.location));
  }
}

TEST_F(AdminHomeTest, MissingCountAndGrouping) {
  signInAdmin();
  // The reply carries no student count, which must show as "0", and 1234 teachers, which must show
  // as "1,234".
  server.script("GET", "/api/school/show/:id",
                dev::Reply::json(200, R"({"school":{"id":1,"teachers_count":1234}})"));
  start();
  auto* home = open<AdminHome>(QStringLiteral("/home"));
  ASSERT_TRUE(home);
  ASSERT_TRUE(test::spinUntil([&] { return !home->showsLoader(); }));
  EXPECT_EQ(count(home, QStringLiteral("Students")), QStringLiteral("0"));
  EXPECT_EQ(count(home, QStringLiteral("Teachers")), QStringLiteral("1,234"));
}

TEST_F(AdminHomeTest, AFailedLoadShowsItsSnackBarAndKeepsWhatWasShown) {
  signInAdmin();
  // The last argument limits the answer to one request, so the second visit below gets the demo's
  // own numbers.
  server.script("GET", "/api/school/show/:id", dev::Reply::json(500, R"({"message":"Server Error"})"), 1);
  start();
  auto* home = open<AdminHome>(QStringLiteral("/home"));
  ASSERT_TRUE(home);
  ASSERT_TRUE(test::spinUntil([&] { return SnackBar::of(home)->current() != nullptr; }));
  EXPECT_TRUE(home->showsLoader());

  // Loaded once, then failing: the numbers stay.
  home = open<AdminHome>(QStringLiteral("/home"));
  ASSERT_TRUE(test::spinUntil([&] { return !home->showsLoader(); }));
  // The first failure's snack bar has to go, or the wait for a current one below could end on it
  // before the second failure arrives.
  SnackBar::hideCurrent(home);
  server.script("GET", "/api/school/show/:id", dev::Reply::json(503, R"({"message":"Down"})"), 1);
  home = open<AdminHome>(QStringLiteral("/home"));
  ASSERT_TRUE(test::spinUntil([&] { return SnackBar::of(home)->current() != nullptr; }));
  EXPECT_FALSE(home->showsLoader());
  EXPECT_EQ(count(home, QStringLiteral("Students")), QStringLiteral("20"));
}

}  // namespace
}  // namespace ovk::admin
