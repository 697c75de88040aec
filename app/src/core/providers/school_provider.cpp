/*
 * Loads the school and keeps the last one that arrived for listeners, while an error goes only to
 * the caller.
 */
#include "core/providers/school_provider.h"

#include <QPointer>

namespace ovk {

SchoolProvider::SchoolProvider(SchoolService service, QObject* parent)
    : Notifier(parent), _schoolService(std::move(service)) {}

QCoro::Task<std::optional<ErrorModel>> SchoolProvider::getSchool() {
  QPointer<SchoolProvider> self(this);
  // Copied into the coroutine's frame, so the request does not use a member of a deleted provider.
  const SchoolService service = _schoolService;
  ResultError<School> result = co_await service.getSchool();
  if (!result) co_return result.error();
  if (self) {  // the provider may have gone while the request ran
    self->_school = std::move(result).value();
    self->notifyListeners();
  }
  co_return std::nullopt;
}

}  // namespace ovk
