#include "core/startup/app_startup.h"

#include "core/platform/clock/clock.h"
#include "core/services/connectivity_service.h"
#include "core/vorn/boxes/boxes.h"
#include "core/vorn/qt_executor.h"

#include <vorn/file_system.h>
#include <vorn/vorn_error.h>
#include <vorn/vorn_impl.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtDebug>

namespace ovk {

namespace {

// A folder (or any other non-file) where a box file belongs would fail every
// start; it is moved aside so the box opens empty.
void moveNonFileBoxesAside(const QString& folder) {
  const QDir dir(folder);
  const auto found = dir.entryInfoList({QStringLiteral("*.vorn")},
                                       QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : found) {
    if (entry.isFile()) continue;
    const QString path = entry.filePath();
    const QString aside = badBoxFileName(path, Clock::current());
    if (!QDir().rename(path, aside)) {
      throw vorn::VornError("Cannot move " + path.toStdString() + " aside: the box path is not a file");
    }
    qWarning().noquote() << QStringLiteral("Box path is not a file, moved aside to") << aside;
  }
}

}  // namespace

QString defaultBoxFolder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
      .filePath(QStringLiteral("Ovk"));
}

QString badBoxFileName(const QString& path, const QDateTime& now) {
  const QString base =
      path + QStringLiteral(".bad-") + now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString name = base;
  for (int n = 2; QFile::exists(name); ++n) name = base + QLatin1Char('-') + QString::number(n);
  return name;
}

QCoro::Task<std::shared_ptr<vorn::VornImpl>> startBoxStore(QString folder) {
  auto store = std::make_shared<vorn::VornImpl>(std::make_shared<QtExecutor>(QCoreApplication::instance()));
  store->init(QFile::encodeName(folder).toStdString());
  registerRecordAdapters(*store);
  moveNonFileBoxesAside(folder);
  co_await openStartupBoxes(*store);
  AppEnv::install<vorn::VornImpl>(store);
  co_return store;
}

void drainBoxStore() {
  try {
    Boxes::store().flushNow();
  } catch (const std::exception& e) {
    // No store when the start failed early; anything else is worth a line.
    qWarning().noquote() << "box store not drained:" << e.what();
  }
}

QString startFailureText(const std::exception& error, const QString& boxFolder,
                         const std::function<bool()>& askRunningOvk) {
  if (dynamic_cast<const vorn::io::LockHeldError*>(&error) == nullptr)
    return QStringLiteral("OVK could not start: ") + QString::fromUtf8(error.what());
  // Usually a start too many while OVK is open; else something else holds the folder.
  if (askRunningOvk && askRunningOvk()) return kAlreadyOpenText;
  return QStringLiteral(
             "OVK could not start: its data folder %1 is in use by another program. Close that "
             "program (or wait until OVK has closed) and start OVK again.")
      .arg(QDir::toNativeSeparators(boxFolder));
}

void startConnectivityWatcher() {
  // Runs on by itself; its failures count as offline.
  ConnectivityService::instance().init();
}

}  // namespace ovk
