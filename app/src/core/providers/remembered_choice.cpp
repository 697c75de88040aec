#include "core/providers/remembered_choice.h"

#include "core/models/id_tracker.h"
#include "core/services/store_boundary.h"
#include "core/vorn/boxes/boxes.h"

namespace ovk::remembered_choice {

QString key(const char* name, qint64 userId) {
  return QString::fromLatin1(name) + QLatin1Char('_') + QString::number(userId);
}

std::shared_ptr<IdTracker> read(const char* name, qint64 userId) {
  return service::fromStore(
      [&] { return Boxes::idTracker().get(vorn::Key(key(name, userId).toStdString())); });
}

vorn::Future<void> save(const char* name, qint64 userId, std::optional<qint64> id) {
  auto record = std::make_shared<IdTracker>();
  record->userId = userId;
  record->name = QString::fromLatin1(name);
  record->id = id;
  // A store that fails here keeps no choice, as a failed write does.
  return service::fromStore(
      [&] { return Boxes::idTracker().put(vorn::Key(key(name, userId).toStdString()), std::move(record)); },
      vorn::Future<void>::ready());
}

void write(const char* name, qint64 userId, std::optional<qint64> id) {
  // Not awaited: the box reads the choice back at once, and a failed write
  // goes to the store's error sink.
  (void)save(name, userId, id);
}

}  // namespace ovk::remembered_choice
