/*
 * Checks the application start end to end: the box files on disk, the window, the first pages, the
 * late loading of the media engine and of the web scheme, and the restart signal. The fixture
 * gives each test its own temporary folder and window; the test damages the box folder where it
 * needs to, then awaits start(), which turns a thrown failure into text. Damage has to be complete
 * and closed on disk before that call, since the start opens the same files. The tests without the
 * fixture work on widgets alone and open no box store.
 */
#include "core/models/class_model.h"
#include "core/vorn/boxes/boxes.h"
#include "support/test_env.h"
#include "ui/platform/media/mpv_engine.h"
#include "ui/platform/router/router_view.h"
#include "ui/platform/window/app_window.h"
#include "ui/wrapper.h"
#include "webview/platform/webview/web_schemes.h"
#include "webview/platform/webview/web_view.h"

#include <vorn/binary_writer.h>
#include <vorn/crc32.h>
#include <vorn/executor.h>
#include <vorn/vorn_impl.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QWebEngineUrlScheme>

#include <gtest/gtest.h>
#include <mpv/client.h>

#include <iostream>
#include <sstream>

namespace ovk {
namespace {

// File stems, not full names: the first start test looks for both a ".vorn" and a ".lock" file for
// each of them, so "classes" stands for classes.vorn and classes.lock.
const char* const kBoxFiles[] = {
    "lessontracking", "classes", "idtracker", "passwords", "lessonprogresstracker", "topicprogresstracker"};

// The error text of a failed start, or the empty text.
QCoro::Task<QString> start(AppWindow& window, QString folder, QPointer<Wrapper>& shown) {
  // The exception is turned into text inside the coroutine, so a test can tell three outcomes
  // apart: empty text for success, other text for a failure, and no value at all when the await
  // itself does not finish.
  try {
    // Assigned only when the start succeeds, so after a failure the caller's pointer is still
    // null, and the tests check that as well.
    shown = co_await startApplication(window, std::move(folder));
    co_return QString();
  } catch (const std::exception& e) {
    co_return QString::fromUtf8(e.what());
  }
}

// One frame whose checksum matches but whose value type byte is unassigned.
QByteArray undecodableFrame(std::int64_t key) {
  // A valid frame is written first and then altered, so that everything but the type byte and the
  // checksum has the form the store itself writes.
  vorn::BinaryWriter writer;
  writer.writeFrame(vorn::Frame{vorn::Key(key), vorn::Value(true), false, {}, -1});
  auto bytes = writer.toBytes();
  std::vector<std::uint8_t> frame(bytes.begin(), bytes.end());
  frame[9] = 13;
  // The checksum covers all bytes before the last four, so it has to be computed after byte 9 is
  // changed. With the old checksum the frame would fail on the mismatch and never reach the
  // decoding of its value.
  const auto crc = vorn::Crc32::compute(std::span<const std::uint8_t>(frame.data(), frame.size() - 4));
  // Stores the checksum lowest byte first: 0x11223344 becomes 44 33 22 11.
  for (int i = 0; i < 4; ++i) frame[frame.size() - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  return QByteArray(reinterpret_cast<const char*>(frame.data()), static_cast<qsizetype>(frame.size()));
}

// Puts classes 1 and 2 into the box "classes" in `folder`.
void plantClasses(const QString& folder) {
  // Nothing runs the store's queued work by itself here; each drainUntil call runs it on this
  // thread until the awaited future is ready.
  auto executor = std::make_shared<vorn::ManualExecutor>();
  vorn::VornImpl store(executor);
  store.init(QFile::encodeName(folder).toStdString());
  // The adapters must be known before the box is opened and written, because its values are
  // ClassModel objects.
  registerRecordAdapters(store);
  auto opened = store.openBox<std::shared_ptr<ClassModel>>(box_names::kClasses);
  executor->drainUntil([&] { return opened.isReady(); });
  auto box = opened.get();
  for (const qint64 id : {1, 2}) {
    auto model = std::make_shared<ClassModel>();
    model->id = id;
    model->name = QStringLiteral("Grade %1").arg(id);
    box.put(id, model).ignore();
  }
  // Waiting for the close lets the individual puts go unawaited, and leaves the file free for the
  // start that opens it next.
  auto closed = box.close();
  executor->drainUntil([&] { return closed.isReady(); });
}

// What the box store writes to the console (standard output) while alive.
class StandardOutput {
 public:
  // The swap returns the old buffer, which is kept for the destructor. _captured has to be
  // declared before _previous, since members are built in declaration order and this initializer
  // already uses it.
  StandardOutput() : _previous(std::cout.rdbuf(_captured.rdbuf())) {}
  // Runs before the members are destroyed, so std::cout never points at a dead buffer.
  ~StandardOutput() { std::cout.rdbuf(_previous); }
  std::string text() const { return _captured.str(); }

 private:
  std::ostringstream _captured;
  std::streambuf* _previous;
};

// Looks for the library's name in Linux's list of this process's memory mappings. It also returns
// false when that list cannot be opened.
bool mapped(const QByteArray& library) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// Holds what a start needs. The temporary folder is a member, so it outlives TearDown and is still
// there while the window and the store are taken down.
class StartupTest : public ::testing::Test {
 protected:
  // The window goes first, so that widgets which may still read the boxes are gone before the
  // store is reset.
  void TearDown() override {
    delete window;
    AppEnv::reset<vorn::VornImpl>();
  }

  QString boxFolder() const { return QDir(documents.path()).filePath(QStringLiteral("Ovk")); }

  test::TempFolder documents;
  AppWindow* window = new AppWindow;
  QPointer<Wrapper> wrapper;
};

TEST_F(StartupTest, OpensTheBoxesAndShowsTheWindowAndTheSignInPages) {
  // Set beforehand so that the state check further down proves the start clears these flags; on a
  // fresh window it would pass anyway.
  window->setWindowState(Qt::WindowMaximized | Qt::WindowFullScreen);
  const auto error = test::await(start(*window, boxFolder(), wrapper));
  // An await without a result fails here too, because an empty optional is not equal to an empty
  // string.
  ASSERT_EQ(error, QString());
  ASSERT_FALSE(wrapper.isNull());

  for (const char* name : kBoxFiles) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(
        QFile::exists(QDir(boxFolder()).filePath(QString::fromLatin1(name) + QStringLiteral(".vorn"))));
    EXPECT_TRUE(
        QFile::exists(QDir(boxFolder()).filePath(QString::fromLatin1(name) + QStringLiteral(".lock"))));
  }
  EXPECT_NO_THROW(Boxes::classModels());

  ASSERT_TRUE(test::spinUntil([&] { return window->isVisible(); }));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("OVK"));
  EXPECT_EQ(window->minimumSize(), QSize(900, 584));
  EXPECT_EQ(window->palette().color(QPalette::Window), QColor::fromRgba(0xFF707070));
  EXPECT_FALSE(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));

  // The splash reads the stored session; with none, the sign-in pages follow.
  auto page = [&] {
    // Gives an empty name while no page is shown, so the wait below can poll it at any moment.
    return wrapper->view().currentPage() ? wrapper->view().currentPage()->objectName() : QString();
  };
  EXPECT_EQ(page(), QStringLiteral("splash"));
  ASSERT_TRUE(test::spinUntil([&] { return page() == QStringLiteral("auth"); })) << page().toStdString();
}

// One record that cannot be decoded goes aside alone; the records beside it
// stay in their box.
TEST_F(StartupTest, SetsAsideARecordThatCannotBeDecodedAndKeepsTheRestOfItsBox) {
  QDir().mkpath(boxFolder());
  plantClasses(boxFolder());
  {
    // The inner scope closes the file, which writes out the appended frame before the start reads
    // it.
    QFile file(QDir(boxFolder()).filePath(QStringLiteral("classes.vorn")));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(undecodableFrame(3));
  }
  StandardOutput console;
  const auto error = test::await(start(*window, boxFolder(), wrapper));
  ASSERT_EQ(error, QString());
  ASSERT_FALSE(wrapper.isNull());

  const auto classes = Boxes::classModels();
  // Key 3 is missing from the box, while both planted records, written before the damaged one, are
  // still readable.
  EXPECT_EQ(classes.keys(), (std::vector<vorn::Key>{1, 2}));
  EXPECT_EQ(classes.get(2)->name, QStringLiteral("Grade 2"));
  const QStringList aside = QDir(boxFolder()).entryList({QStringLiteral("classes.vorn.bad-*")}, QDir::Files);
  ASSERT_EQ(aside.size(), 1);
  QFile moved(QDir(boxFolder()).filePath(aside.front()));
  ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
  // The file set aside holds the frame byte for byte and nothing else, so no data is lost by the
  // repair.
  EXPECT_EQ(moved.readAll(), undecodableFrame(3));
  EXPECT_NE(console.text().find("Box \"classes\": set aside 1 record that cannot be decoded; kept in " +
                                QFile::encodeName(moved.fileName()).toStdString()),
            std::string::npos)
      << console.text();
}

TEST_F(StartupTest, MovesAFolderAtABoxPathAsideAndStarts) {
  const QString planted = QDir(boxFolder()).filePath(QStringLiteral("classes.vorn"));
  ASSERT_TRUE(QDir().mkpath(planted));
  {
    // A file inside the folder shows later that the folder was moved with its contents and not
    // emptied or recreated.
    QFile inside(QDir(planted).filePath(QStringLiteral("kept")));
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.write("kept");
  }
  const auto error = test::await(start(*window, boxFolder(), wrapper));
  ASSERT_EQ(error, QString());
  ASSERT_FALSE(wrapper.isNull());

  // The path now holds a newly made box file, which explains why the box has no records below.
  EXPECT_TRUE(QFileInfo(planted).isFile());
  const QStringList aside = QDir(boxFolder()).entryList({QStringLiteral("classes.vorn.bad-*")}, QDir::Dirs);
  ASSERT_EQ(aside.size(), 1);
  EXPECT_TRUE(QFile::exists(QDir(boxFolder()).filePath(aside.front() + QStringLiteral("/kept"))));
  EXPECT_EQ(Boxes::classModels().length(), 0u);
}

TEST_F(StartupTest, OtherFailuresEndTheStart) {
  QFile blocker(boxFolder());  // a file where the box folder should be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const auto error = test::await(start(*window, boxFolder(), wrapper));
  // Checked before the text is read: a value means the start ended, and the text below shows that
  // it ended by an exception.
  ASSERT_TRUE(error.has_value());
  EXPECT_FALSE(error->isEmpty());
  EXPECT_TRUE(wrapper.isNull());
}

TEST_F(StartupTest, LoadsTheMediaEngineOnlyWhenAPlayerAsksForIt) {
  ASSERT_EQ(test::await(start(*window, boxFolder(), wrapper)), QString());
  // Holds only while nothing earlier in the same process has loaded the library.
  EXPECT_FALSE(mapped("/libmpv.so"));
  EXPECT_FALSE(MpvEngine::initialized());

  ASSERT_TRUE(MpvEngine::ensureInitialized()) << MpvEngine::errorString().toStdString();
  EXPECT_TRUE(mapped("/libmpv.so"));
  // The upper 16 bits are the major version, so 2.1 (0x20001) and 2.3 (0x20003) both give 2. The
  // loaded library may differ from the header in its minor version only.
  EXPECT_EQ(MpvEngine::apiVersion() >> 16, MPV_CLIENT_API_VERSION >> 16);
  EXPECT_NE(MpvEngine::function<decltype(mpv_create)>("mpv_create"), nullptr);
  EXPECT_EQ(MpvEngine::function<decltype(mpv_create)>("no_such_function"), nullptr);
  // A repeated call reports success again, so each player can ask without knowing whether another
  // did.
  EXPECT_TRUE(MpvEngine::ensureInitialized());
}

// The start-up registers nothing with the web engine; the first web view
// registers the local scheme, with its flags, before its profile exists.
TEST(WebEngineSetUp, TheFirstWebViewRegistersTheLocalScheme) {
  const QByteArray name(kLocalWebScheme);
  // An unknown scheme comes back with an empty name. This needs a process in which no web view was
  // initialized before.
  EXPECT_TRUE(QWebEngineUrlScheme::schemeByName(name).name().isEmpty());
  WebView view;
  view.initialize();
  const QWebEngineUrlScheme scheme = QWebEngineUrlScheme::schemeByName(name);
  EXPECT_EQ(scheme.name(), name);
  EXPECT_TRUE(scheme.flags().testFlag(QWebEngineUrlScheme::SecureScheme));
  EXPECT_TRUE(scheme.flags().testFlag(QWebEngineUrlScheme::CorsEnabled));
  WebView second(WebView::Kind::Remote);
  second.initialize();  // no second registration
  EXPECT_EQ(QWebEngineUrlScheme::schemeByName(name).flags(), scheme.flags());
}

TEST(WrapperTest, RestartFindsTheWrapperAbove) {
  QWidget orphan;
  Wrapper::restartApp(&orphan);  // nothing above: nothing happens
  Wrapper::restartApp(nullptr);

  Wrapper wrapper;
  // Two levels below the wrapper, so the search has to climb through the parents and not look at
  // the direct parent alone. The view owns this widget and deletes it.
  auto* inner = new QWidget(&wrapper.view());
  QSignalSpy restarted(&wrapper, &Wrapper::restarted);
  Wrapper::restartApp(inner);
  EXPECT_EQ(restarted.count(), 1);
}

}  // namespace
}  // namespace ovk
