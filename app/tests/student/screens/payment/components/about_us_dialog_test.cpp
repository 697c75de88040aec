/*
 * Exercises a dialog that lists promotions as tiles, filters them by media type and education
 * track, and opens one as text, as a player or as an error note. The dialog starts loading when it
 * is built, so scripted replies have to be in place before that. Tests wait for its flow to
 * finish, act on pills and tiles found by object name, and read the outcome from the widgets and
 * from the requests the server recorded.
 */
#include "ui/student/screens/payment/components/about_us_dialog.h"

#include "core/student/flows/medium_page.h"
#include "core/student/flows/promotions_flow.h"
#include "support/account_fixture.h"
#include "support/answers.h"
#include "ui/shared/components/style/elided_label.h"
#include "webview/platform/webview/web_view.h"

#include <QAbstractScrollArea>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>

#include <gtest/gtest.h>

namespace ovk::student {
namespace {

using dev::RecordedRequest;
using dev::Reply;

class AboutUsDialogTest : public test::AccountTest {
 protected:
  // The maker of web views is shared by the whole process. Putting the linked one back after each
  // test keeps a test that replaces it from leaving later ones without a player.
  void TearDown() override {
    installLinkedWebView();
    AccountTest::TearDown();
  }
  // The flow can be done while its effects on the widgets are still queued, so the posted work is
  // run as well before a test looks at tiles.
  static void settle(AboutUsDialog& dialog) {
    test::spinUntil([&] { return !dialog.flow()->loading(); });
    test::settlePosted();
  }
  // Looks up the pill first and the option inside it, because an option's name alone might match
  // in another pill. Both must exist, as neither lookup is checked.
  static void choose(AboutUsDialog& dialog, const char* pill, const char* label) {
    dialog.findChild<QWidget*>(QString::fromLatin1(pill))
        ->findChild<QPushButton*>(QString::fromLatin1(label))
        ->click();
  }
  // Copies the list requests in the order received, so back() is the latest one.
  std::vector<RecordedRequest> listRequests() const {
    std::vector<RecordedRequest> out;
    for (const auto& r : server.requests())
      if (r.path == "/api/promotions") out.push_back(r);
    return out;
  }
  // Reads the full title, since an elided label may display a shortened one. Only tiles that have
  // been made are included.
  static QStringList tiles(AboutUsDialog& dialog) {
    QStringList out;
    for (auto* tile : dialog.findChildren<QPushButton*>(QStringLiteral("promotion")))
      out << tile->findChild<ElidedLabel*>(QStringLiteral("title"))->fullText();
    return out;
  }
  // Gives the first tile with that title, or nullptr while none has been made, which the scrolling
  // tests poll on.
  static QPushButton* tile(AboutUsDialog& dialog, const QString& title) {
    for (auto* t : dialog.findChildren<QPushButton*>(QStringLiteral("promotion")))
      if (t->findChild<ElidedLabel*>(QStringLiteral("title"))->fullText() == title) return t;
    return nullptr;
  }
  // Takes the JSON objects separated by commas, without the brackets around them.
  void scriptItems(const char* items) {
    server.script("GET", "/api/promotions",
                  Reply::json(200, std::string(R"({"promotions":[)") + items + "]}"));
  }
};

TEST_F(AboutUsDialogTest, FiltersGoIntoTheQueryAndTheSameValueSendsNothing) {
  AboutUsDialog dialog;
  settle(dialog);
  choose(dialog, "track-pill", "Secondary");
  settle(dialog);
  choose(dialog, "media-pill", "Video");
  settle(dialog);
  const auto requests = listRequests();
  // One request for the opening and one for each filter. Settling in between lets each finish, and
  // the last shows that choosing a media type keeps the track chosen before.
  ASSERT_EQ(requests.size(), std::size_t{3});
  const auto& last = requests.back();
  EXPECT_EQ(last.queryParam("media_type"), std::optional<std::string>("VIDEO"));
  EXPECT_EQ(last.queryParam("education_track_code"), std::optional<std::string>("SECONDARY"));
  EXPECT_EQ(last.queryParam("limit"), std::optional<std::string>("100"));
  // The list is asked for without the account's token.
  EXPECT_EQ(last.header("Authorization"), std::nullopt);

  choose(dialog, "media-pill", "Video");
  choose(dialog, "track-pill", "Secondary");
  dialog.flow()->selectCategory(std::nullopt);  // "All" while no category is chosen
  settle(dialog);
  // Choosing what is already chosen leaves the count at three.
  EXPECT_EQ(listRequests().size(), std::size_t{3});

  choose(dialog, "track-pill", "All");
  settle(dialog);
  // "All" drops the parameter altogether instead of sending an empty value.
  EXPECT_EQ(listRequests().back().queryParam("education_track_code"), std::nullopt);
}

TEST_F(AboutUsDialogTest, AnAnswerForFiltersNoLongerChosenIsDropped) {
  server.script("GET", "/api/promotions", [](const RecordedRequest& r) {
    // The opening request may have no media type; a missing parameter compares unequal to "AUDIO",
    // so only the audio request is held.
    const bool slow = r.queryParam("media_type") == "AUDIO";
    Reply reply = Reply::json(200, std::string(R"({"promotions":[{"id":1,"media_type":"TEXT","title":")") +
                                       (slow ? "slow" : "fast") + R"("}]})");
    if (slow) reply.fault = Reply::Fault::StallBody;  // held until the test releases it
    return reply;
  });
  const test::AnswersTakenIn answers(server);
  AboutUsDialog dialog;
  settle(dialog);
  // No settling between the two choices: the audio request has to be still open when the text
  // filter replaces it.
  dialog.flow()->selectMedia(QStringLiteral("AUDIO"));
  dialog.flow()->selectMedia(QStringLiteral("TEXT"));
  settle(dialog);
  EXPECT_EQ(tiles(dialog), QStringList{QStringLiteral("fast")});
  server.releaseStalls();  // the audio answer comes last
  // Makes sure that the late answer has really been taken in; otherwise the unchanged tiles below
  // would prove nothing.
  ASSERT_TRUE(answers.waitForAll());
  test::settlePosted();
  EXPECT_EQ(tiles(dialog), QStringList{QStringLiteral("fast")});
  EXPECT_FALSE(dialog.flow()->loading());
}

TEST_F(AboutUsDialogTest, ThePageEscapesTheAddressAndOnlyHttpIsPlayed) {
  const QString page =
      promotionPage(QUrl(QStringLiteral("https://cdn.test/v.mp4?a=1&b=\"x\"><script>")), true);
  // The flag asks for a video page. In its `src` the ampersand becomes `&amp;`, and the quote and
  // angle brackets become %22, %3C and %3E, so the address can neither end the attribute nor open
  // a tag.
  EXPECT_TRUE(page.contains(
      QStringLiteral("<video controls autoplay preload=\"metadata\" "
                     "src=\"https://cdn.test/v.mp4?a=1&amp;b=%22x%22%3E%3Cscript%3E\"></video>")));
  EXPECT_FALSE(page.contains(QStringLiteral("<script")));
  EXPECT_TRUE(page.contains(QStringLiteral("<body class=\"video\">")));
  EXPECT_FALSE(page.contains(QStringLiteral("class=\"album\"")));
  const QString audio = promotionPage(QUrl(QStringLiteral("https://cdn.test/a.mp3")), false);
  EXPECT_TRUE(audio.contains(QStringLiteral("<div class=\"album\" aria-hidden=\"true\">")));
  EXPECT_TRUE(audio.contains(QStringLiteral("<audio controls autoplay")));

  struct Case {
    const char* name;
    std::optional<QString> url;
    bool played;
  } cases[] = {
      {"https", QStringLiteral("https://cdn.test/v.mp4"), true},
      {"http", QStringLiteral("http://127.0.0.1:8080/media/v.mp4"), true},
      {"script", QStringLiteral("javascript:alert(1)"), false},
      {"local file", QStringLiteral("file:///etc/passwd"), false},
      {"the local scheme", QStringLiteral("ovk-local://media/v.mp4"), false},
      {"empty", QString(), false},
      {"absent", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Promotion p;
    p.mediaType = QStringLiteral("VIDEO");
    p.signedUrl = c.url;
    // Only http and https give an address to play; other schemes, an empty string and a missing
    // value give none.
    EXPECT_EQ(playableUrl(p).has_value(), c.played);
  }
}

TEST_F(AboutUsDialogTest, TextItemsArePlainTextAndBackSendsNothing) {
  scriptItems(R"({"id":1,"media_type":"TEXT","title":"Empty","body":""},
                 {"id":2,"media_type":"TEXT","title":"Marked","body":"<b>bold</b> & <img src=x>"},
                 {"id":3,"media_type":"VIDEO","title":"Elsewhere","signed_url":"file:///etc/passwd"})");
  AboutUsDialog dialog;
  settle(dialog);
  // Taken before any item opens, so that the comparisons below show that going back brings up the
  // same tiles from what was already loaded.
  const QStringList before = tiles(dialog);
  const std::size_t requests = listRequests().size();
  struct Case {
    const char* title;
    const char* shown;
  } cases[] = {
      {"Empty", "(No content)"},
      {"Marked", "<b>bold</b> & <img src=x>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    tile(dialog, QString::fromLatin1(c.title))->click();
    auto* body = dialog.findChild<QLabel*>(QStringLiteral("body"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->text(), QString::fromLatin1(c.shown));
    // A QLabel left to detect the format would render the `<b>` markup as bold text instead of
    // showing it as written.
    EXPECT_EQ(body->textFormat(), Qt::PlainText);
    dialog.findChild<QPushButton*>(QStringLiteral("back"))->click();
    settle(dialog);
    EXPECT_EQ(tiles(dialog), before);
  }
  tile(dialog, QStringLiteral("Elsewhere"))->click();
  auto* error = dialog.findChild<QWidget*>(QStringLiteral("viewer-error"));
  ASSERT_NE(error, nullptr);
  // A video whose address cannot be played gets the same note as one without an address, and
  // opening it sends no further list request.
  EXPECT_EQ(error->findChild<QLabel*>(QStringLiteral("message"))->text(), kNoSignedUrl);
  EXPECT_EQ(listRequests().size(), requests);
}

TEST_F(AboutUsDialogTest, ALongReplyMakesTilesOnlyNearTheView) {
  std::string items;
  for (int i = 0; i < 10000; ++i) {
    if (i > 0) items += ',';
    items += R"({"id":)" + std::to_string(i) + R"(,"media_type":"TEXT","title":"Item )" + std::to_string(i) +
             R"(","body":"Body )" + std::to_string(i) + "\"}";
  }
  scriptItems(items.c_str());
  AboutUsDialog dialog;
  // The number of tiles depends on the visible area, so the dialog gets a fixed size and is shown
  // before anything is counted.
  dialog.resize(1280, 800);
  dialog.show();
  settle(dialog);
  const auto made = [&] { return dialog.findChildren<QPushButton*>(QStringLiteral("promotion")).size(); };
  EXPECT_GT(made(), 0);
  EXPECT_LE(made(), 60);
  // Scrolled to the end, the last tile is made and opens its item.
  ASSERT_TRUE(test::spinUntil([&] {
    // The scroll range can still change while the grid lays out, so each turn looks it up afresh
    // and goes to the current end.
    QScrollBar* bar =
        dialog.findChild<QAbstractScrollArea*>(QStringLiteral("promotions-grid"))->verticalScrollBar();
    bar->setValue(bar->maximum());
    return tile(dialog, QStringLiteral("Item 9999")) != nullptr;
  }));
  test::settlePosted();  // the tiles left behind are deleted in a later turn
  EXPECT_LE(made(), 60);
  tile(dialog, QStringLiteral("Item 9999"))->click();
  auto* body = dialog.findChild<QLabel*>(QStringLiteral("body"));
  ASSERT_NE(body, nullptr);
  // Ties the tile to its own entry: the last of 10000 opens the last body, not that of a tile made
  // earlier.
  EXPECT_EQ(body->text(), QStringLiteral("Body 9999"));
}

TEST_F(AboutUsDialogTest, WithoutAWebViewTheItemSaysItCannotBePlayed) {
  // Makes every attempt to create a web view fail. It must be set before the tile is clicked, and
  // the fixture undoes it afterwards.
  WebSurface::setMaker([](WebSurface::Kind, QWidget*) -> WebSurface* { return nullptr; });
  AboutUsDialog dialog;
  settle(dialog);
  tile(dialog, QStringLiteral("Fractions in two minutes"))->click();
  auto* error = dialog.findChild<QWidget*>(QStringLiteral("viewer-error"));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->findChild<QLabel*>(QStringLiteral("message"))->text(), AboutUsDialog::kCannotPlay);
}

// A tile's click lets the scrolled grid go; it lays out on later turns and
// reaches into the dialog, so it must not outlive it.
TEST_F(AboutUsDialogTest, AGridLetGoOutlivesItsDialogHarmlessly) {
  std::string items;
  for (int i = 0; i < 300; ++i) {
    if (i > 0) items += ',';
    items += R"({"id":)" + std::to_string(i) + R"(,"media_type":"TEXT","title":"Item )" + std::to_string(i) +
             "\"}";
  }
  scriptItems(items.c_str());
  {
    // The inner scope destroys the dialog straight after the click, with no event turn in between,
    // while the released grid may still have layout work queued.
    AboutUsDialog dialog;
    dialog.resize(1280, 800);
    dialog.show();
    settle(dialog);
    ASSERT_TRUE(test::spinUntil([&] {
      QScrollBar* bar =
          dialog.findChild<QAbstractScrollArea*>(QStringLiteral("promotions-grid"))->verticalScrollBar();
      bar->setValue(bar->maximum());
      return tile(dialog, QStringLiteral("Item 299")) != nullptr;
    }));
    tile(dialog, QStringLiteral("Item 299"))->click();
  }
  // Gone with the dialog, before any later turn could lay it out.
  for (QWidget* w : QApplication::allWidgets()) EXPECT_NE(w->objectName(), QStringLiteral("promotions-grid"));
}

TEST_F(AboutUsDialogTest, AudioPlaysInARemoteWebView) {
  AboutUsDialog dialog;
  dialog.resize(1280, 800);
  dialog.show();
  settle(dialog);
  // Taken before the click, which replaces the grid with the player.
  shoot(&dialog, QStringLiteral("about_us_dialog"));
  tile(dialog, QStringLiteral("Fractions in two minutes"))->click();
  WebSurface* player = nullptr;
  // The player may appear some turns after the click; the last lookup stays in `player` for the
  // checks below.
  ASSERT_TRUE(test::spinUntil([&] {
    player = dialog.findChild<WebSurface*>(QStringLiteral("player"));
    return player && player->isVisible();
  }));
  EXPECT_EQ(player->kind(), WebSurface::Kind::Remote);
  shoot(&dialog, QStringLiteral("about_us_player"));
}

}  // namespace
}  // namespace ovk::student
