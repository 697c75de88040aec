#include "core/platform/instance/instance_channel.h"
#include "core/platform/scope/app_env.h"
#include "core/startup/app_startup.h"
#include "support/test_env.h"
#include "ui/platform/window/app_window.h"

#include <vorn/vorn_impl.h>

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QThread>

#include <gtest/gtest.h>

namespace ovk {
namespace {

// The open OVK's end of the channel, answering on a thread of its own as
// another process would while this one waits for it.
class RunningOvk {
 public:
  explicit RunningOvk(const QString& boxFolder) : channel(new InstanceChannel(boxFolder)) {
    channel->moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(
        channel, [this] { listening = channel->listen(); }, Qt::BlockingQueuedConnection);
  }
  ~RunningOvk() {
    QMetaObject::invokeMethod(
        channel, [this] { delete channel; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
  }
  RunningOvk(const RunningOvk&) = delete;
  RunningOvk& operator=(const RunningOvk&) = delete;

  QThread thread;
  InstanceChannel* channel;
  bool listening = false;
};

class SecondStart : public ::testing::Test {
 protected:
  void TearDown() override { AppEnv::reset<vorn::VornImpl>(); }
  QString boxFolder() const { return QDir(documents.path()).filePath(QStringLiteral("Ovk")); }

  // What a start in `folder` fails with, as the user reads it.
  static QString failureOf(const QString& folder) {
    QString text;
    auto attempt = [](QString f, QString* out) -> QCoro::Task<void> {
      try {
        co_await startBoxStore(f);
      } catch (const std::exception& e) {
        *out = startFailureText(e, f, [f] { return InstanceChannel(f).askRunningToShow(); });
      }
    }(folder, &text);
    EXPECT_TRUE(test::await(std::move(attempt)));
    return text;
  }

  test::TempFolder documents;
};

// A second start finds the box folder locked: with OVK open it says so and
// that OVK's window comes forward; a lock held otherwise names the folder.
TEST_F(SecondStart, SaysOvkIsAlreadyOpenOrNamesTheFolderInUse) {
  const auto first = test::await(startBoxStore(boxFolder()));
  ASSERT_TRUE(first.has_value());
  AppWindow window;
  window.showMinimized();

  {
    RunningOvk running(boxFolder());
    ASSERT_TRUE(running.listening);
    QObject::connect(running.channel, &InstanceChannel::showRequested, &window, &AppWindow::bringToFront);
    EXPECT_EQ(failureOf(boxFolder()), QStringLiteral("OVK is already open."));
    EXPECT_TRUE(test::spinUntil([&] { return !window.isMinimized() && window.isVisible(); }));
  }

  // Held, but nothing answers (another program, or an OVK still closing).
  EXPECT_EQ(failureOf(boxFolder()),
            QStringLiteral("OVK could not start: its data folder ") + QDir::toNativeSeparators(boxFolder()) +
                QStringLiteral(" is in use by another program. Close that program (or wait until OVK has "
                               "closed) and start OVK again."));

  // Any other failure keeps its own words.
  const QString blocked = documents.file(QStringLiteral("not-a-folder"));
  QFile file(blocked);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const QString other = failureOf(blocked);
  EXPECT_TRUE(other.startsWith(QStringLiteral("OVK could not start: "))) << other.toStdString();
  EXPECT_FALSE(other.contains(QStringLiteral("already open")));
}

TEST_F(SecondStart, OneOvkListensPerFolderAndALeftOverSocketIsTakenOver) {
  const QString folder = boxFolder();
  EXPECT_FALSE(InstanceChannel(folder).askRunningToShow()) << "nothing runs yet";
  EXPECT_NE(InstanceChannel::nameFor(folder), InstanceChannel::nameFor(documents.file(QStringLiteral("b"))));
  {
    RunningOvk running(folder);
    ASSERT_TRUE(running.listening);
    InstanceChannel second(folder);
    EXPECT_FALSE(second.listen()) << "the running OVK keeps its channel";
    RunningOvk elsewhere(documents.file(QStringLiteral("b")));
    EXPECT_TRUE(elsewhere.listening) << "another folder, another channel";
  }
  // The socket of an OVK that ended without closing it.
  const QString leftOver = QDir(QDir::tempPath()).filePath(InstanceChannel::nameFor(folder));
  QFile stale(leftOver);
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();
  InstanceChannel next(folder);
  EXPECT_TRUE(next.listen());
  EXPECT_TRUE(next.isListening());
}

}  // namespace
}  // namespace ovk
