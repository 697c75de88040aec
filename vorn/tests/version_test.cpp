#include <gtest/gtest.h>

#include <string_view>

#include "util/version.h"

TEST(VornVersion, IsSet) { EXPECT_FALSE(std::string_view(vorn::kVersion).empty()); }
