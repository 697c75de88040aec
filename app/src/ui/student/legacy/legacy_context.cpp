/*
 * Turns the legacy context into a context for the shared app bar and into route pushes nobody
 * waits for. The scope is held weakly, so code that may run later tests it again.
 */
#include "ui/student/legacy/legacy_context.h"

#include "core/providers/download_provider.h"
#include "core/providers/lesson_download_provider.h"
#include "core/services/class_service.h"
#include "ui/student/shared/components/downloads/download_buttons.h"
#include "ui/student/shared/components/downloads/download_scope.h"

namespace ovk::student::legacy {

bool LegacyContext::hasDownloadQueues() const {
  return find<DownloadProvider>() != nullptr && find<LessonDownloadProvider>() != nullptr;
}

LegacyContext::operator AppBarContext() const {
  AppBarContext bar{student.auth, student.router, scope, {}, []() -> AppBarContext::ClassesTask {
                      const ClassService service;
                      co_return co_await service.getClassesWithSubjects();
                    }};
  if (scope && hasDownloadQueues()) {
    bar.downloadButton = [scope = scope](QObject* owner, std::function<void()> changed) -> QWidget* {
      // This maker may run after the scope is gone; the captured QPointer is null then, and no
      // button is made.
      if (!scope) return nullptr;
      new QueueWatch(*scope, owner, std::move(changed));
      return new DownloadAppBarButton(*scope);
    };
  }
  return bar;
}

void LegacyContext::pushNamed(const QString& name, const QMap<QString, QString>& params,
                              std::any extra) const {
  // The pushed page's result is of no interest here.
  [](QPointer<router::Router> r, QString n, QMap<QString, QString> p, std::any e) -> QCoro::Task<void> {
    // The parameters are held by value and this map is a local, so all live in the coroutine's
    // frame while the push is awaited, after the caller has returned.
    const QMap<QString, QString> none;
    if (r) co_await r->pushNamed(n, p, none, std::move(e));
  }(student.router, name, params, std::move(extra));
}

}  // namespace ovk::student::legacy
