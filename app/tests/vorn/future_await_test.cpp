/*
 * Checks that a QCoro coroutine can await vorn futures for a value, an error and an already
 * completed result. The promises are completed by jobs posted to the Qt executor, while
 * test::await() runs the event loop until the coroutine ends.
 */
#include "core/vorn/qt_executor.h"
#include "support/test_env.h"

#include <vorn/future.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// A value completed later by a job on the Qt executor, as the store does.
vorn::Future<int> later(vorn::Executor& executor, int value) {
  vorn::Promise<int> promise;
  // The job keeps its own copy of the promise, since the local one is gone once this function
  // returns.
  executor.post([promise, value]() mutable { promise.setValue(value); });
  return promise.future();
}

TEST(FutureAwait, QCoroTaskAwaitsValuesAndErrorsOfTheQtExecutor) {
  ovk::QtExecutor executor(QCoreApplication::instance());

  auto sum = [](vorn::Executor& ex) -> QCoro::Task<int> {
    // The second job is posted only after the first await has given 2, then 2 + 3 makes 5.
    int a = co_await later(ex, 2);
    int b = co_await later(ex, 3);
    co_return a + b;
  };
  EXPECT_EQ(ovk::test::await(sum(executor)), 5);

  auto failing = [](vorn::Executor& ex) -> QCoro::Task<QString> {
    vorn::Promise<void> promise;
    ex.post(
        [promise]() mutable { promise.setError(std::make_exception_ptr(std::runtime_error("disk full"))); });
    try {
      co_await promise.future();
    } catch (const std::runtime_error& e) {
      co_return QString::fromUtf8(e.what());
    }
    // Reached only if the await returns without throwing, so a lost error fails the comparison
    // below.
    co_return QString();
  };
  EXPECT_EQ(ovk::test::await(failing(executor)), QStringLiteral("disk full"));

  // Already completed futures do not suspend.
  auto ready = []() -> QCoro::Task<int> { co_return co_await vorn::Future<int>::ready(7); };
  EXPECT_EQ(ovk::test::await(ready()), 7);
}

}  // namespace
