#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

namespace vorn {
class VornImpl;
}

namespace ovk {

// The folder of the box files: "Ovk" under the user's Documents folder.
QString defaultBoxFolder();

// Initialises the box store in `folder` on the Qt event loop, registers the
// record adapters, opens the six start-up boxes and installs the store as the
// process-wide one. A box path that is not a file (a folder) is moved aside
// as "<file>.bad-<time>" and the box opened empty; records that cannot be
// decoded are set aside by the store (openStartupBoxes) and the rest of their
// box opens. Any other failure ends the task with its error.
QCoro::Task<std::shared_ptr<vorn::VornImpl>> startBoxStore(QString folder);

// The name a box path that is not a file is moved to, `now` given as UTC.
QString badBoxFileName(const QString& path, const QDateTime& now);

// Waits until every box write queued so far is in its file (process end).
void drainBoxStore();

// Starts the connectivity watcher without waiting for its first check.
void startConnectivityWatcher();

// The box folder is locked by another holder: what a second start shows.
// `askRunningOvk` asks an OVK already open to show its window; it answers
// whether one did.
inline const QString kAlreadyOpenText = QStringLiteral("OVK is already open.");
QString startFailureText(const std::exception& error, const QString& boxFolder,
                         const std::function<bool()>& askRunningOvk);

}  // namespace ovk
