/*
 * Tells whether both download queues can be found in the scope, and starts a route push that the
 * caller doesn't wait for.
 */
#include "student/legacy/legacy_context.h"

#include "providers/download_provider.h"
#include "providers/lesson_download_provider.h"

namespace ovk::student::legacy {

bool LegacyContext::hasDownloadQueues() const {
  return find<DownloadProvider>() != nullptr && find<LessonDownloadProvider>() != nullptr;
}

void LegacyContext::pushNamed(const QString& name, const QMap<QString, QString>& params,
                              std::any extra) const {
  // The pushed page's result is of no interest here.
  [](QPointer<router::Router> r, QString n, QMap<QString, QString> p, std::any e) -> QCoro::Task<void> {
    // This map and the arguments live in the coroutine's frame, so they outlast the caller while
    // the push is awaited.
    const QMap<QString, QString> none;
    if (r) co_await r->pushNamed(n, p, none, std::move(e));
  }(student.router, name, params, std::move(extra));
}

}  // namespace ovk::student::legacy
