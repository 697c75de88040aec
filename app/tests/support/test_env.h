#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QString>

#include <chrono>
#include <optional>
#include <utility>

class QWidget;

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

// When a wait gives up. Not a bound on how long anything may take (on a busy
// machine a test takes many times as long as alone): a test that waits for
// what never comes reports where it waited, well before ctest ends it.
inline constexpr std::chrono::seconds kGiveUp{120};

// Runs the event loop until `done()` holds; false if it gave up.
bool spinUntil(const std::function<bool()>& done);

// Runs the event loop until the widget's window is exposed; false if it gave up.
bool waitExposed(QWidget* widget);

// Runs the event loop until the task has finished. Gives the task's value, or
// nothing if it gave up (the task keeps its frame alive).
template <typename T>
std::optional<T> await(QCoro::Task<T>&& task) {
  auto result = std::make_shared<std::optional<T>>();
  auto finished = std::make_shared<bool>(false);
  auto runner = [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> out,
                   std::shared_ptr<bool> flag) -> QCoro::Task<void> {
    *out = co_await std::move(t);
    *flag = true;
  }(std::move(task), result, finished);
  if (!spinUntil([&] { return *finished; })) return std::nullopt;
  return std::move(*result);
}

// The same for a task without a value; true when it finished.
bool await(QCoro::Task<void>&& task);

}  // namespace ovk::test
