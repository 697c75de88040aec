/*
 * Checks how PdfJsAssets fills a cache folder with PDFs, fetched by URL or copied from a local
 * file, and how the extracted viewer page shows them. The fixture tests script the answers of a
 * local server, then compare the returned result, the file on disk and the number of GETs, so a
 * wrong reuse or a needless fetch shows up. Results are paths relative to the extracted folder,
 * which the last test relies on: it maps that folder to a virtual host and passes such a path to
 * the viewer in a real web view.
 */
#include "core/services/pdf_js_assets.h"

#include "core/constants/settings.h"
#include "core/platform/files/known_folders.h"
#include "support/answers.h"
#include "support/dev_server_fixture.h"
#include "support/test_env.h"
#include "support/web_test_util.h"
#include "webview/platform/webview/web_view.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace ovk {
namespace {

using dev::Reply;
using std::chrono::seconds;

// Empty for a success, but also for an error that carries no message, so an empty text alone does
// not prove success.
QString failureText(const ResultError<QString>& r) {
  return r ? QString() : r.error().message.value_or(QString());
}
std::string text(const ResultError<QString>& r) { return failureText(r).toStdString(); }

class PdfJsAssetsTest : public test::DevServerTest {
 protected:
  QUrl url(const QString& path) const { return QUrl(baseUrl() + path); }
  // Matches the path alone: requests that differ only in their query add to the same count.
  int getsOf(const std::string& path) const {
    int n = 0;
    for (const auto& r : server.requests()) n += (r.method == "GET" && r.path == path);
    return n;
  }
  // The absolute place of the file that downloadPdf reports as "cache/" plus the same name.
  QString cached(const QUrl& u) const {
    return QDir(KnownFolders::support())
        .filePath(QStringLiteral("pdfjs/cache/") + PdfJsAssets::cacheNameFor(u));
  }
  ResultError<QString> download(const QUrl& u) { return *test::await(assets->downloadPdf(u)); }

  // GoogleTest builds a new fixture for each test, so no download in flight carries over from one
  // test to the next.
  std::shared_ptr<PdfJsAssets> assets = std::make_shared<PdfJsAssets>();
  const QByteArray pdf = test::makePdf(1);
};

TEST_F(PdfJsAssetsTest, SharesOneDownloadAndReusesTheCachedCopy) {
  // Held until both asked: a second download would find no file to fetch.
  server.script("GET", "/notes.pdf",
                Reply{.status = 200,
                      .body = pdf.toStdString(),
                      .contentType = "application/pdf",
                      .fault = Reply::Fault::StallBody},
                1);
  const QUrl u = url(QStringLiteral("/notes.pdf?sig=abc"));
  auto first = assets->downloadPdf(u);
  auto second = assets->downloadPdf(u);
  // Released only now: had the first download finished earlier, the second call could have been
  // served from disk and would not show that the two share a transfer.
  ASSERT_TRUE(test::releaseHeld(server));
  const auto a = test::await(std::move(first));
  const auto b = test::await(std::move(second));
  // The outer checks tell that the waits ended, the inner ones that the downloads succeeded.
  ASSERT_TRUE(a && b && *a && *b) << text(*a) << text(*b);
  EXPECT_EQ(a->value(), QStringLiteral("cache/") + PdfJsAssets::cacheNameFor(u));
  EXPECT_EQ(b->value(), a->value());
  EXPECT_EQ(getsOf("/notes.pdf"), 1);

  // Nothing is in flight any more, so the unchanged count shows that this answer came from the
  // file on disk.
  const auto third = download(u);
  ASSERT_TRUE(third);
  EXPECT_EQ(getsOf("/notes.pdf"), 1);
  QFile file(cached(u));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), pdf);
}

TEST_F(PdfJsAssetsTest, ReplacesACachedCopyThatIsNotAPdf) {
  server.script("GET", "/short.pdf",
                Reply{.status = 200, .body = pdf.toStdString(), .contentType = "application/pdf"});
  // One copy is too short to hold the "%PDF" mark, the other is long enough but starts with
  // something else.
  for (const QByteArray& broken : {QByteArray("%PD"), QByteArray("<html>not a pdf</html>")}) {
    // The lengths 3 and 22 give each round its own URL, ?v=3 and ?v=22, while both ask the server
    // for the same path.
    const QUrl u = url(QStringLiteral("/short.pdf?v=") + QString::number(broken.size()));
    ASSERT_TRUE(test::await(assets->ensureExtracted()).value());
    QDir().mkpath(QFileInfo(cached(u)).absolutePath());
    QFile file(cached(u));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(broken);
    file.close();
    ASSERT_TRUE(download(u));
    // Opening the path again reads what is there after the download, not the bytes planted above.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), pdf);
  }
  // One fetch for each broken copy; a copy taken as good would leave the count lower.
  EXPECT_EQ(getsOf("/short.pdf"), 2);
}

TEST_F(PdfJsAssetsTest, FailuresNameStatusOrPayloadWithoutTheSignatureAndAreRetried) {
  server.script("GET", "/missing.pdf", Reply{.status = 404, .body = "gone", .contentType = "text/plain"});
  server.script(
      "GET", "/page.pdf",
      Reply{.status = 200, .body = "<html>\n<body>Sign in</body></html>", .contentType = "text/html"});
  const QUrl missing = url(QStringLiteral("/missing.pdf?signature=s3cr3t"));
  const auto notFound = download(missing);
  ASSERT_FALSE(notFound);
  // The user reads words; the status and the address stay in the raw data.
  EXPECT_EQ(failureText(notFound),
            QStringLiteral("PDF download failed: the server did not send the document."));
  const QString* notFoundDetail = notFound.error().errorsText();
  ASSERT_TRUE(notFoundDetail);
  EXPECT_TRUE(notFoundDetail->startsWith(QStringLiteral("PDF download failed: HTTP 404"))) << text(notFound);
  EXPECT_TRUE(notFoundDetail->contains(QStringLiteral("/missing.pdf")));
  EXPECT_FALSE(notFoundDetail->contains(QStringLiteral("s3cr3t")));
  EXPECT_FALSE(download(missing));
  EXPECT_EQ(getsOf("/missing.pdf"), 2);  // nothing left in flight: the retry asks again

  const QUrl page = url(QStringLiteral("/page.pdf?signature=s3cr3t"));
  const auto html = download(page);
  ASSERT_FALSE(html);
  EXPECT_EQ(failureText(html),
            QStringLiteral("PDF download failed: the server did not send a PDF document."));
  const QString* htmlDetail = html.error().errorsText();
  ASSERT_TRUE(htmlDetail);
  // The 34 bytes are 6 + 1 + 6 + 7 + 7 + 7, counting the line break after the first tag, which the
  // quoted start shows as a dot.
  EXPECT_TRUE(htmlDetail->startsWith(
      QStringLiteral("PDF download failed: server returned a non-PDF payload (34 bytes, starts with "
                     "\"<html>.<body>Sign in</body></html>\").")))
      << htmlDetail->toStdString();
  EXPECT_FALSE(htmlDetail->contains(QStringLiteral("s3cr3t")));
  // The refused payload must not take the cache name, or a later call would find it there.
  EXPECT_FALSE(QFileInfo::exists(cached(page)));

  const auto notHttp = download(QUrl(QStringLiteral("file:///etc/passwd")));
  ASSERT_FALSE(notHttp);
  EXPECT_TRUE(failureText(notHttp).startsWith(QStringLiteral("PDF download failed")));
}

TEST_F(PdfJsAssetsTest, APartialDownloadIsNeverReused) {
  // The latest script answers first: one cut answer, then whole ones.
  server.script("GET", "/cut.pdf",
                Reply{.status = 200, .body = pdf.toStdString(), .contentType = "application/pdf"});
  // Cuts the body after 20 bytes, once; the next request gets the whole file from the script
  // above.
  server.script("GET", "/cut.pdf",
                Reply{.status = 200,
                      .body = pdf.toStdString(),
                      .contentType = "application/pdf",
                      .fault = Reply::Fault::CutBody,
                      .faultAfter = 20},
                1);
  const QUrl u = url(QStringLiteral("/cut.pdf"));
  EXPECT_FALSE(download(u));
  EXPECT_FALSE(QFileInfo::exists(cached(u)));
  // Neither the final name nor a temporary .part file may remain after the cut.
  EXPECT_TRUE(
      QDir(QFileInfo(cached(u)).absolutePath()).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
  ASSERT_TRUE(download(u));
  EXPECT_EQ(getsOf("/cut.pdf"), 2);
  QFile file(cached(u));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), pdf);
}

TEST_F(PdfJsAssetsTest, LocalCopiesAndExtractionRetry) {
  test::TempFolder source;
  QFile in(source.file(QStringLiteral("a.pdf")));
  ASSERT_TRUE(in.open(QIODevice::WriteOnly));
  in.write(pdf);
  in.close();
  const auto copied = *test::await(assets->useLocalPdf(in.fileName(), QStringLiteral("media-7")));
  ASSERT_TRUE(copied) << text(copied);
  EXPECT_EQ(copied.value(), QStringLiteral("cache/media-7.pdf"));
  // A valid copy is kept: a changed source is not copied again.
  ASSERT_TRUE(in.open(QIODevice::WriteOnly));
  // The new content still begins with "%PDF", so it is not the look of the source that keeps the
  // old copy in place.
  in.write("%PDF-changed");
  in.close();
  ASSERT_TRUE(*test::await(assets->useLocalPdf(in.fileName(), QStringLiteral("media-7"))));
  QFile copy(QDir(KnownFolders::support()).filePath(QStringLiteral("pdfjs/cache/media-7.pdf")));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), pdf);
  // The id becomes part of the file name, so one that climbs out of the cache folder has to be
  // refused.
  EXPECT_FALSE(*test::await(assets->useLocalPdf(in.fileName(), QStringLiteral("../escape"))));

  auto fresh = std::make_shared<PdfJsAssets>();
  fresh->setAssetPrefix(QStringLiteral(":/no/such/assets/"));
  EXPECT_FALSE(*test::await(fresh->ensureExtracted()));
  // Same instance, now with a good prefix: a failed extraction must not be remembered as the final
  // answer.
  fresh->setAssetPrefix(QStringLiteral(":/assets/pdfjs/"));
  const auto dir = *test::await(fresh->ensureExtracted());
  ASSERT_TRUE(dir);
  // QFileInfo gives size 0 for a missing file, so this also checks that each one exists.
  for (const char* name : {"viewer.html", "pdf.min.js", "pdf.worker.min.js"})
    EXPECT_GT(QFileInfo(QDir(dir.value()).filePath(QString::fromLatin1(name))).size(), 100) << name;
}

// The viewer page renders a two-page PDF of the cache with PDF.js in the
// real web view and reports its page count.
TEST(PdfViewer, RendersAPdfOfTheCache) {
  auto assets = std::make_shared<PdfJsAssets>();
  test::TempFolder source;
  QFile in(source.file(QStringLiteral("two.pdf")));
  ASSERT_TRUE(in.open(QIODevice::WriteOnly));
  in.write(test::makePdf(2));
  in.close();
  const auto dir = *test::await(assets->ensureExtracted());
  ASSERT_TRUE(dir);
  const auto relative = *test::await(assets->useLocalPdf(in.fileName(), QStringLiteral("two-pages")));
  ASSERT_TRUE(relative);

  WebView view;
  view.resize(800, 600);
  view.show();  // a hidden view gets no animation frames, which rendering waits for
  view.initialize();
  ASSERT_TRUE(view.mapVirtualHost(settings().pdfViewerHost, dir.value()));
  // The relative path is percent-encoded as a query value, its slash included:
  // file=cache%2Ftwo-pages.pdf.
  const QUrl address(QStringLiteral("https://") + settings().pdfViewerHost +
                     QStringLiteral("/viewer.html?file=") +
                     QString::fromLatin1(QUrl::toPercentEncoding(relative.value())));
  const auto loaded = test::await(view.loadUrl(address));
  ASSERT_TRUE(loaded.has_value());
  ASSERT_TRUE(*loaded);
  QString status;
  // The page load can end before rendering does, so the state is polled. An "error" ends the wait
  // too, and 'none' covers the time before the page has set its state.
  const bool settled = (test::spinUntil([&] {
    const auto s = test::evaluate(view, QStringLiteral("window.viewerState ? viewerState.status : 'none'"));
    status = s ? s->toString() : QString();
    return status == QLatin1String("ready") || status == QLatin1String("error");
  }));
  // Read before the assertion so that a timeout can print the state and the visible text of the
  // page.
  const auto page = test::evaluate(
      view, QStringLiteral("JSON.stringify(window.viewerState) + ' ' + document.body.innerText"));
  ASSERT_TRUE(settled) << (page ? page->toString().toStdString() : std::string("no answer"));
  const auto error = test::evaluate(view, QStringLiteral("String(viewerState.error)"));
  ASSERT_EQ(status, QStringLiteral("ready")) << (error ? error->toString().toStdString() : std::string());
  EXPECT_EQ(test::evaluate(view, QStringLiteral("viewerState.pages"))->toInt(), 2);
  // One canvas for each page shows that both were drawn, not just counted.
  EXPECT_EQ(test::evaluate(view, QStringLiteral("document.querySelectorAll('canvas').length"))->toInt(), 2);

  // A file outside the cache folder is not opened.
  const QUrl outside(QStringLiteral("https://") + settings().pdfViewerHost +
                     QStringLiteral("/viewer.html?file=") +
                     QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("../secret.pdf"))));
  ASSERT_TRUE(*test::await(view.loadUrl(outside)));
  // Read once without polling: the refusal must already be in place when the load is reported
  // finished.
  EXPECT_EQ(test::evaluate(view, QStringLiteral("viewerState.status"))->toString(), QStringLiteral("error"));
}

}  // namespace
}  // namespace ovk
