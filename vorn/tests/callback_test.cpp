#include <vorn/callback.h>
#include <vorn/future.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace vorn {
namespace {

// A capture kept inline and one too large for it: each runs once after being
// moved twice, and its captures are freed once, when the last holder goes.
TEST(CallbackTest, CapturesSurviveMovesRunOnceAndAreFreedOnce) {
  for (const bool large : {false, true}) {
    SCOPED_TRACE(large ? "on the heap" : "inline");
    auto held = std::make_shared<int>(0);
    Callback first;
    if (large) {
      first =
          Callback([held, padding = std::array<char, 2 * Callback::kInline>{}] { *held += 1 + padding[0]; });
    } else {
      first = Callback([held] { *held += 1; });
    }
    Callback second(std::move(first));
    EXPECT_FALSE(first);
    Callback third;
    third = std::move(second);
    EXPECT_EQ(held.use_count(), 2);
    third();
    EXPECT_EQ(*held, 1);
    third = Callback();
    EXPECT_EQ(held.use_count(), 1);
  }
}

TEST(CallbackTest, WaitersOfAFutureRunInTheOrderTheyCame) {
  Promise<int> promise;
  auto future = promise.future();
  std::string order;
  for (char c : std::string("abc")) future.onComplete([&order, c] { order += c; });
  promise.setValue(7);
  future.onComplete([&order] { order += 'd'; });  // already done: at once
  EXPECT_EQ(order, "abcd");
  EXPECT_EQ(future.get(), 7);
}

}  // namespace
}  // namespace vorn
