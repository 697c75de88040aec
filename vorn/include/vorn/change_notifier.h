#pragma once

#include <vorn/box_event.h>

#include <functional>
#include <memory>
#include <vector>

namespace vorn {

// Broadcasts a box's change events. Listeners run later, through the post
// function (the box's executor), never inside the write that caused the event;
// without a post function they run at once. Nothing is queued when nobody
// listens.
class ChangeNotifier {
 public:
  using Listener = std::function<void(const BoxEvent&)>;
  using Post = std::function<void(std::function<void()>)>;

  explicit ChangeNotifier(Post post = {}) : _post(std::move(post)) {}

  // Returns an id for unsubscribe(). A closed notifier accepts no listeners.
  int subscribe(Listener listener);
  void unsubscribe(int id);

  void publish(BoxEvent event);
  void close();
  bool isClosed() const { return _closed; }
  bool hasListeners() const { return !_listeners->empty(); }

 private:
  struct Entry {
    int id;
    Listener listener;
  };
  Post _post;
  // Shared so that a posted delivery still sees unsubscriptions made meanwhile.
  std::shared_ptr<std::vector<Entry>> _listeners = std::make_shared<std::vector<Entry>>();
  int _nextId = 1;
  bool _closed = false;
};

}  // namespace vorn
