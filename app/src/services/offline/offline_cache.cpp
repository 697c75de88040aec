/*
 * Answers false for every profile id without consulting any storage.
 */
#include "services/offline/offline_cache.h"

namespace ovk {

QCoro::Task<bool> OfflineCache::hasContent(QString) { co_return false; }

}  // namespace ovk
