#pragma once

#include "core/platform/scope/notifier.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace ovk {

// The application-wide objects of one widget tree, each found by its type.
// Entries are registered in order; a lazy entry is made on its first lookup,
// a derived entry is made from its source on first lookup and made anew each
// time the source notifies (the old object goes through deleteLater and the
// entry's `replaced` notifier fires). The scope owns every object it made and
// deletes them in reverse order of registration. Used from the UI thread.
class AppScope : public QObject {
  Q_OBJECT

 public:
  explicit AppScope(QObject* parent = nullptr);
  ~AppScope() override;

  template <typename T>
  void addLazy(std::function<T*()> make) {
    static_assert(std::is_base_of_v<QObject, T>);
    add(
        typeid(T), [make = std::move(make)]() -> QObject* { return make(); }, nullptr);
  }

  // `make` receives the current source object.
  template <typename T, typename Source>
  void addDerived(std::function<T*(Source&)> make) {
    static_assert(std::is_base_of_v<QObject, T>);
    static_assert(std::is_base_of_v<Notifier, Source>);
    add(
        typeid(T), [this, make = std::move(make)]() -> QObject* { return make(get<Source>()); },
        [this]() -> Notifier* { return &get<Source>(); });
  }

  // The object of type T, made now when it does not exist yet. T must be
  // registered.
  template <typename T>
  T& get() {
    return *static_cast<T*>(object(typeid(T)));
  }

  // The object of type T, or nullptr when T is not registered.
  template <typename T>
  T* find() {
    return has(typeid(T)) ? &get<T>() : nullptr;
  }

  // Fires after a derived entry of type T was made anew.
  template <typename T>
  Notifier& replaced() {
    return replacedNotifier(typeid(T));
  }

 private:
  struct Entry {
    std::type_index type;
    std::function<QObject*()> make;
    std::function<Notifier*()> source;
    QPointer<QObject> object;
    std::unique_ptr<Notifier> replaced;
    bool making = false;
  };

  void add(std::type_index type, std::function<QObject*()> make, std::function<Notifier*()> source);
  bool has(std::type_index type) const;
  Entry& entry(std::type_index type);
  QObject* object(std::type_index type);
  Notifier& replacedNotifier(std::type_index type);
  void remake(Entry& e);

  std::vector<std::unique_ptr<Entry>> _entries;
};

}  // namespace ovk
