#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <memory>

namespace vorn {
class VornImpl;
}

namespace ovk {

// The folder of the box files: "Ovk" under the user's Documents folder.
QString defaultBoxFolder();

// Initialises the box store in `folder` on the Qt event loop, registers the
// record adapters, opens the six start-up boxes and installs the store as the
// process-wide one. A box file whose frames pass their checksums but cannot
// be decoded, or a box path that is not a file (a folder), is moved aside as
// "<file>.bad-<time>" and the box opened empty (these boxes hold a
// re-downloadable catalogue and local trackers); any other failure ends the
// task with its error.
QCoro::Task<std::shared_ptr<vorn::VornImpl>> startBoxStore(QString folder);

// The name a damaged box file is moved to, `now` given as UTC.
QString badBoxFileName(const QString& path, const QDateTime& now);

// Waits until every box write queued so far is in its file (process end).
void drainBoxStore();

// Starts the connectivity watcher without waiting for its first check.
void startConnectivityWatcher();

}  // namespace ovk
