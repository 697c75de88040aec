/*
 * Checks that the library's version text is not empty.
 */
#include "util/version.h"

#include <gtest/gtest.h>

#include <string_view>

TEST(VornVersion, IsSet) { EXPECT_FALSE(std::string_view(vorn::kVersion).empty()); }
