#pragma once

#include "platform/scope/app_env.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <memory>

namespace ovk {

// The per-profile store of downloaded media. Until downloads exist it holds
// nothing: every profile answers that it has no offline content. Tests
// install their own through AppEnv.
class OfflineCache {
 public:
  virtual ~OfflineCache() = default;

  static std::shared_ptr<OfflineCache> instance() { return AppEnv::shared<OfflineCache>(); }

  // Whether the profile's cache holds downloaded material; never fails.
  virtual QCoro::Task<bool> hasContent(QString profileId);
};

}  // namespace ovk
