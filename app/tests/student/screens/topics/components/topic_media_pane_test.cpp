/*
 * Tests the pane that shows a topic's medium, using the fixture's server and a web view that can
 * be queried by script. A case builds a LessonMedia with notesMedium, hands it to open and then
 * waits, because the pane reports its outcome later, through loadedMediaId or error. Only then
 * does it evaluate script in the page to learn what was really loaded there. The type tests need
 * no pane, since isAudio and isPdf are static and look at the medium alone.
 */
#include "core/student/flows/medium_page.h"
#include "support/curriculum_fixture.h"
#include "support/web_test_util.h"
#include "ui/student/screens/topics/components/topic_media_dialog.h"
#include "webview/platform/webview/web_view.h"

namespace ovk::student {
namespace {

using std::chrono::seconds;

// Arguments left out stay nullopt, so a row can test one source of the type at a time. The id is
// always set here; a case that needs a medium without one clears it afterwards.
LessonMedia notesMedium(std::optional<QString> url, std::optional<QString> contentType = std::nullopt,
                        std::optional<QString> fileName = std::nullopt) {
  LessonMedia m;
  m.id = QStringLiteral("t-1");
  m.mediaType = QStringLiteral("NOTES");
  m.signedUrl = std::move(url);
  m.contentType = std::move(contentType);
  m.originalFilename = std::move(fileName);
  return m;
}

class TopicMediaPaneTest : public test::CurriculumTest {
 protected:
  student::TopicMediaPane& open(LessonMedia media) {
    return show(std::make_unique<student::TopicMediaPane>(
                    QStringLiteral("Notes · Decimals"), std::move(media), [this] { ++closed; },
                    QStringLiteral("p-1")),
                QSize(1000, 700));
  }
  // The cast is unchecked, so this may be called only after open has put a TopicMediaPane into
  // page.
  student::TopicMediaPane& pane() const { return static_cast<student::TopicMediaPane&>(*page); }
  QString url(const std::string& path) const { return QString::fromStdString(server.baseUrl() + path); }
  // Ends on either outcome, so a failed load stops the wait at once and its error text appears in
  // the test output. True means that a medium was loaded.
  bool waitLoaded() {
    const bool ok = test::spinUntil([&] { return pane().loadedMediaId() || pane().error(); });
    EXPECT_FALSE(pane().error().has_value()) << pane().error().value_or(QString()).toStdString();
    return ok && pane().loadedMediaId().has_value();
  }
  // Needs surface() to be a WebView, so the tests call it only after waitLoaded has passed.
  WebView& view() const { return *dynamic_cast<WebView*>(pane().surface()); }
  // Counts the runs of the close callback handed to the pane in open.
  int closed = 0;
};

// The query is no part of the tested name: notes.PDF?x=.mp3 must count as a PDF and not as audio,
// while Song.MP3?sig=1 is audio despite its capitals and its query.
TEST_F(TopicMediaPaneTest, TypeTestsReadTheAddressThenTheContentTypeThenTheFileName) {
  struct Row {
    const char* name;
    LessonMedia media;
    // The two answers do not exclude each other: audio/wav with the name notes.pdf is expected to
    // give true for both.
    bool audio, pdf;
  };
  const Row rows[] = {
      {"mp3 in capitals with a query", notesMedium(QStringLiteral("https://cdn.test/a/Song.MP3?sig=1")), true,
       false},
      {"pdf path", notesMedium(QStringLiteral("https://cdn.test/notes.PDF?x=.mp3")), false, true},
      {"pdf content type, no extension",
       notesMedium(QStringLiteral("https://cdn.test/blob"), QStringLiteral("application/pdf")), false, true},
      {"audio content type",
       notesMedium(QStringLiteral("https://cdn.test/blob"), QStringLiteral("Audio/MPEG")), true, false},
      {"pdf name, audio type",
       notesMedium(std::nullopt, QStringLiteral("audio/wav"), QStringLiteral("notes.pdf")), true, true},
      {"file name only", notesMedium(std::nullopt, std::nullopt, QStringLiteral("talk.opus")), true, false},
      {"a content type decides before the name",
       notesMedium(std::nullopt, QStringLiteral("text/html"), QStringLiteral("x.pdf")), false, true},
      {"an address that does not parse is tested whole", notesMedium(QStringLiteral("not a url.wav")), true,
       false},
      {"nothing", notesMedium(std::nullopt), false, false},
      {"a page", notesMedium(QStringLiteral("https://cdn.test/page.html"), QStringLiteral("text/html")),
       false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(student::TopicMediaPane::isAudio(row.media), row.audio);
    EXPECT_EQ(student::TopicMediaPane::isPdf(row.media), row.pdf);
  }
}

TEST_F(TopicMediaPaneTest, TheAudioPagePlaysTheRecordingInTheWebView) {
  // A bare quote in the address would end the src attribute early, so it has to reach the markup
  // as %22.
  EXPECT_TRUE(student::audioHtml(QUrl(QStringLiteral("https://x.test/a\"b.mp3")))
                  .contains(QStringLiteral("src=\"https://x.test/a%22b.mp3\"")));
  LessonMedia notes = notesMedium(url("/media/topic-notes-audio.wav"), QStringLiteral("audio/wav"),
                                  QStringLiteral("topic-notes-audio.wav"));
  open(notes);
  EXPECT_EQ(texts(page.get()).mid(0, 3),
            (QStringList{QStringLiteral("AUDIO"), QStringLiteral("Notes · Decimals"),
                         QStringLiteral("topic-notes-audio.wav")}));
  ASSERT_TRUE(waitLoaded());
  // currentSrc is the address the audio element settled on, so this checks the loaded page and not
  // just the HTML that was built.
  const auto source = test::evaluate(view(), QStringLiteral("document.querySelector('audio').currentSrc"));
  ASSERT_TRUE(source.has_value());
  EXPECT_EQ(source->toString(), notes.signedUrl.value());
  EXPECT_TRUE(test::evaluate(view(), QStringLiteral("document.querySelector('audio').autoplay"))->toBool());
  // The recording's length arrives once the page has read its header.
  EXPECT_TRUE(test::spinUntil([&] {
    // The duration is NaN until the header is read; "|| 0" turns that into 0, which fails the
    // comparison and lets the poll go on.
    const auto d = test::evaluate(view(), QStringLiteral("document.querySelector('audio').duration || 0"));
    return d && d->toDouble() > 9;
  }));
}

TEST_F(TopicMediaPaneTest, APdfNoteOpensInTheViewerWithAllItsPages) {
  open(notesMedium(url("/media/topic-notes-211.pdf"), QStringLiteral("application/pdf"),
                   QStringLiteral("notes.pdf")));
  EXPECT_EQ(texts(page.get()).first(), QStringLiteral("DOCUMENT"));
  ASSERT_TRUE(waitLoaded());
  QString status;
  ASSERT_TRUE(test::spinUntil([&] {
    // viewerState may not exist yet while the viewer's script starts; 'none' keeps the expression
    // from throwing, and the poll goes on. An error status also ends the wait, so the assertion
    // below shows it instead of a timeout.
    const auto s = test::evaluate(view(), QStringLiteral("window.viewerState ? viewerState.status : 'none'"));
    status = s ? s->toString() : QString();
    return status == QLatin1String("ready") || status == QLatin1String("error");
  }));
  ASSERT_EQ(status, QStringLiteral("ready"));
  EXPECT_EQ(test::evaluate(view(), QStringLiteral("viewerState.pages"))->toInt(), 3);
  shoot(page.get(), QStringLiteral("topic-media-pdf"));
  click(page->findChild<QWidget*>(QStringLiteral("back-to-lessons")));
  EXPECT_EQ(closed, 1);
}

TEST_F(TopicMediaPaneTest, WhatIsNotShownSaysWhyWithoutTheSignature) {
  struct Row {
    const char* name;
    LessonMedia media;
    const char* text;
  };
  // Without its id this medium differs from the second row's in that one point, which is what
  // selects between the first two messages.
  LessonMedia none = notesMedium(std::nullopt);
  none.id.clear();
  const Row rows[] = {
      {"no address, no id", none, "No signed URL was returned for this asset."},
      {"not downloaded, no address", notesMedium(std::nullopt), "This asset isn't available offline yet."},
      {"not a web address",
       notesMedium(QStringLiteral("file:///etc/passwd"), QStringLiteral("application/pdf")),
       "This media address cannot be played."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    open(row.media);
    // These cases wait for the error directly, because waitLoaded would record the expected error
    // as a test failure.
    ASSERT_TRUE(test::spinUntil([&] { return pane().error().has_value(); }));
    EXPECT_EQ(*pane().error(), QString::fromUtf8(row.text));
    EXPECT_FALSE(pane().loadedMediaId().has_value());
  }
  // A refused download names its address without the signature.
  const QString refused = url("/signed-media/none.pdf?expires=1&sig=secret");
  open(notesMedium(refused, QStringLiteral("application/pdf")));
  ASSERT_TRUE(test::spinUntil([&] { return pane().error().has_value(); }));
  EXPECT_FALSE(pane().error()->contains(QStringLiteral("secret"))) << pane().error()->toStdString();
  shoot(page.get(), QStringLiteral("topic-media-error"));
  // The query is cut out of the middle of the text: "?sig=1&e=2" goes, while the words before the
  // address and the " (403)" after it stay.
  EXPECT_EQ(student::withoutAddressQueries(QStringLiteral("at https://a.test/x.pdf?sig=1&e=2 (403)")),
            QStringLiteral("at https://a.test/x.pdf (403)"));
}

}  // namespace
}  // namespace ovk::student
