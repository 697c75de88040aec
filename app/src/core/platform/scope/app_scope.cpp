/*
 * Finds objects by type in a list of entries. object() makes a missing one, looking up its source
 * first, and ties the source's changed signal to remake(), which swaps the object and tells the
 * listeners.
 */
#include "core/platform/scope/app_scope.h"

#include <stdexcept>
#include <string>

namespace ovk {

AppScope::AppScope(QObject* parent) : QObject(parent) {}

AppScope::~AppScope() {
  // An object already deleted elsewhere reads as null here, and deleting null does nothing.
  for (auto it = _entries.rbegin(); it != _entries.rend(); ++it) delete (*it)->object.data();
}

void AppScope::add(std::type_index type, std::function<QObject*()> make, std::function<Notifier*()> source) {
  if (has(type)) throw std::logic_error(std::string("AppScope: registered twice: ") + type.name());
  auto e = std::make_unique<Entry>(Entry{type, std::move(make), std::move(source), {}, nullptr});
  e->replaced = std::make_unique<Notifier>();
  _entries.push_back(std::move(e));
}

bool AppScope::has(std::type_index type) const {
  for (const auto& e : _entries) {
    if (e->type == type) return true;
  }
  return false;
}

AppScope::Entry& AppScope::entry(std::type_index type) {
  for (auto& e : _entries) {
    if (e->type == type) return *e;
  }
  throw std::logic_error(std::string("AppScope: not registered: ") + type.name());
}

QObject* AppScope::object(std::type_index type) {
  Entry& e = entry(type);
  if (e.object) return e.object;
  // If making A looks up B and making B looks up A, the second lookup of A stops here instead of
  // recursing forever.
  if (e.making) throw std::logic_error(std::string("AppScope: cycle at ") + type.name());
  e.making = true;
  Notifier* source = e.source ? e.source() : nullptr;
  e.object = e.make();
  e.making = false;
  if (source) {
    // Stays valid when _entries grows: the vector moves only the owning pointers.
    Entry* raw = &e;
    connect(source, &Notifier::changed, this, [this, raw] { remake(*raw); });
  }
  return e.object;
}

void AppScope::remake(Entry& e) {
  QObject* old = e.object;
  e.object = e.make();
  // Deferred, so callers still running inside the old object can finish.
  if (old) old->deleteLater();
  e.replaced->notifyListeners();
}

Notifier& AppScope::replacedNotifier(std::type_index type) { return *entry(type).replaced; }

}  // namespace ovk
