#pragma once

// A download whose commit (the sync, last check and rename of its complete
// file) waits until released. Commits take their turn on one worker, so
// while it is held every later complete file waits, unnamed, behind it.

#include "core/platform/downloads/file_transfer.h"
#include "support/test_env.h"

#include <QObject>

#include <atomic>
#include <future>
#include <memory>
#include <optional>

namespace ovk::test {

class CommitHold {
 public:
  CommitHold(const QUrl& url, const QString& target) : _transfer(url, target, gatedOptions()) {
    QObject::connect(&_transfer, &downloads::FileTransfer::finished,
                     [this](const downloads::TransferOutcome& ended) { outcome = ended; });
    _transfer.start();
  }
  ~CommitHold() {
    release();
    spinUntil([this] { return outcome.has_value(); });
  }
  Q_DISABLE_COPY_MOVE(CommitHold)

  // The commit worker is waiting in this download's last check.
  bool holding() const { return _gate->entered; }
  void release() {
    if (_released) return;
    _released = true;
    _gate->open.set_value();
  }
  downloads::FileTransfer& transfer() { return _transfer; }

  std::optional<downloads::TransferOutcome> outcome;

 private:
  struct Gate {
    std::atomic<bool> entered{false};
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
  };
  downloads::TransferOptions gatedOptions() {
    downloads::TransferOptions options;
    options.accept = [gate = _gate](const QString&) {
      gate->entered = true;
      gate->opened.wait();
      return QString();
    };
    return options;
  }

  std::shared_ptr<Gate> _gate = std::make_shared<Gate>();
  bool _released = false;
  downloads::FileTransfer _transfer;
};

}  // namespace ovk::test
