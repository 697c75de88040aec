/*
 * Runs the media renderer against a real web view, wrapped so that the test can see the page
 * handed to it and run script in it. The fixture installs a maker, so the surface the renderer
 * asks for is a ProbeSurface; the video's URL points at the fixture's development server. The test
 * then acts on the page's media element by script and checks the reports that reach the callback
 * given to setMedia.
 */
#include "model/demo_video.h"
#include "platform/scope/app_env.h"
#include "platform/webview/web_view.h"
#include "services/offline_media/media_resolver.h"
#include "student/screens/player/components/media_renderer.h"
#include "student/screens/player/components/player_page.h"
#include "support/dev_server_fixture.h"
#include "support/test_env.h"
#include "webview/web_test_util.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QVariantMap>
#include <QVBoxLayout>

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
  // The real view is a child that fills this widget, and its message and load signals are passed
  // on as this surface's own, so whoever listens to the surface hears the page.
  ProbeSurface(Kind kind, QWidget* parent) : WebSurface(parent), view(new WebView(kind, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    connect(view, &WebSurface::webMessageReceived, this, &WebSurface::webMessageReceived);
    connect(view, &WebSurface::loadEnded, this, &WebSurface::loadEnded);
  }
  void initialize() override { view->initialize(); }
  bool isInitialized() const override { return view->isInitialized(); }
  Kind kind() const override { return view->kind(); }
  void setBackgroundColor(const QColor& color) override { view->setBackgroundColor(color); }
  bool mapVirtualHost(const QString& host, const QString& folder) override {
    mappings << host + QStringLiteral(" -> ") + folder;
    return view->mapVirtualHost(host, folder);
  }
  QCoro::Task<bool> loadUrl(const QUrl& url) override { return view->loadUrl(url); }
  // The text is kept before the load starts, so a filled lastHtml means that a page was handed
  // over, not that it has loaded.
  QCoro::Task<bool> loadHtml(const QString& html, const QUrl& baseUrl) override {
    lastHtml = html;
    return view->loadHtml(html, baseUrl);
  }
  void dispose() override { view->dispose(); }
  QUrl url() const override { return view->url(); }

  WebView* view;
  QStringList mappings;
  QString lastHtml;
};

LessonMedia medium(const QString& id, const QString& type, std::optional<QString> url,
                   std::optional<QString> contentType = std::nullopt) {
  LessonMedia m;
  m.id = id;
  m.mediaType = type;
  m.contentType = std::move(contentType);
  m.signedUrl = std::move(url);
  return m;
}

class MediaRenderer : public test::DevServerTest {
 protected:
  // The cache and resolver go in before any renderer is made. The maker captures this fixture, so
  // TearDown has to replace it before the fixture is gone.
  void SetUp() override {
    cache = std::make_shared<OfflineCache>(root.path());
    AppEnv::install(std::make_shared<MediaResolver>(cache));
    WebSurface::setMaker([this](WebSurface::Kind kind, QWidget* parent) -> WebSurface* {
      // Counts refused attempts as well: with refuseSurfaces at 1 the first call returns null and
      // the second makes a surface, leaving made at 2.
      ++made;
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
  }

  std::unique_ptr<student::MediaRenderer> makeRenderer() {
    auto renderer = std::make_unique<student::MediaRenderer>(QStringLiteral("p-1"));
    renderer->resize(1280, 800);
    renderer->show();  // a hidden view gets no animation frames
    return renderer;
  }
  QString mediaUrl(const QString& file) const { return baseUrl() + QStringLiteral("/media/") + file; }
  // A file in the profile's offline cache, as a download job leaves it.
  QString cached(const QString& id, const QString& name, const QByteArray& bytes) {
    const QString path = *cache->mediaFile(QStringLiteral("p-1"), id, std::nullopt, name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
  }
  bool waitForPage(student::MediaRenderer& r, std::chrono::milliseconds limit = 30s) {
    return spinUntil(
        [&] { return r.view() == student::MediaRenderer::View::Page && surface && !surface->lastHtml.isEmpty(); },
        limit);
  }
  // Dereferences surface, so call it only after waitForPage has returned true.
  std::optional<QVariant> js(const QString& script) { return test::evaluate(*surface->view, script); }

  test::TempFolder root;
  std::shared_ptr<OfflineCache> cache;
  // A QPointer, so it reads null once the surface has been deleted.
  QPointer<ProbeSurface> surface;
  int made = 0;
  int refuseSurfaces = 0;
};

// The generated page plays the demo MP4: play posts a "progress" report at
// once, a pause posts one, the end posts "completed"; the speed menu sets the
// element's rate and the label.
TEST_F(MediaRenderer, PlaysTheDemoVideoAndReportsIt) {
  if (!dev::demoVideoPath()) GTEST_SKIP() << "built without ffmpeg: no demo video";
  auto renderer = makeRenderer();
  QList<MediaProgress> reports;
  renderer->setMedia(medium(QStringLiteral("v-1"), QStringLiteral("VIDEO"), mediaUrl(QString::fromLatin1(dev::kDemoVideoFile))),
                     MediaKind::video, [&](const MediaProgress& p) { reports << p; });
  ASSERT_TRUE(waitForPage(*renderer));
  // m is the page's media element; readyState 1 means that its metadata, and so its duration, is
  // known.
  ASSERT_TRUE(spinUntil([&] { return js(QStringLiteral("m.readyState"))->toInt() >= 1; }, 20s))
      << "the demo MP4 did not load its metadata (can the engine play H.264/AAC?)";
  // Muted, because engines may block sound that no user's action started. The trailing true makes
  // the script's result a plain value instead of the promise from play().
  js(QStringLiteral("m.muted = true; m.play(); true"));
  ASSERT_TRUE(spinUntil([&] { return !reports.isEmpty(); }, 20s));
  EXPECT_EQ(reports[0].mediaId, QStringLiteral("v-1"));
  EXPECT_EQ(reports[0].type, QStringLiteral("progress"));
  ASSERT_TRUE(reports[0].duration.has_value());
  EXPECT_NEAR(*reports[0].duration, 20.0, 0.2);
  EXPECT_EQ(reports[0].unit, QStringLiteral("seconds"));

  js(QStringLiteral("m.pause(); true"));
  ASSERT_TRUE(spinUntil([&] { return reports.size() >= 2; }, 10s));
  EXPECT_EQ(reports[1].type, QStringLiteral("progress"));
  EXPECT_GT(reports[1].position, 0.0);

  const QString grab = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("media-video-page.png"));
  renderer->grab().save(grab);

  // Jumps to half a second before the end of the 20-second video, so completion comes quickly;
  // reports already holds two entries, so last() is valid.
  js(QStringLiteral("m.currentTime = 19.5; m.play(); true"));
  ASSERT_TRUE(spinUntil([&] { return reports.last().completed(); }, 20s));
  EXPECT_NEAR(reports.last().position, 20.0, 0.2);
}

}  // namespace
}  // namespace ovk
