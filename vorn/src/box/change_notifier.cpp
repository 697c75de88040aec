/*
 * Sends events to subscribed listeners, through _post if it is set and directly otherwise; posted
 * deliveries share the listener list, so unsubscribe() and close() also affect events not yet
 * delivered.
 */
#include <vorn/change_notifier.h>

#include <algorithm>

namespace vorn {

int ChangeNotifier::subscribe(Listener listener) {
  if (_closed) return 0;
  int id = _nextId++;
  _listeners->push_back({id, std::move(listener)});
  return id;
}

void ChangeNotifier::unsubscribe(int id) {
  std::erase_if(*_listeners, [id](const Entry& e) { return e.id == id; });
}

void ChangeNotifier::publish(BoxEvent event) {
  if (_closed || _listeners->empty()) return;
  // Captures the list and the event but not the notifier itself, which a posted delivery therefore
  // never touches.
  auto deliver = [listeners = _listeners, event = std::move(event)] {
    // Copy: a listener may unsubscribe while we iterate.
    auto snapshot = *listeners;
    for (const auto& entry : snapshot) entry.listener(event);
  };
  if (_post) {
    _post(std::move(deliver));
  } else {
    deliver();
  }
}

void ChangeNotifier::close() {
  _closed = true;
  _listeners->clear();
}

}  // namespace vorn
