/*
 * Runs MediaRenderer with a real web view and a local server, and checks which page it shows, what
 * it reports and how it copes with loads that overlap, fail or are cut short. The fixture installs
 * a maker that wraps each web view in a ProbeSurface, through which a test counts pages, reads the
 * HTML, posts messages and runs script. Loads end later on the event loop, so a test calls
 * setMedia() and then waits on the probe's counters and the renderer's state. A PDF held back by
 * the server fixes the order in which two loads end.
 */
#include "ui/student/screens/player/components/media_renderer.h"

#include "core/platform/scope/app_env.h"
#include "core/services/offline_media/media_resolver.h"
#include "core/services/pdf_js_assets.h"
#include "core/student/flows/medium_page.h"
#include "demo_model.h"
#include "model/demo_video.h"
#include "support/answers.h"
#include "support/dev_server_fixture.h"
#include "support/test_env.h"
#include "support/web_test_util.h"
#include "webview/platform/webview/web_view.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QVBoxLayout>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ovk {
namespace {

using student::MediaKind;
using student::MediaProgress;
using View = student::MediaRenderer::View;

using namespace std::chrono_literals;
using test::spinUntil;

// A Local web view the test can watch: it counts host mappings, lets the test
// post page messages itself and run script in the page, and can refuse to be
// made (an engine that cannot load).
class ProbeSurface final : public WebSurface {
 public:
  // The real view fills the probe, and its signals are passed on as the probe's own, because the
  // renderer deals with the surface the maker returned. Qt calls slots in the order they were
  // connected, so listeners of the probe hear of a finished load before the counters below go up.
  ProbeSurface(Kind kind, QWidget* parent) : WebSurface(parent), view(new WebView(kind, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    connect(view, &WebSurface::webMessageReceived, this, &WebSurface::webMessageReceived);
    connect(view, &WebSurface::loadEnded, this, &WebSurface::loadEnded);
    connect(view, &WebSurface::loadEnded, this, [this](bool ok) {
      // A failed load counts in neither counter, so a wait on them is a wait for a page that
      // really came.
      if (!ok) return;
      ++pagesLoaded;
      // A player page is known by its media element's id, m, in the HTML handed over last.
      // loadUrl() leaves lastHtml as it was, so read playerPages only where the pages come through
      // loadHtml().
      if (lastHtml.contains(QStringLiteral("id=\"m\""))) ++playerPages;
    });
  }
  void initialize() override { view->initialize(); }
  bool isInitialized() const override { return view->isInitialized(); }
  Kind kind() const override { return view->kind(); }
  void setBackgroundColor(const QColor& color) override { view->setBackgroundColor(color); }
  // Noted before the call is passed on, so a mapping the view turns down is listed as well. The
  // host stands first in the text, which lets a test filter by it.
  bool mapVirtualHost(const QString& host, const QString& folder) override {
    mappings << host + QStringLiteral(" -> ") + folder;
    return view->mapVirtualHost(host, folder);
  }
  QCoro::Task<bool> loadUrl(const QUrl& url) override { return view->loadUrl(url); }
  QCoro::Task<bool> loadHtml(const QString& html, const QUrl& baseUrl) override {
    // Stored when the load is asked for and not when it ends. With overlapping loads this is
    // therefore the newest page requested, which need not be the one on show yet.
    lastHtml = html;
    return view->loadHtml(html, baseUrl);
  }
  void dispose() override { view->dispose(); }
  QUrl url() const override { return view->url(); }

  // Owned by the probe as its Qt child, so it lives exactly as long as the probe does unless
  // deleted earlier.
  WebView* view;
  QStringList mappings;
  QString lastHtml;
  int pagesLoaded = 0;  // every page, blank ones too
  int playerPages = 0;
};

// The id is what the offline cache files a medium under and what the reports carry. Without a url
// the cache is the one place left to play it from.
LessonMedia medium(const QString& id, const QString& type, std::optional<QString> url,
                   std::optional<QString> contentType = std::nullopt) {
  LessonMedia m;
  m.id = id;
  m.mediaType = type;
  m.contentType = std::move(contentType);
  m.signedUrl = std::move(url);
  return m;
}

// Each test has its own cache folder. The resolver and the tests share one OfflineCache object, so
// a file written through cached() is found by the renderer. SetUp() also changes two settings that
// reach beyond the fixture, the resolver in AppEnv and the maker of web views, so TearDown() has
// to deal with both.
class MediaRendererTest : public test::DevServerTest {
 protected:
  void SetUp() override {
    cache = std::make_shared<OfflineCache>(root.path());
    AppEnv::install(std::make_shared<MediaResolver>(cache));
    // The maker captures the fixture to count and to keep the newest probe, so it must not be
    // called once the test has ended.
    WebSurface::setMaker([this](WebSurface::Kind kind, QWidget* parent) -> WebSurface* {
      ++made;
      // Returning nullptr plays the part of an engine that cannot load. Each refusal uses up one
      // of the allowed number, after which probes are made again.
      if (refuseSurfaces > 0) {
        --refuseSurfaces;
        return nullptr;
      }
      surface = new ProbeSurface(kind, parent);
      return surface;
    });
  }
  void TearDown() override {
    installLinkedWebView();
    AppEnv::reset<MediaResolver>();
    test::DevServerTest::TearDown();
  }

  // The profile p-1 must be the one cached() writes for, or the resolver would look in another
  // folder.
  std::unique_ptr<student::MediaRenderer> makeRenderer() {
    auto renderer = std::make_unique<student::MediaRenderer>(QStringLiteral("p-1"));
    renderer->resize(1280, 800);
    renderer->show();  // a hidden view gets no animation frames
    return renderer;
  }
  QString mediaUrl(const QString& file) const { return baseUrl() + QStringLiteral("/media/") + file; }
  // A file in the profile's offline cache, as a download job leaves it.
  QString cached(const QString& id, const QString& name, const QByteArray& bytes) {
    // The path is asked of the cache and not put together here, so the test and the resolver agree
    // on the folder and the file name.
    const QString path = *cache->mediaFile(QStringLiteral("p-1"), id, std::nullopt, name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // The file is closed by its destructor on return, so the path is ready to be read after this
    // call and not before.
    file.write(bytes);
    return path;
  }
  // Until the renderer shows its `count`th loaded player page.
  bool waitForPage(student::MediaRenderer& r, int count = 1) {
    // The load's last step runs after the page's signal.
    const bool loaded = spinUntil([&] { return surface && surface->playerPages >= count && !r.loading(); });
    // The count runs over the whole life of the web view, so a second player page is waited for
    // with 2; with 1 the first page would already satisfy it. A load that ends in an error also
    // ends loading(), hence the look at the view.
    return loaded && r.view() == View::Page;
  }
  // A PDF note whose body the devserver holds until `releaseHeldNotes()`.
  LessonMedia heldNotes() {
    dev::Reply held = dev::Reply::text(200, dev::makePdf({"Slow notes"}), "application/pdf");
    // The request still reaches the server while the body is held, which is what heldNotesAsked()
    // depends on.
    held.fault = dev::Reply::Fault::StallBody;
    held.faultAfter = 0;
    server.script("GET", "/slow/notes.pdf", held, 1);
    return medium(QStringLiteral("n-1"), QStringLiteral("READ_NOTES"), heldNotesUrl());
  }
  QString heldNotesUrl() const { return baseUrl() + QStringLiteral("/slow/notes.pdf"); }
  // Waiting for this puts the renderer's load inside its download before a test overtakes it or
  // deletes the renderer.
  bool heldNotesAsked() {
    return spinUntil([&] { return server.lastRequest("/slow/notes.pdf").has_value(); });
  }
  // Lets the held PDF come and waits until everyone who waited for it, the
  // renderer first, has had it.
  bool releaseHeldNotes() {
    server.releaseStalls();
    // Asking for the same address joins the renderer's download, so the script in heldNotes() can
    // be limited to one request. A download that failed makes this false.
    return test::await(PdfJsAssets::instance().downloadPdf(QUrl(heldNotesUrl()))).has_value();
  }
  // Needs a web view to have been made, since surface is used unchecked. Scripts run for their
  // effect end in true, so that the result is a plain value and not, for example, the promise that
  // play() returns.
  std::optional<QVariant> js(const QString& script) { return test::evaluate(*surface->view, script); }

  test::TempFolder root;
  std::shared_ptr<OfflineCache> cache;
  // The newest probe, owned through the parent given to the maker. The pointer turns null when the
  // probe is deleted with its renderer, so it can be tested at any time.
  QPointer<ProbeSurface> surface;
  // Counts attempts, including refused ones: one refusal followed by one success gives 2.
  int made = 0;
  int refuseSurfaces = 0;
};

// The generated page plays the demo MP4: play posts a "progress" report at
// once, a pause posts one, the end posts "completed"; the speed menu sets the
// element's rate and the label.
TEST_F(MediaRendererTest, PlaysTheDemoVideoAndReportsIt) {
  if (!dev::demoVideoPath()) GTEST_SKIP() << "built without ffmpeg: no demo video";
  auto renderer = makeRenderer();
  QList<MediaProgress> reports;
  renderer->setMedia(medium(QStringLiteral("v-1"), QStringLiteral("VIDEO"),
                            mediaUrl(QString::fromLatin1(dev::kDemoVideoFile))),
                     MediaKind::video, [&](const MediaProgress& p) { reports << p; });
  ASSERT_TRUE(waitForPage(*renderer));
  // A readyState of 1 means that the metadata is loaded, so the duration is known from here on.
  ASSERT_TRUE(spinUntil([&] { return js(QStringLiteral("m.readyState"))->toInt() >= 1; }))
      << "the demo MP4 did not load its metadata (can the engine play H.264/AAC?)";
  // Started before play(), so it shows at least the time since the first report. If it is still
  // below 5000 ms afterwards, no second report can have been due; on a slow machine the check is
  // left out instead of failing.
  QElapsedTimer sincePlay;
  sincePlay.start();
  // Muted because browser engines commonly block sound that starts without a click or key press.
  js(QStringLiteral("m.muted = true; m.play(); true"));
  ASSERT_TRUE(spinUntil([&] { return !reports.isEmpty(); }));
  // A second of playing (time updates), then a message of the test's own on
  // the page's channel, behind any report the page posted meanwhile.
  const double first = reports[0].position;
  ASSERT_TRUE(spinUntil([&] {
    const auto at = js(QStringLiteral("m.currentTime"));
    return at && at->toDouble() >= first + 1.0;
  }));
  // Once the mark has arrived, a report posted before it would have arrived too, so the count
  // below needs no further wait. The mark is looked for in text and in a map because the channel
  // may deliver either, and its type is not one the renderer reports.
  int marks = 0;
  QObject::connect(surface, &WebSurface::webMessageReceived, surface, [&](const QVariant& message) {
    marks += message.toString().contains(QStringLiteral("test-mark")) ||
             message.toMap().value(QStringLiteral("type")) == QStringLiteral("test-mark");
  });
  js(QStringLiteral("window.ovk.postMessage(JSON.stringify({type: 'test-mark'})); true"));
  ASSERT_TRUE(spinUntil([&] { return marks == 1; }));
  // The next report is due 5 s after the first, which came after the play.
  if (sincePlay.elapsed() < 5000) {
    EXPECT_EQ(reports.size(), 1) << "time updates within 5 s of a report post nothing";
  }
  EXPECT_EQ(reports[0].mediaId, QStringLiteral("v-1"));
  EXPECT_EQ(reports[0].type, QStringLiteral("progress"));
  ASSERT_TRUE(reports[0].duration.has_value());
  EXPECT_NEAR(*reports[0].duration, 20.0, 0.2);
  EXPECT_EQ(reports[0].unit, QStringLiteral("seconds"));

  js(QStringLiteral("m.pause(); true"));
  ASSERT_TRUE(spinUntil([&] { return reports.size() >= 2; }));
  EXPECT_EQ(reports[1].type, QStringLiteral("progress"));
  EXPECT_GT(reports[1].position, 0.0);

  const QString grab =
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("media-video-page.png"));
  renderer->grab().save(grab);

  // Starting at 19.5 leaves half a second of the 20-second clip, so its end is reached without
  // playing it through. Playing posts a progress report of its own first, which is why the wait
  // looks at the last report and not at a fixed index.
  js(QStringLiteral("m.currentTime = 19.5; m.play(); true"));
  ASSERT_TRUE(spinUntil([&] { return reports.last().completed(); }));
  EXPECT_NEAR(reports.last().position, 20.0, 0.2);
}

// Messages as the page posts them (text) and as the channel may hand them
// over (maps): only well-formed reports reach the callback.
TEST_F(MediaRendererTest, PassesOnlyWellFormedPageMessages) {
  auto renderer = makeRenderer();
  QList<MediaProgress> reports;
  // The sound is loaded but not started, so the reports seen here come from the messages the test
  // emits.
  const LessonMedia audio =
      medium(QStringLiteral("a-1"), QStringLiteral("AUDIO"), mediaUrl(QStringLiteral("lesson-1.wav")));
  renderer->setMedia(audio, MediaKind::audio, [&](const MediaProgress& p) { reports << p; });
  ASSERT_TRUE(waitForPage(*renderer));

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Builds the message as a channel would deliver it after decoding the JSON itself. NaN and
  // infinity have to be tested this way, since JSON cannot write them.
  auto map = [](std::initializer_list<std::pair<const char*, QVariant>> entries) {
    QVariantMap m;
    for (const auto& [key, value] : entries) m.insert(QString::fromLatin1(key), value);
    return QVariant(m);
  };
  auto text = [](const char* json) { return QVariant(QString::fromUtf8(json)); };
  const QVariant null = QVariant::fromValue(nullptr);
  // A row without an expected report stands for a message that must be dropped as a whole.
  struct Row {
    const char* label;
    QVariant message;
    std::optional<MediaProgress> expected;
  };
  auto report = [](const char* type, double position, std::optional<double> duration,
                   const char* unit = "seconds") {
    return MediaProgress{QStringLiteral("a-1"), QString::fromLatin1(type), position, duration,
                         QString::fromLatin1(unit)};
  };
  // A position must be a finite number of 0 or more, or the message is dropped; true is refused
  // although QVariant could turn it into 1. The duration is treated more mildly: missing, null, 0,
  // negative or infinite, it becomes no duration and the report still passes, but text in its
  // place drops the message. A missing unit becomes seconds, another short text is passed on, and
  // a number or the 21 characters of the last unit row are refused.
  const Row rows[] = {
      {"progress as text", text(R"({"type":"progress","position":12.5,"duration":300})"),
       report("progress", 12.5, 300)},
      {"progress as map", map({{"type", QStringLiteral("progress")}, {"position", 12.5}, {"duration", 300}}),
       report("progress", 12.5, 300)},
      {"duration null", text(R"({"type":"progress","position":12.5,"duration":null})"),
       report("progress", 12.5, {})},
      {"duration 0", text(R"({"type":"progress","position":12.5,"duration":0})"),
       report("progress", 12.5, {})},
      {"duration negative", text(R"({"type":"progress","position":1,"duration":-4})"),
       report("progress", 1, {})},
      {"duration missing", text(R"({"type":"progress","position":1})"), report("progress", 1, {})},
      {"duration infinite", map({{"type", QStringLiteral("progress")}, {"position", 1}, {"duration", inf}}),
       report("progress", 1, {})},
      {"completed", text(R"({"type":"completed","position":0,"duration":null})"), report("completed", 0, {})},
      {"unit passed on", text(R"({"type":"progress","position":3,"unit":"minutes"})"),
       report("progress", 3, {}, "minutes")},
      {"position missing", text(R"({"type":"progress","duration":300})"), std::nullopt},
      {"position as text", text(R"({"type":"progress","position":"12.5"})"), std::nullopt},
      {"position NaN", map({{"type", QStringLiteral("progress")}, {"position", nan}}), std::nullopt},
      {"position infinite", map({{"type", QStringLiteral("progress")}, {"position", inf}}), std::nullopt},
      {"position negative", text(R"({"type":"progress","position":-1})"), std::nullopt},
      {"position a bool", map({{"type", QStringLiteral("progress")}, {"position", true}}), std::nullopt},
      {"duration as text", text(R"({"type":"progress","position":1,"duration":"300"})"), std::nullopt},
      {"unit a number", text(R"({"type":"progress","position":1,"unit":5})"), std::nullopt},
      {"unit too long", text(R"({"type":"progress","position":1,"unit":"seconds-and-then-some"})"),
       std::nullopt},
      {"other type", text(R"({"type":"seek","position":1})"), std::nullopt},
      {"type missing", text(R"({"position":1})"), std::nullopt},
      {"empty text", text(""), std::nullopt},
      {"not JSON", text("progress 12"), std::nullopt},
      {"JSON array", text("[1,2]"), std::nullopt},
      {"a number", QVariant(12.5), std::nullopt},
      {"null", null, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    reports.clear();
    // The callback has already run when the emit returns, so an empty list right after it means
    // that the message was refused and not that it is late.
    Q_EMIT surface->webMessageReceived(row.message);
    if (!row.expected) {
      EXPECT_TRUE(reports.isEmpty());
      continue;
    }
    // Stops here when there is no report, because the lines below read the first one.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].mediaId, row.expected->mediaId);
    EXPECT_EQ(reports[0].type, row.expected->type);
    EXPECT_EQ(reports[0].position, row.expected->position);
    EXPECT_EQ(reports[0].duration, row.expected->duration);
    EXPECT_EQ(reports[0].unit, row.expected->unit);
  }

  // Rebuilt without a callback (a PDF note's renderer has none): nothing.
  reports.clear();
  // The same medium is set without a callback. The message follows at once, so the earlier
  // callback must be gone as soon as setMedia() returns, whatever the new load is still doing.
  renderer->setMedia(audio, MediaKind::audio);
  Q_EMIT surface->webMessageReceived(text(R"({"type":"progress","position":1})"));
  EXPECT_TRUE(reports.isEmpty());
}

// buildPlayerPage() is a plain function, so no web view is needed. It gives an empty string for an
// address it refuses. Those it takes have http or https and a host, or are ovk-local addresses on
// the local media host; the same scheme with the viewer's host is turned down.
TEST_F(MediaRendererTest, PlayerPageTakesOnlyWebAndLocalMediaAddresses) {
  struct Row {
    QUrl address;
    const char* source;  // as written in the page; nullptr: refused
  };
  // An address is encoded twice on its way into the page. The quote in a"b.mp4 becomes %22 as part
  // of the address, so it does not end the attribute, and the & between x=1 and y=2 becomes &amp;
  // as part of the HTML.
  const Row rows[] = {
      {QUrl(QStringLiteral("https://cdn.example/a\"b.mp4?x=1&y=2")),
       R"(src="https://cdn.example/a%22b.mp4?x=1&amp;y=2")"},
      {QUrl(QStringLiteral("https://cdn.example/<script>.mp4")),
       R"(src="https://cdn.example/%3Cscript%3E.mp4")"},
      {QUrl(QStringLiteral("http://127.0.0.1:8080/media/v.mp4")),
       R"(src="http://127.0.0.1:8080/media/v.mp4")"},
      {student::localMediaAddress(QStringLiteral("a b.mp4")),
       R"(src="ovk-local://localmedia.ovk/a%20b.mp4")"},
      {QUrl(QStringLiteral("javascript:alert(1)")), nullptr},
      {QUrl(QStringLiteral("file:///etc/passwd")), nullptr},
      {QUrl(QStringLiteral("data:video/mp4;base64,AAAA")), nullptr},
      {QUrl(QStringLiteral("ovk-local://pdfviewer.ovk/cache/x.pdf")), nullptr},
      {QUrl(QStringLiteral("ftp://cdn.example/v.mp4")), nullptr},
      {QUrl(QStringLiteral("https:///no-host.mp4")), nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.address.toString().toStdString());
    const QString page = student::buildPlayerPage(row.address, MediaKind::video);
    if (!row.source) {
      EXPECT_TRUE(page.isEmpty());
      continue;
    }
    EXPECT_TRUE(page.contains(QString::fromUtf8(row.source)));
    EXPECT_EQ(page.count(QStringLiteral("src=")), 1);
  }

  const QUrl address(QStringLiteral("https://cdn.example/a.mp3"));
  const QString audio = student::buildPlayerPage(address, MediaKind::audio);
  const QString video = student::buildPlayerPage(address, MediaKind::notes);  // every kind but audio
  EXPECT_TRUE(audio.contains(QStringLiteral(R"(<body class="audio">)")));
  EXPECT_TRUE(audio.contains(
      QStringLiteral(R"(<audio id="m" controls preload="metadata" controlslist="noplaybackrate")")));
  EXPECT_TRUE(video.contains(QStringLiteral(R"(<body class="video">)")));
  EXPECT_TRUE(video.contains(QStringLiteral("disablepictureinpicture")));
  for (const QString& page : {audio, video}) {
    // Both kinds of page offer the same seven speeds. The speed menu test picks the entries 1.5
    // and 0.75 by this attribute.
    EXPECT_EQ(page.count(QStringLiteral("data-speed=")), 7);
    EXPECT_TRUE(page.contains(QStringLiteral("1x &middot; Normal")));
    EXPECT_FALSE(page.contains(QStringLiteral(" autoplay")));
  }
}

// The offline cache keeps a profile's media in one folder: one mapping
// serves both files, and each page plays its own.
TEST_F(MediaRendererTest, MapsTheLocalMediaHostOnce) {
  // The tone lasts one second, which the page's own duration confirms further down.
  const QByteArray tone = QByteArray::fromStdString(dev::makeWavTone(1.0, 8000, 440.0));
  const QString first = cached(QStringLiteral("a-1"), QStringLiteral("one.wav"), tone);
  const QString second = cached(QStringLiteral("a-2"), QStringLiteral("two.wav"), tone);
  // A mapping ties a host to one folder, so one mapping can serve both files only if this holds.
  ASSERT_EQ(QFileInfo(first).absolutePath(), QFileInfo(second).absolutePath());
  auto renderer = makeRenderer();
  for (const QString& id : {QStringLiteral("a-1"), QStringLiteral("a-2")}) {
    SCOPED_TRACE(id.toStdString());
    // A remote address is given as well, so the cached copy has to be preferred and is not just
    // the last resort.
    renderer->setMedia(medium(id, QStringLiteral("AUDIO"), mediaUrl(QStringLiteral("lesson-1.wav"))),
                       MediaKind::audio);
    const QString file = QFileInfo(id == QLatin1String("a-1") ? first : second).fileName();
    // Both media are shown in one web view whose counter runs on, hence 1 for the first and 2 for
    // the second.
    ASSERT_TRUE(waitForPage(*renderer, id == QLatin1String("a-1") ? 1 : 2));
    ASSERT_TRUE(surface->lastHtml.contains(file));
    EXPECT_TRUE(surface->lastHtml.contains(QStringLiteral("ovk-local://localmedia.ovk/") + file));
    ASSERT_TRUE(spinUntil([&] { return js(QStringLiteral("m.readyState"))->toInt() >= 1; }));
    EXPECT_NEAR(js(QStringLiteral("m.duration"))->toDouble(), 1.0, 0.05);
  }
  // The list holds the mappings of every host, so it is narrowed to the one in question.
  EXPECT_EQ(surface->mappings.filter(QStringLiteral("localmedia.ovk")).size(), 1)
      << surface->mappings.join(u',').toStdString();
  // Kept in a variable so that both iterators below belong to the same list.
  const auto requests = server.requests();
  EXPECT_TRUE(std::none_of(requests.begin(), requests.end(), [](const auto& r) {
    return r.path == "/media/lesson-1.wav";
  })) << "the cached copies play, not the remote file";
}

// A quick switch: the first medium's PDF is slow, the second page loads
// first, and the first load's late steps must not replace it.
TEST_F(MediaRendererTest, ShowsOnlyTheNewestLoad) {
  auto renderer = makeRenderer();
  renderer->setMedia(heldNotes(), MediaKind::notes);
  // Without this wait the second medium could be set before the first load had begun its download,
  // and there would be no late step left to test.
  ASSERT_TRUE(heldNotesAsked());
  renderer->setMedia(
      medium(QStringLiteral("a-1"), QStringLiteral("AUDIO"), mediaUrl(QStringLiteral("lesson-1.wav"))),
      MediaKind::audio);
  ASSERT_TRUE(waitForPage(*renderer));
  // When this returns the renderer's old load has had its PDF. Had it gone on, the viewer would
  // now stand in place of the player.
  ASSERT_TRUE(releaseHeldNotes());
  EXPECT_EQ(renderer->view(), View::Page);
  EXPECT_FALSE(surface->url().toString().contains(QStringLiteral("viewer.html")));
  EXPECT_TRUE(js(QStringLiteral("!!document.getElementById('m')"))->toBool());

  // Two pages asked for back to back: the second stays, without an error.
  renderer->setMedia(
      medium(QStringLiteral("a-3"), QStringLiteral("AUDIO"), mediaUrl(QStringLiteral("lesson-3.wav"))),
      MediaKind::audio);
  // A sound file is set as a video on purpose: the class on the page's body comes from the kind,
  // so it tells which of the two pages stayed.
  renderer->setMedia(
      medium(QStringLiteral("v-1"), QStringLiteral("VIDEO"), mediaUrl(QStringLiteral("lesson-1.wav"))),
      MediaKind::video);
  // Waits on loading() and not on a number of pages, because the first page may be replaced before
  // it is finished and would then not be counted.
  ASSERT_TRUE(spinUntil([&] { return !renderer->loading(); }));
  EXPECT_EQ(renderer->view(), View::Page) << renderer->errorText().toStdString();
  EXPECT_EQ(js(QStringLiteral("document.body.className"))->toString(), QStringLiteral("video"));
}

// A lesson switch clears the previous lesson's error; the same medium keeps
// it, and its text never shows the signed address's query.
TEST_F(MediaRendererTest, ClearsAnErrorOnlyForAnotherMedium) {
  // Not limited to one request, so the second try below fails in the same way.
  server.script("GET", "/gone/notes.pdf", dev::Reply::text(404, "Not found."));
  auto renderer = makeRenderer();
  const LessonMedia notes = medium(QStringLiteral("n-1"), QStringLiteral("READ_NOTES"),
                                   baseUrl() + QStringLiteral("/gone/notes.pdf?expires=1&sig=topsecret"));
  renderer->setMedia(notes, MediaKind::notes);
  ASSERT_TRUE(spinUntil([&] { return renderer->view() == View::Error; }));
  // Words, never the status or the address.
  EXPECT_EQ(renderer->errorText(),
            QStringLiteral("PDF download failed: the server did not send the document."));

  ASSERT_TRUE(spinUntil([&] { return surface->pagesLoaded == 1; })) << "a blank page behind the error";
  EXPECT_FALSE(js(QStringLiteral("!!document.getElementById('m')"))->toBool());

  renderer->setMedia(notes, MediaKind::notes);  // the host rebuilds with the same medium
  // Read straight after setMedia(), while the new try is still under way: the error stays up and
  // does not give way to the loading view.
  EXPECT_EQ(renderer->view(), View::Error);
  ASSERT_TRUE(spinUntil([&] { return !renderer->loading(); }));  // tried again, and failed again
  EXPECT_EQ(renderer->view(), View::Error);

  renderer->setMedia(
      medium(QStringLiteral("a-1"), QStringLiteral("AUDIO"), mediaUrl(QStringLiteral("lesson-1.wav"))),
      MediaKind::audio);
  // Also read without a wait: a medium with another id takes the error away before its own page is
  // there.
  EXPECT_NE(renderer->view(), View::Error);
  ASSERT_TRUE(waitForPage(*renderer));
}

TEST_F(MediaRendererTest, TriesAWebViewThatCouldNotStartAgain) {
  // With one refusal, the first setMedia() gets no web view and ends in an error. The second one,
  // with the same medium, must make a new attempt and not settle for the earlier result.
  refuseSurfaces = 1;
  auto renderer = makeRenderer();
  const LessonMedia audio =
      medium(QStringLiteral("a-1"), QStringLiteral("AUDIO"), mediaUrl(QStringLiteral("lesson-1.wav")));
  renderer->setMedia(audio, MediaKind::audio);
  ASSERT_TRUE(spinUntil([&] { return renderer->view() == View::Error; }));
  EXPECT_EQ(renderer->errorText(), QStringLiteral("The web view could not be loaded."));
  renderer->setMedia(audio, MediaKind::audio);
  // Read without a wait, so the new attempt is made inside setMedia() itself.
  EXPECT_EQ(made, 2);
  ASSERT_TRUE(waitForPage(*renderer));
}

// No medium shows its text; a medium with nothing to play (not cached, no
// address) keeps what was shown.
TEST_F(MediaRendererTest, KeepsTheViewForAMediumWithNothingToPlay) {
  auto renderer = makeRenderer();
  renderer->setMedia(std::nullopt, MediaKind::none);
  EXPECT_EQ(renderer->view(), View::NoMedium);
  const LessonMedia nothing = medium(QStringLiteral("x-1"), QStringLiteral("VIDEO"), std::nullopt);
  renderer->setMedia(nothing, MediaKind::video);
  // Nothing was shown before that could be kept, so the view goes from NoMedium to Loading. No web
  // view has been made at this point, since there is nothing yet to load into one.
  EXPECT_EQ(renderer->view(), View::Loading);
  EXPECT_EQ(made, 0);
  renderer->setMedia(
      medium(QStringLiteral("a-1"), QStringLiteral("AUDIO"), mediaUrl(QStringLiteral("lesson-1.wav"))),
      MediaKind::audio);
  ASSERT_TRUE(waitForPage(*renderer));
  const QString shown = surface->lastHtml;
  renderer->setMedia(nothing, MediaKind::video);
  EXPECT_FALSE(renderer->loading());
  // Gives work queued by setMedia() a chance to run, so that a reload started late would still
  // show up in lastHtml.
  test::settlePosted();
  EXPECT_EQ(renderer->view(), View::Page);
  EXPECT_EQ(surface->lastHtml, shown);

  // No medium any more: the old page must not play on unseen.
  renderer->setMedia(std::nullopt, MediaKind::none);
  EXPECT_EQ(renderer->view(), View::NoMedium);
  // The first page counted was the player and the second is the blank one put in its place, which
  // is what ends the sound.
  ASSERT_TRUE(spinUntil([&] { return surface->pagesLoaded == 2; }));
  EXPECT_FALSE(js(QStringLiteral("!!document.getElementById('m')"))->toBool());
}

// Deletes the renderer at two different moments, during a download and right after a page was
// asked for. Steps of a load that run later must not touch the renderer that is gone. There is no
// result to compare, so the test passes by reaching its end.
TEST_F(MediaRendererTest, CanBeDeletedDuringALoad) {
  auto renderer = makeRenderer();
  renderer->setMedia(heldNotes(), MediaKind::notes);
  ASSERT_TRUE(heldNotesAsked());
  renderer.reset();  // while the PDF downloads
  // Lets the download finish with its renderer gone, which is when a leftover step would run.
  ASSERT_TRUE(releaseHeldNotes());

  renderer = makeRenderer();
  renderer->setMedia(
      medium(QStringLiteral("a-1"), QStringLiteral("AUDIO"), mediaUrl(QStringLiteral("lesson-1.wav"))),
      MediaKind::audio);
  renderer.reset();                     // while the page loads
  ASSERT_TRUE(test::waitUntilQuiet());  // what the load left behind has run
  SUCCEED();
}

// The speed control: the pill opens the menu, an entry sets the rate and
// the label and closes it, Escape closes it too; its states are announced.
TEST_F(MediaRendererTest, SpeedMenuSetsTheRateAndLabel) {
  auto renderer = makeRenderer();
  renderer->setMedia(
      medium(QStringLiteral("a-1"), QStringLiteral("AUDIO"), mediaUrl(QStringLiteral("lesson-1.wav"))),
      MediaKind::audio);
  ASSERT_TRUE(waitForPage(*renderer));
  // Joins six values: menu open, aria-expanded, aria-hidden, label, playback rate and the entries
  // marked as current. A closed menu at normal speed reads false|false|true|1x|1|1. The third
  // value is the opposite of the second, and a mark left on the old entry would show up as a
  // second number at the end.
  const QString state = QStringLiteral(
      "[speedHost.classList.contains('open'), speed.getAttribute('aria-expanded'), "
      "speedMenu.getAttribute('aria-hidden'),"
      " speedLbl.textContent, String(m.playbackRate),"
      " Array.from(speedMenu.querySelectorAll('.current')).map(e => e.dataset.speed).join()].join('|')");
  EXPECT_EQ(js(state)->toString(), QStringLiteral("false|false|true|1x|1|1"));
  js(QStringLiteral("speed.click(); true"));
  EXPECT_EQ(js(state)->toString(), QStringLiteral("true|true|false|1x|1|1"));
  ASSERT_TRUE(test::waitForFrames(*surface->view));  // the engine paints the open menu
  renderer->grab().save(
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("media-audio-page.png")));
  // The entry is found by its speed, and one click must change four things together: the rate, the
  // label, the mark and the open state.
  js(QStringLiteral("speedMenu.querySelector('[data-speed=\"1.5\"]').click(); true"));
  EXPECT_EQ(js(state)->toString(), QStringLiteral("false|false|true|1.5x|1.5|1.5"));
  // The menu is opened and an entry chosen within one script, so the closed state read next comes
  // from the entry's click.
  js(QStringLiteral("speed.click(); speedMenu.querySelector('[data-speed=\"0.75\"]').click(); true"));
  EXPECT_EQ(js(state)->toString(), QStringLiteral("false|false|true|0.75x|0.75|0.75"));
  // Escape closes the menu and leaves the speed alone, so the last three values stay at 0.75.
  js(QStringLiteral(
      "speed.click(); document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape'})); true"));
  EXPECT_EQ(js(state)->toString(), QStringLiteral("false|false|true|0.75x|0.75|0.75"));
  // A click elsewhere on the page closes the menu too. The click on the pill also rises to the
  // body, yet the menu was seen to stay open after it, so the page has to tell these two clicks
  // apart.
  js(QStringLiteral("speed.click(); document.body.click(); true"));
  EXPECT_EQ(js(state)->toString(), QStringLiteral("false|false|true|0.75x|0.75|0.75"));
}

}  // namespace
}  // namespace ovk
