/*
 * Serves the back end's origin from an AppEnv entry built out of the settings, which tests can
 * replace. Both routes pass through normalizedBaseUrl, so callers can append a path that starts
 * with a slash.
 */
#include "core/constants/api_constants.h"

#include "core/constants/settings.h"
#include "core/platform/scope/app_env.h"

namespace ovk {
namespace {

// Held in AppEnv so a test can replace it.
struct ApiBaseUrl {
  QString value;
};

}  // namespace

template <>
struct AppEnvFactory<ApiBaseUrl> {
  static std::shared_ptr<ApiBaseUrl> make() {
    return std::make_shared<ApiBaseUrl>(ApiBaseUrl{normalizedBaseUrl(settings().apiBaseUrl)});
  }
};

QString ApiConstants::baseUrl() { return AppEnv::get<ApiBaseUrl>().value; }

void ApiConstants::setBaseUrlForTests(const QString& url) {
  AppEnv::install(std::make_shared<ApiBaseUrl>(ApiBaseUrl{normalizedBaseUrl(url)}));
}

}  // namespace ovk
