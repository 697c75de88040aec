/*
 * Connects views to the download queues and the class tree held by the app scope, following the
 * subject queue when another one takes its place.
 */
#include "ui/student/shared/components/downloads/download_scope.h"

#include "core/platform/scope/app_scope.h"
#include "core/providers/class_provider.h"
#include "core/providers/download_provider.h"
#include "core/providers/lesson_download_provider.h"

namespace ovk {

QueueWatch::QueueWatch(AppScope& scope, QObject* context, std::function<void()> changed)
    : QObject(context), _scope(&scope), _changed(std::move(changed)) {
  connect(&scope.get<LessonDownloadProvider>(), &Notifier::changed, this, [this] { _changed(); });
  connect(&scope.replaced<DownloadProvider>(), &Notifier::changed, this, [this] {
    attachSubjectQueue();
    _changed();
  });
  attachSubjectQueue();
}

void QueueWatch::attachSubjectQueue() {
  // Dropping the old connection first keeps a single one, so a notification never calls back
  // twice. On the first call _subject is still empty and this does nothing.
  disconnect(_subject);
  if (_scope)
    _subject = connect(&_scope->get<DownloadProvider>(), &Notifier::changed, this, [this] { _changed(); });
}

std::shared_ptr<ClassProvider> borrowedClasses(AppScope& scope) {
  // An empty owner: the pointer never deletes what the scope owns.
  return std::shared_ptr<ClassProvider>(std::shared_ptr<ClassProvider>(), &scope.get<ClassProvider>());
}

}  // namespace ovk
