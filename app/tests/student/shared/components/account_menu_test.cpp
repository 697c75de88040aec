/*
 * Checks the student account menu at three levels: the entry list as plain text, the QMenu built
 * from it, and the popup opened by a real click. The text tests feed cards to accountMenuEntries,
 * accountMenuProfile and renewalLabel and compare strings. The menu tests sign in, build an
 * AccountMenuButton over a StudentRouter and, where the profile rows matter, wait for the cards to
 * arrive before they make or open the menu. Layout and colours are judged by widget geometry and
 * by pixels of a grabbed picture. The related AccountDropdown and ProgressBar are tested here as
 * well.
 */
#include "core/student/flows/account_menu_model.h"
#include "support/answers.h"
#include "support/frame_check.h"
#include "support/student_fixture.h"
#include "ui/shared/components/app_bar/account_dropdown.h"
#include "ui/shared/components/lazy_grid.h"
#include "ui/shared/components/progress_bar.h"
#include "ui/shared/components/style/icon_label.h"
#include "ui/student/routes/student_router.h"
#include "ui/student/shared/components/account_menu_button.h"

#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QWidgetAction>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace ovk::student {
namespace {

// Fills in just the id, name and subscription and leaves the rest of the card at its defaults.
// Without a subscription the row reads "No subscription — tap to add".
ProfileCard card(const char* id, const char* name,
                 std::optional<SubscriptionSummary> subscription = std::nullopt) {
  ProfileCard c;
  c.profile.id = QString::fromUtf8(id);
  c.profile.name = QString::fromUtf8(name);
  c.subscription = std::move(subscription);
  return c;
}

// An empty status leaves the field at its default instead of storing an empty string, so a table
// can hold a subscription that has days but no status. The status pointer is read at once and must
// not be null.
SubscriptionSummary subscription(const char* status, qint64 days) {
  SubscriptionSummary s;
  if (*status) s.status = QString::fromUtf8(status);
  s.daysRemaining = days;
  return s;
}

// The menu's lines, each profile row for itself.
QString describe(const std::optional<ProfileCard>& card, const std::vector<ProfileCard>& cards) {
  // Lines are joined with "|" so that a whole menu, order included, is compared as one string and
  // a mismatch prints all of it.
  QStringList out;
  for (const auto& e : accountMenuEntries(card, cards)) {
    switch (e.kind) {
      case AccountMenuEntry::Kind::Divider:
        out << QStringLiteral("-");
        break;
      case AccountMenuEntry::Kind::Heading:
        out << QStringLiteral("[") + e.label + u']';
        break;
      case AccountMenuEntry::Kind::Profiles:
        // The model gives one entry for the whole profile list, so its rows are written out here
        // from the same cards that were passed to accountMenuEntries.
        for (const ProfileCard& row : cards) {
          // The current row gets a leading "*": with Amani as the page's card it becomes "*Amani:
          // Active — tap to leave".
          const AccountMenuProfile p = accountMenuProfile(card, row);
          out << (p.current ? QStringLiteral("*") : QString()) + p.label + QStringLiteral(": ") + p.status;
        }
        break;
      case AccountMenuEntry::Kind::Action:
        // Round brackets mark a disabled entry, so "(Billing)" and "Billing" are different
        // results.
        out << (e.enabled ? e.label : u'(' + e.label + u')');
        break;
    }
  }
  return out.join(u'|');
}

// The entry that holds the profile rows.
constexpr const char* kProfileRow = "a profile row";

// Finds an entry by its text, or the profile list by the object name of the widget it holds, since
// those rows are no actions of their own. Returns nullptr when the menu has no such entry.
QAction* entryOf(QMenu* menu, const char* entry) {
  for (QAction* a : menu->actions()) {
    auto* widget = qobject_cast<QWidgetAction*>(a);
    const bool rows = widget && widget->defaultWidget() &&
                      widget->defaultWidget()->objectName() == QLatin1String("profile-list");
    // This compares the pointer, not the text, so a caller has to pass kProfileRow itself. The
    // list's action matches nothing else, whatever text it carries.
    if (rows ? entry == kProfileRow : a->text() == QLatin1String(entry)) return a;
  }
  return nullptr;
}

// Adds nothing to StudentTest, which supplies the sign-in, the auth object and the scripted
// server; it only gives these tests their own suite name.
class AccountMenu : public test::StudentTest {};

TEST_F(AccountMenu, EntriesWithAndWithoutACard) {
  // Amani's 12 days show as "12 days remaining" while she is just one of the list, but as "Active
  // — tap to leave" once her card is the page's own.
  const std::vector<ProfileCard> cards{card("p-1", "Amani", subscription("active", 12)),
                                       card("p-2", "Baraka")};
  // "(entry)": shown disabled.
  struct Case {
    const char* name;
    std::optional<ProfileCard> card;
    std::vector<ProfileCard> cards;
    const char* entries;
  } cases[] = {
      {"no card, no list",
       std::nullopt,
       {},
       "My profile|-|(Billing)|(Bookmarks)|(History)|-|Change password|Sign out"},
      {"a card but no list",
       cards[0],
       {},
       "My profile|-|Billing|Bookmarks|History|-|Change password|Sign out"},
      {"without a card none is current", std::nullopt, cards,
       "My profile|-|[SWITCH PROFILE]|Amani: 12 days remaining|Baraka: No subscription — tap to "
       "add|-|(Billing)|(Bookmarks)|"
       "(History)|-|Change password|Sign out"},
      {"the page's own profile", cards[0], cards,
       "My profile|-|[SWITCH PROFILE]|*Amani: Active — tap to leave|Baraka: No subscription — tap to "
       "add|-|Billing|"
       "Bookmarks|History|-|Change password|Sign out"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected text holds an em dash, three bytes in UTF-8, so it has to be decoded as UTF-8;
    // read as Latin-1 it would become three characters and never match.
    EXPECT_EQ(describe(c.card, c.cards), QString::fromUtf8(c.entries));
  }
}

// The rows fix which rule wins. An expired status beats 30 days left, and a pending one with 0
// days reads as expired, while with 3 days it asks to complete. A subscription without a status
// but with a day left counts as running, and its text keeps the plural: "1 days remaining".
TEST_F(AccountMenu, RenewalLabels) {
  struct Case {
    std::optional<SubscriptionSummary> subscription;
    const char* label;
  } cases[] = {
      {std::nullopt, "No subscription — tap to add"},
      {subscription("expired", 30), "Expired — tap to renew"},
      {subscription("pending", 0), "Expired — tap to renew"},
      {subscription("active", -2), "Expired — tap to renew"},
      {subscription("cancelled", 5), "Cancelled — tap to renew"},
      {subscription("pending", 3), "Pending — tap to complete"},
      {subscription("active", 12), "12 days remaining"},
      {subscription("", 1), "1 days remaining"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(renewalLabel(c.subscription), QString::fromUtf8(c.label));
  }
}

// What each entry opens, from a page with and without a card.
TEST_F(AccountMenu, TheEntriesOpenTheirPages) {
  signIn();
  StudentRouter app(auth, defaultStudentPages(auth));
  app.router().go(QStringLiteral("/student-home"), card("p-1", "Amani"));
  struct Case {
    const char* entry;
    bool withCard;
    const char* route;         // nullptr: the entry is disabled and nothing opens
    const char* extraProfile;  // "" for none
  } cases[] = {
      {"My profile", true, "profile", "p-1"},  {"My profile", false, "profile", ""},
      {"Billing", true, "billing", "p-1"},     {"Billing", false, nullptr, ""},
      {"Bookmarks", true, "bookmarks", "p-1"}, {"Bookmarks", false, nullptr, ""},
      {"History", true, "history", "p-1"},     {"History", false, nullptr, ""},
      {kProfileRow, true, "home", ""},         {kProfileRow, false, "home", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + (c.withCard ? " with a card" : " without"));
    // Each case starts from the error page. Otherwise the wait below could be met by the page the
    // case before had opened, as "profile" is expected twice in a row.
    app.router().go(QStringLiteral("/error/general"));
    AccountMenuButton button(StudentContext{auth, &app.router()},
                             c.withCard ? std::optional<ProfileCard>(card("p-1", "Amani")) : std::nullopt,
                             theme::color(theme::kNavy), 30);
    // The cards arrive after the button is built, and with an empty list the menu has no profile
    // entry for entryOf to find.
    ASSERT_TRUE(test::spinUntil([&] { return button.cards().cards().size() == 3; }));  // the demo's
    // The caller owns the menu. Declared after the button, it is destroyed before it, which is the
    // right order for a child of the button too.
    std::unique_ptr<QMenu> menu(button.makeMenu());
    QAction* chosen = entryOf(menu.get(), c.entry);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->isEnabled(), c.route != nullptr);
    const QString before = app.router().current().name;
    chosen->trigger();
    // A disabled QAction ignores trigger(). The event loop still gets one turn, so that a
    // navigation posted by mistake would show in the route name.
    if (!c.route) {
      QCoreApplication::processEvents();
      EXPECT_EQ(app.router().current().name, before);
      continue;
    }
    ASSERT_TRUE(test::spinUntil([&] { return app.router().current().name == QLatin1String(c.route); }));
    // The pointer form of any_cast gives nullptr instead of throwing when the route carries no
    // card. The id is then a null QString, which equals the empty string expected for "home".
    const auto* extra = std::any_cast<ProfileCard>(&app.router().current().extra);
    EXPECT_EQ(extra ? extra->profile.id : QString(), QString::fromUtf8(c.extraProfile));
  }
}

// With the request for the cards answered by a 500 and no card stored, the menu must still open
// with all its other entries and without the heading and rows.
TEST_F(AccountMenu, AFailingServerWithoutStoredCardsLeavesOutTheProfiles) {
  signIn();
  server.script("GET", "/api/profiles/cards", dev::Reply::json(500, R"({"message":"Boom"})"));
  StudentRouter app(auth, defaultStudentPages(auth));
  AccountMenuButton button(StudentContext{auth, &app.router()}, std::nullopt, theme::color(theme::kWhite),
                           30);
  // Two waits are needed: the first proves that the request went out, the second lets the failed
  // reply be handled before the menu is made.
  ASSERT_TRUE(test::spinUntil([&] { return requestsTo("/api/profiles/cards") == 1; }));
  ASSERT_TRUE(test::waitUntilQuiet());
  std::unique_ptr<QMenu> menu(button.makeMenu());
  QStringList shown;
  // Unlike describe, this does not mark disabled entries, so Billing stands here without brackets
  // although the button has no card.
  for (QAction* a : menu->actions()) shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(shown.join(u'|'),
            QStringLiteral("My profile|-|Billing|Bookmarks|History|-|Change password|Sign out"));
  EXPECT_EQ(button.toolTip(), QStringLiteral("Account menu"));
}

TEST_F(AccountMenu, ScreenshotOfTheOpenMenu) {
  signIn();
  StudentRouter app(auth, defaultStudentPages(auth));
  QWidget page;
  page.resize(1280, 800);
  // The button lives on the stack and has the page as its parent. Declared after the page, it is
  // destroyed first and leaves its parent; the other way round the page would try to delete it.
  AccountMenuButton button(StudentContext{auth, &app.router()}, card("p-1", "Amani"),
                           theme::color(theme::kNavy), 30, &page);
  button.move(1200, 10);
  page.show();
  ASSERT_TRUE(test::spinUntil([&] { return button.cards().cards().size() == 3; }));
  std::unique_ptr<QMenu> menu(button.makeMenu());
  // popup() returns at once, whereas exec() would block here until the menu closes and the picture
  // could not be taken.
  menu->popup(button.mapToGlobal(QPoint(0, 40)));
  ASSERT_TRUE(test::spinUntil([&] { return menu->isVisible(); }));
  shoot(menu.get(), QStringLiteral("account_menu"));
}

// Without a card the profile's pages are disabled, and read so; the heading
// above the profiles does not.
TEST_F(AccountMenu, DisabledEntriesReadGreyedOut) {
  signIn();
  StudentRouter app(auth, defaultStudentPages(auth));
  AccountMenuButton button(StudentContext{auth, &app.router()}, std::nullopt, theme::color(theme::kNavy), 30);
  std::unique_ptr<QMenu> menu(button.makeMenu());
  // The menu is never shown in this test, so its layout has to be made by hand before it is
  // grabbed and asked for the geometry of its rows.
  menu->adjustSize();
  const QImage picture = menu->grab().toImage();
  // Gives the lowest grey value in the row of the entry with this text, from 0 for black to 255
  // for white. On a light menu that is the darkest part of its letters.
  const auto darkest = [&](const QString& label) {
    for (QAction* action : menu->actions()) {
      if (action->text() != label) continue;
      int least = 255;
      // Cutting the row to the picture keeps every pixel read inside the image. The scan then
      // skips the first eighth of the row's width, so that what lies at the left edge does not
      // count.
      const QRect row = menu->actionGeometry(action) & picture.rect();
      for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left() + row.width() / 8; x <= row.right(); ++x)
          least = std::min(least, qGray(picture.pixel(x, y)));
      return least;
    }
    // An unknown label must be reported here, because the returned 255 would satisfy the checks
    // that expect a pale entry. ASSERT macros cannot be used, as the lambda returns a value.
    ADD_FAILURE() << label.toStdString();
    return 255;
  };
  // The two limits lie well apart: an enabled label needs at least one pixel below 40, while a
  // greyed one may have none at 80 or darker.
  EXPECT_LT(darkest(QStringLiteral("My profile")), 40);
  EXPECT_GT(darkest(QStringLiteral("Billing")), 80);
  EXPECT_GT(darkest(QStringLiteral("History")), 80);
}

TEST_F(AccountMenu, TheDropdownListsItsEntriesWithADividerBeforeTheLast) {
  QVariantList chosen;
  const auto entry = [](const char* name, bool enable, int value) {
    return QVariantMap{{QStringLiteral("name"), QString::fromUtf8(name)},
                       {QStringLiteral("enable"), enable},
                       {QStringLiteral("value"), value}};
  };
  AccountDropdown dropdown({entry("Account", true, 1), entry("Locked", false, 2), entry("Logout", true, 3)},
                           [&](const QVariant& v) { chosen << v; },
                           {theme::color(theme::kNavy), 40, 18, 300, theme::color(theme::kAdminBarGrey), 61});
  std::unique_ptr<QMenu> menu(dropdown.makeMenu());
  QStringList shown;
  for (QAction* a : menu->actions()) shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(shown.join(u'|'), QStringLiteral("Account|Locked|-|Logout"));
  // Every action is triggered, the divider and the disabled "Locked" included; only the values of
  // the two enabled entries may reach the callback, in menu order.
  for (QAction* a : menu->actions()) a->trigger();
  EXPECT_EQ(chosen, QVariantList({1, 3}));
  EXPECT_EQ(dropdown.toolTip(), QStringLiteral("Profile"));

  // With a single entry the last is also the first, so the divider comes at the very top and the
  // menu has two actions.
  AccountDropdown one({entry("Only", true, 7)}, [](const QVariant&) {}, {theme::color(theme::kNavy)});
  std::unique_ptr<QMenu> single(one.makeMenu());
  ASSERT_EQ(single->actions().size(), 2);
  EXPECT_TRUE(single->actions().first()->isSeparator());
}

TEST(ProgressBar, FillsItsShareOfTheWidth) {
  struct Case {
    double value;
    int filled;
  } cases[] = {{0, 0},
               {0.5, 100},
               {1.3, 200},
               {1, 200},
               {-0.2, 0},
               {std::numeric_limits<double>::quiet_NaN(), 0},
               {std::numeric_limits<double>::infinity(), 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ProgressBar::filledWidth(c.value, 200), c.filled);
  }
}

// The header buttons at a window's right edge: the menu opens under them as a
// framed card and stays inside the window.
TEST_F(AccountMenu, TheMenuOpensFramedInsideTheWindow) {
  signIn();
  StudentRouter app(auth, defaultStudentPages(auth));
  // Narrower than the screen, so the screen's edge does not hide the fault.
  QWidget page;
  page.setGeometry(QRect(QPoint(0, 0), QGuiApplication::primaryScreen()->availableSize() / 2));
  // Both buttons are made with new and belong to the page, which deletes them at the end of the
  // test.
  auto* menuButton = new AccountMenuButton(StudentContext{auth, &app.router()}, card("p-1", "Amani"),
                                           theme::color(theme::kWhite), 30, &page);
  auto* dropdown = new AccountDropdown(
      {QVariantMap{{QStringLiteral("name"), QStringLiteral("Account")}, {QStringLiteral("enable"), true}}},
      [](const QVariant&) {},
      {theme::color(theme::kNavy), 40, 18, 300, theme::color(theme::kAdminBarGrey), 61}, &page);
  page.show();
  ASSERT_TRUE(test::waitExposed(&page));
  // A popup is a window of its own and reports its geometry in screen coordinates, so the page's
  // area is mapped to the screen before the two are compared.
  const QRect window(page.mapToGlobal(QPoint(0, 0)), page.size());
  struct Case {
    const char* what;
    QToolButton* button;
    bool framed;
  } cases[] = {{"account menu", menuButton, true}, {"account dropdown", dropdown, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.button->adjustSize();
    // Four pixels from the right edge leave no room for a menu that starts at the button's left
    // side and is wider than the button; it has to be shifted to stay inside.
    c.button->move(page.width() - c.button->width() - 4, 4);
    // A real click, not makeMenu(), so that the button's own choice of position is what gets
    // tested.
    QTest::mouseClick(c.button, Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    EXPECT_TRUE(window.contains(menu->geometry())) << menu->geometry().x() << "," << menu->geometry().y()
                                                   << " " << menu->width() << "x" << menu->height();
    EXPECT_GT(menu->geometry().top(), c.button->mapToGlobal(QPoint(0, 0)).y()) << "opens under the button";
    if (c.framed) {
      EXPECT_EQ(test::frameProblem(menu), QString());
    }
    // Closed before the next case, whose wait for an active popup would otherwise be met by this
    // one.
    menu->close();
  }
}

// A long reply of cards: the menu opens inside the window with the rows in
// view made only, shows the right card after scrolling, and a row far down
// goes to the chooser while the scroll bar chooses nothing.
TEST_F(AccountMenu, ALongListOfCardsScrollsInsideTheMenu) {
  constexpr int kCards = 100000;
  signIn();
  // The cards carry a profile and no subscription, so every row but the page's own must read "No
  // subscription — tap to add".
  nlohmann::json list = nlohmann::json::array();
  for (int i = 0; i < kCards; ++i)
    list.push_back(
        {{"profile", {{"id", "p-" + std::to_string(i)}, {"name", "Learner " + std::to_string(i)}}}});
  server.script("GET", "/api/profiles/cards", dev::Reply::json(200, nlohmann::json{{"cards", list}}.dump()));
  StudentRouter app(auth, defaultStudentPages(auth));
  app.router().go(QStringLiteral("/error/general"));
  QWidget page;
  page.resize(900, 700);
  // The page's own card has the id of row 7. That row therefore reads as active, although its card
  // in the list has no subscription either.
  auto* button = new AccountMenuButton(StudentContext{auth, &app.router()}, card("p-7", "Learner 7"),
                                       theme::color(theme::kNavy), 30, &page);
  button->adjustSize();
  button->move(page.width() - button->width() - 4, 4);
  page.show();
  ASSERT_TRUE(test::waitExposed(&page));
  ASSERT_TRUE(test::spinUntil([&] { return button->cards().cards().size() == kCards; }));
  QTest::mouseClick(button, Qt::LeftButton);
  QMenu* menu = nullptr;
  // The condition also stores the popup in menu, so the pointer is set once the wait succeeds.
  ASSERT_TRUE(
      test::spinUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
  auto* rows = menu->findChild<LazyGrid*>(QStringLiteral("profile-list"));
  ASSERT_NE(rows, nullptr);
  // Row 7 lies beside the view: made a turn after those in it.
  ASSERT_TRUE(test::spinUntil([&] { return rows->madeItems().count(7) > 0; }));
  EXPECT_TRUE(QRect(page.mapToGlobal(QPoint(0, 0)), page.size()).contains(menu->geometry()))
      << menu->geometry().y() << " " << menu->height();
  // Of 100,000 rows fewer than 40 may exist as widgets; a widget for each card would make opening
  // the menu slow and heavy.
  EXPECT_LT(rows->madeItems().size(), 40u);

  // The name and status line of the row made for `index` ("" when none is).
  const auto texts = [&](std::size_t index) {
    // Looks the row up by its index in the map of made rows. A row that was never made gives an
    // empty string, so a missing row fails the comparison instead of crashing.
    const auto made = rows->madeItems().find(index);
    if (made == rows->madeItems().end()) return QString();
    QStringList out;
    for (const QLabel* label : made->second->findChildren<QLabel*>())
      if (!label->text().isEmpty()) out << label->text();
    return out.join(u'|');
  };
  EXPECT_EQ(texts(0), QStringLiteral("Learner 0|No subscription — tap to add"));
  EXPECT_EQ(texts(7), QStringLiteral("Learner 7|Active — tap to leave"));
  // The rows keep their colours inside the list (another profile's status line is red).
  const QImage picture = rows->madeItems().at(0)->grab().toImage();
  // Counts pixels that match the red exactly. QImage::pixel returns the alpha byte too, so full
  // alpha is added to the colour first; blended pixels at the edges of letters do not count.
  int red = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) red += picture.pixel(x, y) == (theme::kRed | 0xff000000u);
  EXPECT_GT(red, 0);
  QScrollBar* bar = rows->verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  // A press on the scroll bar must stay with the bar: the menu remains open and the route is still
  // the error page.
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activePopupWidget(), menu);
  EXPECT_EQ(app.router().current().name, QStringLiteral("general-error"));
  // The rows are 56 pixels high, so a scroll value of 50000 * 56 = 2,800,000 puts card 50,000 at
  // the top. At the end, the rows that fit are taken off the count: a list 280 pixels high shows
  // five, and the top one is 99,995. The end has to be the last case, as the click below needs the
  // final row in view.
  struct Case {
    const char* name;
    int value;
    std::size_t top;  // the card whose row lies at the list's top
  } cases[] = {{"the middle", 50000 * 56, 50000},
               {"the end", bar->maximum(), static_cast<std::size_t>(kCards - rows->height() / 56)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bar->setValue(c.value);
    QCoreApplication::processEvents();
    EXPECT_EQ(texts(c.top), QStringLiteral("Learner %1|No subscription — tap to add").arg(c.top));
    // at() throws for a row that was not made, so its presence is asserted first.
    ASSERT_TRUE(rows->madeItems().count(c.top));
    // A y of exactly 0 at the end also requires the list's height to be a whole number of rows.
    EXPECT_EQ(rows->madeItems().at(c.top)->y(), 0);
    EXPECT_LT(rows->madeItems().size(), 40u);
  }

  QWidget* last = rows->madeItems().at(kCards - 1);
  // A click sent to a row outside the view would prove nothing, so the row must lie wholly inside
  // the viewport.
  ASSERT_TRUE(rows->viewport()->rect().contains(last->geometry()));
  QTest::mouseClick(last, Qt::LeftButton);
  ASSERT_TRUE(test::spinUntil([&] { return app.router().current().name == QLatin1String("home"); }));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// The dividers show at every scale: at 150 % the style's own line was lost.
TEST_F(AccountMenu, DividersShowAtEveryScale) {
  signIn();
  StudentRouter app(auth, defaultStudentPages(auth));
  AccountMenuButton button(StudentContext{auth, &app.router()}, std::nullopt, theme::color(theme::kNavy), 30);
  std::unique_ptr<QMenu> menu(button.makeMenu());
  menu->adjustSize();
  QAction* divider = nullptr;
  // The loop has no break, so the last divider of the menu is the one examined.
  for (QAction* a : menu->actions())
    if (a->isSeparator()) divider = a;
  ASSERT_NE(divider, nullptr);
  for (const qreal scale : {1.0, 1.5}) {
    SCOPED_TRACE(scale);
    // The picture has scale times as many pixels, and the matching device pixel ratio lets the
    // menu paint in its usual coordinates, as on a screen at 150 %.
    QPixmap picture(menu->size() * scale);
    picture.setDevicePixelRatio(scale);
    // On a white ground any darker pixel found later was painted by the menu; an unfilled pixmap
    // has undefined contents.
    picture.fill(Qt::white);
    menu->render(&picture);
    const QImage image = picture.toImage();
    const QRect row = menu->actionGeometry(divider);
    int darkest = 255;
    // The row is in the menu's coordinates and is multiplied by the scale to reach image pixels.
    // QRect::bottom() is the last line inside, hence the + 1: a row from 100 to 108 is scanned
    // from 150 to 163 at scale 1.5. The height test stops the scan at the picture's edge.
    for (int y = int(row.top() * scale); y <= int((row.bottom() + 1) * scale) && y < image.height(); ++y)
      darkest = std::min(darkest, qGray(image.pixel(int(row.center().x() * scale), y)));
    EXPECT_LT(darkest, 245);
  }
}

// A 100-character name (add-profile takes one) is cut with an ellipsis and
// the menu stays inside a 900-pixel window, the row's check mark in view.
TEST_F(AccountMenu, ALongNameIsCutAndTheMenuStaysInsideTheWindow) {
  signIn();
  // "Wanjiku " has 8 characters, and 92 wide letters bring the name to 100.
  const std::string name = "Wanjiku " + std::string(92, 'W');
  nlohmann::json list = nlohmann::json::array({{{"profile", {{"id", "p-1"}, {"name", name}}}}});
  server.script("GET", "/api/profiles/cards", dev::Reply::json(200, nlohmann::json{{"cards", list}}.dump()));
  StudentRouter app(auth, defaultStudentPages(auth));
  QWidget page;
  page.resize(900, 700);
  auto* button = new AccountMenuButton(StudentContext{auth, &app.router()}, card("p-1", name.c_str()),
                                       theme::color(theme::kWhite), 30, &page);
  button->adjustSize();
  button->move(page.width() - button->width() - 4, 4);
  page.show();
  ASSERT_TRUE(test::waitExposed(&page));
  ASSERT_TRUE(test::spinUntil([&] { return button->cards().cards().size() == 1; }));
  QTest::mouseClick(button, Qt::LeftButton);
  QMenu* menu = nullptr;
  ASSERT_TRUE(
      test::spinUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
  EXPECT_TRUE(QRect(page.mapToGlobal(QPoint(0, 0)), page.size()).contains(menu->geometry()))
      << menu->geometry().x() << " " << menu->width();
  auto* rows = menu->findChild<LazyGrid*>(QStringLiteral("profile-list"));
  ASSERT_NE(rows, nullptr);
  ASSERT_TRUE(test::spinUntil([&] { return rows->madeItems().count(0) > 0; }));
  QWidget* row = rows->madeItems().at(0);
  QStringList texts;
  for (const QLabel* label : row->findChildren<QLabel*>())
    if (!label->text().isEmpty()) texts << label->text();
  // Texts are indexed below, so the row must have exactly two labels that are not empty: the name
  // and the status line.
  ASSERT_EQ(texts.size(), 2);
  EXPECT_TRUE(texts[0].endsWith(u'…')) << texts[0].toStdString();
  // With the ellipsis, a single QChar, taken off, what remains must be the beginning of the full
  // name.
  EXPECT_TRUE(QString::fromStdString(name).startsWith(texts[0].chopped(1)));
  EXPECT_EQ(texts[1], QStringLiteral("Active — tap to leave"));
  auto* check = row->findChild<IconLabel*>();
  ASSERT_NE(check, nullptr);
  // The mark's geometry is relative to the row, so it is moved by the row's position before it is
  // compared with the viewport.
  EXPECT_TRUE(rows->viewport()->rect().contains(check->geometry().translated(row->pos())));
  menu->close();
}

// On the navy headers the pointer over the account button keeps its white
// icon visible: no light panel comes up behind it.
TEST_F(AccountMenu, TheButtonKeepsItsIconUnderThePointer) {
  signIn();
  StudentRouter app(auth, defaultStudentPages(auth));
  QWidget header;
  header.setAutoFillBackground(true);
  QPalette navy = header.palette();
  navy.setColor(QPalette::Window, theme::color(theme::kNavy));
  header.setPalette(navy);
  header.resize(200, 48);
  AccountMenuButton button(StudentContext{auth, &app.router()}, std::nullopt, theme::color(theme::kWhite), 30,
                           &header);
  button.adjustSize();
  header.show();
  ASSERT_TRUE(test::waitExposed(&header));
  // The share of the button's pixels that are nearly white, with a grey value above 200. A white
  // icon takes up a small part, a light panel would fill most of it.
  const auto lightShare = [&] {
    const QImage picture = button.grab().toImage();
    int light = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) light += qGray(picture.pixel(x, y)) > 200;
    return double(light) / (picture.width() * picture.height());
  };
  const double resting = lightShare();
  // Qt sets this attribute when the pointer enters a widget. Setting it by hand gives the hovered
  // look without moving a real pointer.
  button.setAttribute(Qt::WA_UnderMouse, true);
  button.update();
  const double hovered = lightShare();
  // This lower bound keeps the next check meaningful: a button that drew no icon would pass the
  // upper bound as well.
  EXPECT_GT(resting, 0.05) << "the icon shows";
  EXPECT_LT(hovered, 0.5) << "resting " << resting;
}

}  // namespace
}  // namespace ovk::student
