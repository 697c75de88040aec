/*
 * Checks which service addresses pass once trimmed by normalizedBaseUrl and judged by
 * Settings::validate, and that fromEnvironment picks up overriding variables in that same trimmed
 * form.
 */
#include "core/constants/settings.h"

#include <gtest/gtest.h>

namespace {

struct BaseUrlCase {
  const char* url;
  bool accepted;
};

class BaseUrlValidation : public ::testing::TestWithParam<BaseUrlCase> {};

TEST_P(BaseUrlValidation, OnlyHttpsOrLoopbackHttp) {
  // The other settings keep their defaults, so the outcome turns on the address alone; an empty
  // validate() result means acceptance.
  ovk::Settings s;
  s.apiBaseUrl = ovk::normalizedBaseUrl(QString::fromUtf8(GetParam().url));
  EXPECT_EQ(s.validate().isEmpty(), GetParam().accepted) << GetParam().url;
}

// 127.example.org begins like a loopback address but is an ordinary host name, so matching on a
// "127." prefix would fail here.
INSTANTIATE_TEST_SUITE_P(
    Settings, BaseUrlValidation,
    ::testing::Values(BaseUrlCase{"https://api.example.org", true},
                      BaseUrlCase{"http://127.0.0.1:8080", true}, BaseUrlCase{"http://localhost:9000/", true},
                      BaseUrlCase{"http://[::1]:9000", true}, BaseUrlCase{"http://api.example.org", false},
                      BaseUrlCase{"http://127.example.org", false}, BaseUrlCase{"ftp://127.0.0.1", false},
                      BaseUrlCase{"not a url", false}, BaseUrlCase{"", false}));

TEST(Settings, TrailingSlashesAreDropped) {
  EXPECT_EQ(ovk::normalizedBaseUrl(QStringLiteral(" https://a.example//  ")),
            QStringLiteral("https://a.example"));
}

TEST(Settings, EnvironmentOverridesTheBuildValue) {
  // These variables belong to the whole process, so they are unset at the end; EXPECT lets that
  // happen even after a mismatch.
  qputenv("OVK_PDF_VIEWER_HOST", "viewer.test");
  qputenv("OVK_API_BASE_URL", "http://127.0.0.1:1234/");
  const auto s = ovk::Settings::fromEnvironment();
  EXPECT_EQ(s.pdfViewerHost, QStringLiteral("viewer.test"));
  EXPECT_EQ(s.apiBaseUrl, QStringLiteral("http://127.0.0.1:1234"));
  qunsetenv("OVK_PDF_VIEWER_HOST");
  qunsetenv("OVK_API_BASE_URL");
}

}  // namespace
