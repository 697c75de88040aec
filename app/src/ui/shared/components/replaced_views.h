#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

namespace ovk {

// The views a page replaced and has not yet seen deleted. Each leaves the
// page's tree at once (a search of the page finds only what shows, and the
// view's own button may be running the call that replaced it) and is deleted
// on a later turn, or with the page at the latest: a lazy grid still lays out
// on later turns and calls back into the page that made it. The owner
// declares it after whatever those views reach.
class ReplacedViews final {
 public:
  ReplacedViews() = default;
  ~ReplacedViews();
  Q_DISABLE_COPY_MOVE(ReplacedViews)

  // Hides `view`, takes it out of its parent and deletes it later; null is ignored.
  void retire(QWidget* view);

 private:
  std::vector<QPointer<QWidget>> _views;
};

}  // namespace ovk
