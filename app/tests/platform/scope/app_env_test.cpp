/*
 * AppEnv makes a Counter on first use, hands out an installed one itself and not a copy, and after
 * reset makes a new one with value 0.
 */
#include "core/platform/scope/app_env.h"

#include <gtest/gtest.h>

namespace {

struct Counter {
  int value = 0;
};

TEST(AppEnv, MakesOnFirstUseAndTestsCanInstallTheirOwn) {
  ovk::AppEnv::reset<Counter>();
  ovk::AppEnv::get<Counter>().value = 3;
  EXPECT_EQ(ovk::AppEnv::get<Counter>().value, 3);

  auto mine = std::make_shared<Counter>();
  mine->value = 7;
  ovk::AppEnv::install(mine);
  EXPECT_EQ(&ovk::AppEnv::get<Counter>(), mine.get());

  ovk::AppEnv::reset<Counter>();
  EXPECT_EQ(ovk::AppEnv::get<Counter>().value, 0);
}

}  // namespace
