#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QString>

#include <chrono>
#include <optional>
#include <utility>

namespace ovk::test {

// Points HOME and the XDG folders at `home` (called before QApplication).
void isolateHome(const QString& home);

// A fresh empty folder under the test HOME, removed when the object dies.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const QString& path() const { return _path; }
  QString file(const QString& name) const { return QDir(_path).filePath(name); }

 private:
  QString _path;
};

// Runs the event loop until `done()` holds or `limit` passes; true when done.
bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));

// Runs the event loop until the task has finished or `limit` passes. Gives the
// task's value, or nothing on time-out (the task keeps its frame alive).
template <typename T>
std::optional<T> await(QCoro::Task<T>&& task, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  auto result = std::make_shared<std::optional<T>>();
  auto finished = std::make_shared<bool>(false);
  auto runner = [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> out,
                   std::shared_ptr<bool> flag) -> QCoro::Task<void> {
    *out = co_await std::move(t);
    *flag = true;
  }(std::move(task), result, finished);
  if (!spinUntil([&] { return *finished; }, limit)) return std::nullopt;
  return std::move(*result);
}

// The same for a task without a value; true when it finished in time.
bool await(QCoro::Task<void>&& task, std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace ovk::test
