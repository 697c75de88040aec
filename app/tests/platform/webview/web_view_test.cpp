/*
 * Exercises the web view and the handler behind its local scheme: which files a mapped host gives
 * out, how byte ranges are answered, what a page can post back, and how full screen, deletion and
 * a remote view behave. Tests that serve files to a page write a temporary folder, map a host onto
 * it, load the page over https and let its script report by postMessage. Signals are connected
 * before the load, since pages post while they load. Results arrive asynchronously, so the tests
 * await or poll for them.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantMap>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "support/test_env.h"
#include "support/web_test_util.h"
#include "webview/platform/webview/local_scheme_handler.h"
#include "webview/platform/webview/web_schemes.h"
#include "webview/platform/webview/web_view.h"

namespace ovk {
namespace {

using test::TempFolder;

// Creates the parent folders first, so a test can name a nested path directly. It returns void
// because ASSERT_TRUE needs that, and a failed open ends this helper, not the calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Collects what pages post.
struct Messages {
  explicit Messages(WebView& view) {
    QObject::connect(&view, &WebView::webMessageReceived, &view, [this](const QVariant& m) { list << m; });
  }
  // Counts from the collector's start, not from the call, and accepts more than count, so messages
  // that came in earlier satisfy it at once.
  bool waitFor(int count) {
    return test::spinUntil([&] { return list.size() >= count; });
  }
  QVariantList list;
};

TEST(LocalSchemeHandler, ServesOnlyFilesInsideTheMappedFolder) {
  TempFolder root;
  const QString served = root.file(QStringLiteral("served"));
  writeFile(served + QStringLiteral("/notes.pdf"), "%PDF-1.4");
  writeFile(served + QStringLiteral("/media/a b.mp4"), "x");
  writeFile(root.file(QStringLiteral("secret.txt")), "secret");
  ASSERT_TRUE(QFile::link(root.file(QStringLiteral("secret.txt")), served + QStringLiteral("/link.txt")));
#ifdef Q_OS_UNIX
  // A hard link has no target to follow: its canonical path lies inside the served folder, so a
  // check of paths alone would let it through, unlike the symbolic link above.
  ASSERT_EQ(::link(QFile::encodeName(root.file(QStringLiteral("secret.txt"))).constData(),
                   QFile::encodeName(served + QStringLiteral("/hard.txt")).constData()),
            0);
#endif

  LocalSchemeHandler handler;
  // Mapped in mixed case but asked for below as files.test and FILES.test, so host names have to
  // match whatever their case. A folder that does not exist cannot be mapped.
  ASSERT_TRUE(handler.mapHost(QStringLiteral("Files.Test"), served));
  EXPECT_FALSE(handler.mapHost(QStringLiteral("other.test"), root.file(QStringLiteral("missing"))));

  // The escapes come plain and with encoded slashes, dots or backslashes, because these take
  // different routes through URL parsing: in ..%2Fsecret.txt the parser sees one odd segment and
  // no step up, and only decoding turns it into ../secret.txt. A folder, the bare root, a missing
  // file and an unmapped host are refused too.
  struct Case {
    const char* url;
    const char* mime;  // nullptr: refused
  } cases[] = {
      {"ovk-local://files.test/notes.pdf", "application/pdf"},
      {"ovk-local://FILES.test/media/a%20b.mp4", "video/mp4"},
      {"ovk-local://files.test/../secret.txt", nullptr},
      {"ovk-local://files.test/..%2Fsecret.txt", nullptr},
      {"ovk-local://files.test/media/..%2F..%2Fsecret.txt", nullptr},
      {"ovk-local://files.test/%2e%2e/secret.txt", nullptr},
      {"ovk-local://files.test/media%5C..%5C..%5Csecret.txt", nullptr},
      {"ovk-local://files.test/link.txt", nullptr},
      {"ovk-local://files.test/hard.txt", nullptr},
      {"ovk-local://files.test/media", nullptr},
      {"ovk-local://files.test/", nullptr},
      {"ovk-local://files.test/missing.pdf", nullptr},
      {"ovk-local://unmapped.test/notes.pdf", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const auto file = handler.resolve(QUrl(QString::fromLatin1(c.url)));
    if (!c.mime) {
      EXPECT_FALSE(file.has_value());
    } else {
      ASSERT_TRUE(file.has_value());
      EXPECT_EQ(file->mimeType, QByteArray(c.mime));
      // Compares canonical paths, since the temporary folder may itself be reached through a link.
      // The added slash keeps a sibling whose name merely begins with served from matching.
      EXPECT_TRUE(file->path.startsWith(QFileInfo(served).canonicalFilePath() + QLatin1Char('/')));
    }
  }
}

// Only the scheme changes, and only for https with a host in the list; path and query come through
// untouched, so %2F in the query stays encoded. Other URLs come back as they were.
TEST(WebSchemes, MapsOnlyVirtualHostsOverHttps) {
  const QStringList hosts{QStringLiteral("viewer.test"), QStringLiteral("files.test")};
  EXPECT_EQ(toWebViewUrl(QUrl(QStringLiteral("https://viewer.test/viewer.html?file=cache%2Fa.pdf")), hosts),
            QUrl(QStringLiteral("ovk-local://viewer.test/viewer.html?file=cache%2Fa.pdf")));
  EXPECT_EQ(toWebViewUrl(QUrl(QStringLiteral("https://files.test/x")), hosts),
            QUrl(QStringLiteral("ovk-local://files.test/x")));
  EXPECT_EQ(toWebViewUrl(QUrl(QStringLiteral("http://viewer.test/x")), hosts),
            QUrl(QStringLiteral("http://viewer.test/x")));
  EXPECT_EQ(toWebViewUrl(QUrl(QStringLiteral("https://cdn.example/x.mp4")), hosts),
            QUrl(QStringLiteral("https://cdn.example/x.mp4")));
}

// A page on a mapped host fetches a file whole, by a range, and through a
// path that tries to leave the folder, and posts what it saw.
TEST(WebView, ServesMappedFilesWithTypesAndRanges) {
  TempFolder root;
  const QString served = root.file(QStringLiteral("served"));
  writeFile(root.file(QStringLiteral("secret.txt")), "secret");
  writeFile(served + QStringLiteral("/data.json"), "0123456789");
  // Requests run one after another and the page posts once, after the last, so a single message
  // carries all the results. The last path is one segment to the URL parser, so it is not
  // shortened before it is sent.
  writeFile(served + QStringLiteral("/index.html"), R"HTML(<!DOCTYPE html><html><body><script>
(async function () {
  // The engine offers XHR (not fetch) on application schemes; so does PDF.js.
  function get(path, range) {
    return new Promise(function (resolve) {
      var xhr = new XMLHttpRequest();
      xhr.open('GET', path);
      if (range) xhr.setRequestHeader('Range', range);
      xhr.onload = function () { resolve({ status: xhr.status, type: xhr.getResponseHeader('content-type'), body: xhr.responseText }); };
      xhr.onerror = function () { resolve({ status: 'refused' }); };
      xhr.send();
    });
  }
  var out = {};
  var whole = await get('data.json');
  out.status = whole.status; out.type = whole.type; out.body = whole.body;
  var part = await get('data.json', 'bytes=2-5');
  out.rangeStatus = part.status; out.rangeBody = part.body;
  out.escape = (await get('/..%2Fsecret.txt')).status;
  window.ovk.postMessage(out);
})();
</script></body></html>)HTML");

  WebView view;
  view.initialize();
  Messages messages(view);
  ASSERT_TRUE(view.mapVirtualHost(QStringLiteral("files.test"), served));
  const auto loaded = test::await(view.loadUrl(QUrl(QStringLiteral("https://files.test/index.html"))));
  ASSERT_TRUE(loaded.has_value());
  EXPECT_TRUE(*loaded);
  ASSERT_TRUE(messages.waitFor(1));
  const QVariantMap out = messages.list.first().toMap();
  EXPECT_EQ(out.value(QStringLiteral("error")).toString(), QString());
  EXPECT_EQ(out.value(QStringLiteral("status")).toInt(), 200);
  EXPECT_EQ(out.value(QStringLiteral("type")).toString(), QStringLiteral("application/json"));
  EXPECT_EQ(out.value(QStringLiteral("body")).toString(), QStringLiteral("0123456789"));
  // Both ends of a range count: bytes=2-5 is 5 - 2 + 1 = 4 bytes, the digits 2345, and 206 marks a
  // partial answer.
  EXPECT_EQ(out.value(QStringLiteral("rangeStatus")).toInt(), 206);
  EXPECT_EQ(out.value(QStringLiteral("rangeBody")).toString(), QStringLiteral("2345"));
  EXPECT_EQ(out.value(QStringLiteral("escape")).toString(), QStringLiteral("refused"));
}

// A page asks ranges of a 10-byte file; each answer is checked for its
// status, its Content-Range and its bytes. The engine's job API sets neither
// status nor headers, so a range that starts at or past the end fails the
// request (as the engine's own file loader does) instead of answering 416.
TEST(WebView, AnswersRangesOfAMappedFile) {
  struct Case {
    const char* range;
    const char* status;  // "refused": the request fails
    const char* contentRange;
    const char* body;
  };
  // With 10 bytes the last index is 9. An end past it is cut, so 7-50 gives 7-9; a suffix counts
  // from the end, so -3 starts at 10 - 3 = 7, and -30 is cut to the whole file, still as 206. A
  // header that is malformed, reversed, in another unit, too large or made of several ranges is
  // ignored, and the file comes whole with 200. So 999999999- is refused while the 20-digit start
  // is ignored, and "12-," counts as one range while "12-,0-1" counts as two.
  const Case cases[] = {
      {"bytes=2-5", "206", "bytes 2-5/10", "2345"},
      {"bytes=0-", "206", "bytes 0-9/10", "0123456789"},
      {"bytes=7-50", "206", "bytes 7-9/10", "789"},
      {"bytes=9-9", "206", "bytes 9-9/10", "9"},
      {"bytes=-3", "206", "bytes 7-9/10", "789"},
      {"bytes=-30", "206", "bytes 0-9/10", "0123456789"},
      {" Bytes = 3 - 4 ", "206", "bytes 3-4/10", "34"},
      {"bytes=10-", "refused", "", ""},
      {"bytes=10-20", "refused", "", ""},
      {"bytes=11-12", "refused", "", ""},
      {"bytes=999999999-", "refused", "", ""},
      {"bytes=12-,", "refused", "", ""},
      {"bytes=5-2", "200", "", "0123456789"},
      {"bytes=-0", "200", "", "0123456789"},
      {"bytes=abc", "200", "", "0123456789"},
      {"bytes=", "200", "", "0123456789"},
      {"items=0-1", "200", "", "0123456789"},
      {"bytes=99999999999999999999-", "200", "", "0123456789"},
      {"bytes=0-1,3-4", "200", "", "0123456789"},
      {"bytes=12-,0-1", "200", "", "0123456789"},
  };
  TempFolder root;
  const QString served = root.file(QStringLiteral("served"));
  writeFile(served + QStringLiteral("/digits.txt"), "0123456789");
  QStringList ranges;
  for (const Case& c : cases) ranges << QLatin1Char('\'') + QLatin1String(c.range) + QLatin1Char('\'');
  // %1 takes the list of ranges, each quoted because some contain commas. The loop awaits each
  // request before the next, so the answers stand in the order of the cases; status becomes text,
  // so that 206 and refused compare alike.
  const QString page = QStringLiteral(R"HTML(<!DOCTYPE html><html><body><script>
(async function () {
  function get(range) {
    return new Promise(function (resolve) {
      var xhr = new XMLHttpRequest();
      xhr.open('GET', 'digits.txt');
      xhr.setRequestHeader('Range', range);
      xhr.onload = function () {
        resolve([String(xhr.status), xhr.getResponseHeader('content-range') || '', xhr.responseText]);
      };
      xhr.onerror = function () { resolve(['refused', '', '']); };
      xhr.send();
    });
  }
  var out = [];
  for (const range of [%1]) out.push(await get(range));
  window.ovk.postMessage(out);
})();
</script></body></html>)HTML");
  writeFile(served + QStringLiteral("/index.html"), page.arg(ranges.join(QLatin1Char(','))).toUtf8());

  WebView view;
  view.initialize();
  Messages messages(view);
  ASSERT_TRUE(view.mapVirtualHost(QStringLiteral("files.test"), served));
  const auto loaded = test::await(view.loadUrl(QUrl(QStringLiteral("https://files.test/index.html"))));
  ASSERT_TRUE(loaded.has_value() && *loaded);
  ASSERT_TRUE(messages.waitFor(1));
  const QVariantList answers = messages.list.first().toList();
  ASSERT_EQ(answers.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.range);
    const QStringList answer = answers[int(i)].toStringList();
    ASSERT_EQ(answer.size(), 3);
    EXPECT_EQ(answer[0], QLatin1String(c.status));
    EXPECT_EQ(answer[1], QLatin1String(c.contentRange));
    EXPECT_EQ(answer[2], QLatin1String(c.body));
  }
}

// The page posts an object, a text that happens to be JSON, and the outcome of window.open, in
// that order, and the messages are read by position. The text has to arrive as text, not parsed
// into a map.
TEST(WebView, DeliversPostedObjectsAndTextsAndRefusesPopups) {
  WebView view;
  view.initialize();
  Messages messages(view);
  int popups = 0;
  QObject::connect(&view, &WebView::popupRefused, &view, [&] { ++popups; });
  const QString html = QStringLiteral(R"HTML(<!DOCTYPE html><html><body><script>
window.ovk.postMessage({ type: 'progress', position: 12.5, duration: null });
window.ovk.postMessage('{"type":"completed"}');
var opened = window.open('https://example.invalid/', '_blank');
window.ovk.postMessage(opened === null ? 'popup refused' : 'popup opened');
</script></body></html>)HTML");
  const auto loaded = test::await(view.loadHtml(html));
  ASSERT_TRUE(loaded.has_value());
  EXPECT_TRUE(*loaded);
  ASSERT_TRUE(messages.waitFor(3));
  const QVariantMap first = messages.list[0].toMap();
  EXPECT_EQ(first.value(QStringLiteral("type")).toString(), QStringLiteral("progress"));
  EXPECT_DOUBLE_EQ(first.value(QStringLiteral("position")).toDouble(), 12.5);
  // A null value keeps its key in the map, so contains() is asked; reading the value would not
  // tell null from absent.
  EXPECT_TRUE(first.contains(QStringLiteral("duration")));
  EXPECT_EQ(messages.list[1].toString(), QStringLiteral(R"({"type":"completed"})"));
  EXPECT_EQ(messages.list[2].toString(), QStringLiteral("popup refused"));
}

// A page element asks for full screen (the video's own control does so): it
// fills the window, which goes to full screen; Escape or the page's own exit
// brings the page back to its place.
TEST(WebView, FullScreenFillsTheWindowUntilEscapeOrThePageLeaves) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  // The label keeps the page from filling the window by itself, so that covering the whole window
  // later proves the view has grown.
  column->addWidget(new QLabel(QStringLiteral("header")));
  auto* view = new WebView;
  column->addWidget(view, 1);
  window.resize(900, 700);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(
      &window, static_cast<int>(std::chrono::milliseconds(test::kGiveUp).count())));
  view->initialize();
  // Browsers grant requestFullscreen only in answer to a user's action, so the page calls it from
  // a click on an element that covers the whole viewport.
  const QString html = QStringLiteral(R"HTML(<!DOCTYPE html><html><body style="margin:0">
<div id="stage" style="width:100vw;height:100vh;background:#123"
     onclick="this.requestFullscreen()"></div></body></html>)HTML");
  ASSERT_EQ(test::await(view->loadHtml(html)), std::optional<bool>(true));
  EXPECT_EQ(test::evaluate(*view, QStringLiteral("document.fullscreenEnabled")), QVariant(true));

  const auto fullScreenElement = [&] {
    return test::evaluate(*view, QStringLiteral("document.fullscreenElement ? document.fullscreenElement.id "
                                                ": ''"))
        .value_or(QVariant())
        .toString();
  };
  // Its ASSERTs end only this lambda, not the test. The widget and the document change state at
  // different moments, so each is polled for by itself.
  const auto enter = [&] {
    // The web engine takes input through the view's focus proxy, not the view widget itself, so
    // the click has to wait until there is one.
    ASSERT_TRUE(test::spinUntil([&] { return view->pageView()->focusProxy() != nullptr; }));
    QWidget* input = view->pageView()->focusProxy();
    QTest::mouseClick(input, Qt::LeftButton, {}, input->rect().center());  // a user's click
    ASSERT_TRUE(test::spinUntil([&] { return view->isFullScreen(); }));
    EXPECT_TRUE(test::spinUntil([&] { return fullScreenElement() == QStringLiteral("stage"); }));
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_TRUE(test::spinUntil([&] {
      return QRect(view->pageView()->mapTo(&window, QPoint(0, 0)), view->pageView()->size()) == window.rect();
    }));
  };
  struct Row {
    const char* how;
    std::function<void()> leave;
  };
  const Row rows[] = {
      {"Escape",
       [&] {
         QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view, Qt::Key_Escape);
       }},
      {"the page", [&] { test::evaluate(*view, QStringLiteral("document.exitFullscreen(); true")); }},
  };
  // The second round enters again from what the first left behind, so it also checks that leaving
  // by Escape restored a view that can go full screen once more.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.how);
    enter();
    row.leave();
    ASSERT_TRUE(test::spinUntil([&] { return !view->isFullScreen(); }));
    EXPECT_TRUE(test::spinUntil([&] { return fullScreenElement().isEmpty(); }));
    EXPECT_FALSE(window.isFullScreen());
    // The page widget has to be back under the view; its size may settle a little later, hence the
    // polling below.
    EXPECT_EQ(view->pageView()->parentWidget(), view);
    EXPECT_TRUE(test::spinUntil([&] { return view->pageView()->size() == view->size(); }));
  }
}

// A view deleted while a load waits on it (a page closed mid-load) still
// ends that load, with false, so that its callers' frames are not left
// suspended for good.
TEST(WebView, ALoadWaitingOnAViewDeletedEndsWithFalse) {
  auto* view = new WebView(WebView::Kind::Local);
  view->initialize();
  // The task is held and not awaited before the delete, so the test gives the load no chance to
  // finish normally in between. A frame left suspended would give no value to the await below.
  auto load = view->loadHtml(QStringLiteral("<html><body></body></html>"));
  delete view;
  const auto loaded = test::await(std::move(load));
  ASSERT_TRUE(loaded.has_value());
  EXPECT_FALSE(*loaded);
}

TEST(WebView, RemoteViewCannotReachLocalFilesNorPostMessages) {
  TempFolder root;
  writeFile(root.file(QStringLiteral("index.html")), "<html><body>local</body></html>");
  WebView view(WebView::Kind::Remote);
  view.initialize();
  EXPECT_FALSE(view.mapVirtualHost(QStringLiteral("files.test"), root.path()));
  const auto loaded = test::await(view.loadUrl(QUrl(QStringLiteral("ovk-local://files.test/index.html"))));
  ASSERT_TRUE(loaded.has_value());
  EXPECT_FALSE(*loaded);
  ASSERT_TRUE(test::await(view.loadHtml(QStringLiteral("<html><body></body></html>"))).has_value());
  // typeof yields the text undefined when the bridge is missing, which tells that apart from a
  // script that gave no answer.
  const auto hasBridge = test::evaluate(view, QStringLiteral("typeof window.ovk"));
  ASSERT_TRUE(hasBridge.has_value());
  EXPECT_EQ(hasBridge->toString(), QStringLiteral("undefined"));
}

}  // namespace
}  // namespace ovk
