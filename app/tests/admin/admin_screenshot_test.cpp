/*
 * Takes pictures of the admin pages in one signed-in run: account details, home, two pages of
 * billing, then notes. The pages that load data are waited for first, so that no picture catches a
 * loader or a half-filled table.
 */
#include "support/admin_fixture.h"
#include "ui/admin/billing/list/billing.h"
#include "ui/admin/billing/list/billing_table.h"
#include "ui/admin/home/home.h"
#include "ui/admin/notes/list/notes.h"
#include "ui/admin/setting/account_details.h"

#include <QTableView>

#include <gtest/gtest.h>

namespace ovk::admin {
namespace {

class AdminScreenshotTest : public test::AdminTest {};

// The demo administrator's pages at 1280x800, into <build>/screenshots.
TEST_F(AdminScreenshotTest, DemoPages) {
  signInAdmin();
  start();
  // The cast gives null while another page is current, so the wait covers both the navigation and
  // the plan's arrival.
  ASSERT_TRUE(test::spinUntil([&] {
    auto* page = qobject_cast<AdminAccountDetails*>(app->view().currentPage());
    return page && page->columnValue(QStringLiteral("Subscription Plan")) == QStringLiteral("Monthly");
  }));
  shoot(app.get(), QStringLiteral("admin-account-details"));

  auto* home = open<AdminHome>(QStringLiteral("/home"));
  ASSERT_TRUE(home && test::spinUntil([&] { return !home->showsLoader(); }));
  shoot(app.get(), QStringLiteral("admin-home"));

  auto* billing = open<BillingList>(QStringLiteral("/billings"));
  ASSERT_TRUE(billing && test::spinUntil([&] {
                return billing->table()->rowCount() == 15 && !billing->pages().loading();
              }));
  shoot(app.get(), QStringLiteral("admin-billing"));
  // Asks for the second page directly and awaits it, so the next picture shows its rows.
  ASSERT_TRUE(test::await(billing->getData(2)));
  shoot(app.get(), QStringLiteral("admin-billing-page-2"));

  auto* notes = open<NotesList>(QStringLiteral("/notes"));
  ASSERT_TRUE(notes);
  // EXPECT rather than ASSERT: a mismatch fails the test but the picture is still taken.
  EXPECT_EQ(notes->table()->model()->rowCount(), 2);
  EXPECT_EQ(notes->table()->model()->index(1, 0).data().toString(), QStringLiteral("Decimals.pdf"));
  shoot(app.get(), QStringLiteral("admin-notes"));
}

}  // namespace
}  // namespace ovk::admin
