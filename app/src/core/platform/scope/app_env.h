#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace ovk {

// The process-wide single instances (offline login cache, connectivity
// watcher, secure-storage queue, ...). Each is made on first use; a test
// installs its own before the code under test asks for it. Used from the UI
// thread only.
class AppEnv {
 public:
  // The instance of T, made with `AppEnvFactory<T>::make()` on first use.
  template <typename T>
  static std::shared_ptr<T> shared();

  template <typename T>
  static T& get() {
    return *shared<T>();
  }

  // Replaces (or sets) the instance of T; used by tests and at start-up.
  template <typename T>
  static void install(std::shared_ptr<T> instance) {
    entries()[std::type_index(typeid(T))] = std::move(instance);
  }

  // Forgets the instance of T; the next use makes a new one.
  template <typename T>
  static void reset() {
    entries().erase(std::type_index(typeid(T)));
  }

  // Forgets every instance (tests, between cases).
  static void clear() { entries().clear(); }

 private:
  static std::unordered_map<std::type_index, std::shared_ptr<void>>& entries();
};

// How AppEnv makes the default instance of T; specialise it where T has no
// default constructor or needs set-up.
template <typename T>
struct AppEnvFactory {
  static std::shared_ptr<T> make() { return std::make_shared<T>(); }
};

template <typename T>
std::shared_ptr<T> AppEnv::shared() {
  auto& map = entries();
  const auto key = std::type_index(typeid(T));
  auto it = map.find(key);
  if (it == map.end()) {
    it = map.emplace(key, std::static_pointer_cast<void>(AppEnvFactory<T>::make())).first;
  }
  return std::static_pointer_cast<T>(it->second);
}

}  // namespace ovk
