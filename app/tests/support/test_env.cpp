/*
 * Redirects a test process's home folders and runs the Qt event loop while a test waits. Both
 * await() forms poll a shared flag through spinUntil(), while waitExposed() uses QTest's own wait
 * with the same limit. TempFolder builds its path from QDir::home(), so isolateHome() has to run
 * first.
 */
#include "support/test_env.h"

#include <QFile>
#include <QTest>
#include <QUuid>
#include <QWidget>

#include <functional>

namespace ovk::test {

void isolateHome(const QString& home) {
  const QByteArray h = home.toUtf8();
  qputenv("HOME", h);
  qputenv("XDG_CONFIG_HOME", h + "/.config");
  qputenv("XDG_DATA_HOME", h + "/.local/share");
  qputenv("XDG_CACHE_HOME", h + "/.cache");
  qputenv("XDG_DOCUMENTS_DIR", h + "/Documents");
  qputenv("XDG_DOWNLOAD_DIR", h + "/Downloads");
  qputenv("XDG_RUNTIME_DIR", h + "/.run");
  QDir().mkpath(home + QStringLiteral("/.run"));
  // The XDG specification asks for a runtime folder that only its owner can enter (0700).
  QFile::setPermissions(home + QStringLiteral("/.run"),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QDir().mkpath(home + QStringLiteral("/Documents"));
  QDir().mkpath(home + QStringLiteral("/Downloads"));
}

TempFolder::TempFolder() {
  _path = QDir::home().filePath(QStringLiteral("tmp-") + QUuid::createUuid().toString(QUuid::Id128));
  QDir().mkpath(_path);
}

TempFolder::~TempFolder() { QDir(_path).removeRecursively(); }

bool spinUntil(const std::function<bool()>& done) {
  QDeadlineTimer deadline(kGiveUp);
  // The condition is tested before the deadline, so one that already holds succeeds without
  // running any events.
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  }
  return true;
}

bool waitExposed(QWidget* widget) {
  return QTest::qWaitForWindowExposed(widget, static_cast<int>(std::chrono::milliseconds(kGiveUp).count()));
}

bool await(QCoro::Task<void>&& task) {
  auto finished = std::make_shared<bool>(false);
  // Everything comes in as parameters, which live in the coroutine frame; captures would die with
  // this temporary lambda. The shared flag stays valid if the task finishes after the wait gave
  // up.
  auto runner = [](QCoro::Task<void> t, std::shared_ptr<bool> flag) -> QCoro::Task<void> {
    co_await std::move(t);
    *flag = true;
  }(std::move(task), finished);
  return spinUntil([&] { return *finished; });
}

}  // namespace ovk::test
