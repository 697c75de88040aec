#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vorn/binary_writer.h>
#include <vorn/vorn_impl.h>
#include <vorn/crc32.h>
#include "platform/router/router_view.h"
#include "platform/window/app_window.h"
#include "support/test_env.h"
#include "models/class_model.h"
#include "vorn/boxes/boxes.h"
#include "wrapper.h"

namespace ovk {
namespace {

const char* const kBoxFiles[] = {"lessontracking", "classes", "idtracker",
                                 "passwords", "lessonprogresstracker", "topicprogresstracker"};

// The error text of a failed start, or the empty text.
QCoro::Task<QString> start(AppWindow& window, QString folder, QPointer<Wrapper>& shown) {
  try {
    shown = co_await startApplication(window, std::move(folder));
    co_return QString();
  } catch (const std::exception& e) {
    co_return QString::fromUtf8(e.what());
  }
}

// One frame whose checksum matches but whose value type byte is unassigned.
QByteArray undecodableFrame() {
  vorn::BinaryWriter writer;
  writer.writeFrame(vorn::Frame{vorn::Key(1), vorn::Value(true), false, {}, -1});
  auto bytes = writer.toBytes();
  std::vector<std::uint8_t> frame(bytes.begin(), bytes.end());
  frame[9] = 13;
  const auto crc = vorn::Crc32::compute(std::span<const std::uint8_t>(frame.data(), frame.size() - 4));
  for (int i = 0; i < 4; ++i) frame[frame.size() - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  return QByteArray(reinterpret_cast<const char*>(frame.data()), static_cast<qsizetype>(frame.size()));
}

class StartupTest : public ::testing::Test {
 protected:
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
  window->setWindowState(Qt::WindowMaximized | Qt::WindowFullScreen);
  const auto error = test::await(start(*window, boxFolder(), wrapper));
  ASSERT_EQ(error, QString());
  ASSERT_FALSE(wrapper.isNull());

  for (const char* name : kBoxFiles) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(QFile::exists(QDir(boxFolder()).filePath(QString::fromLatin1(name) + QStringLiteral(".vorn"))));
    EXPECT_TRUE(QFile::exists(QDir(boxFolder()).filePath(QString::fromLatin1(name) + QStringLiteral(".lock"))));
  }
  EXPECT_NO_THROW(Boxes::classModels());

  ASSERT_TRUE(test::spinUntil([&] { return window->isVisible(); }));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("OVK"));
  EXPECT_EQ(window->minimumSize(), QSize(900, 584));
  EXPECT_EQ(window->palette().color(QPalette::Window), QColor::fromRgba(0xFF707070));
  EXPECT_FALSE(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));

  // The splash reads the stored session; with none, the sign-in pages follow.
  auto page = [&] { return wrapper->view().currentPage() ? wrapper->view().currentPage()->objectName() : QString(); };
  EXPECT_EQ(page(), QStringLiteral("splash"));
  ASSERT_TRUE(test::spinUntil([&] { return page() == QStringLiteral("auth"); })) << page().toStdString();
}

TEST_F(StartupTest, MovesAnUndecodableBoxAsideAndStarts) {
  QDir().mkpath(boxFolder());
  const QString planted = QDir(boxFolder()).filePath(QStringLiteral("classes.vorn"));
  {
    QFile file(planted);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(undecodableFrame());
  }
  const auto error = test::await(start(*window, boxFolder(), wrapper));
  ASSERT_EQ(error, QString());
  ASSERT_FALSE(wrapper.isNull());

  const QStringList aside = QDir(boxFolder()).entryList({QStringLiteral("classes.vorn.bad-*")}, QDir::Files);
  ASSERT_EQ(aside.size(), 1);
  QFile moved(QDir(boxFolder()).filePath(aside.front()));
  ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
  EXPECT_EQ(moved.readAll(), undecodableFrame());
  EXPECT_EQ(Boxes::classModels().length(), 0u);
}

TEST_F(StartupTest, OtherFailuresEndTheStart) {
  QFile blocker(boxFolder());  // a file where the box folder should be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const auto error = test::await(start(*window, boxFolder(), wrapper));
  ASSERT_TRUE(error.has_value());
  EXPECT_FALSE(error->isEmpty());
  EXPECT_TRUE(wrapper.isNull());
}

TEST(WrapperTest, RestartFindsTheWrapperAbove) {
  QWidget orphan;
  Wrapper::restartApp(&orphan);  // nothing above: nothing happens
  Wrapper::restartApp(nullptr);

  Wrapper wrapper;
  auto* inner = new QWidget(&wrapper.view());
  QSignalSpy restarted(&wrapper, &Wrapper::restarted);
  Wrapper::restartApp(inner);
  EXPECT_EQ(restarted.count(), 1);
}

}  // namespace
}  // namespace ovk
