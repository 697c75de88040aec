#pragma once

#include <vorn/executor.h>

#include <QObject>
#include <QPointer>

#include <memory>

namespace ovk {

// Runs the box store's jobs on the Qt event loop of the thread that owns the
// context object: one queued call drains the jobs queued until then.
class QtExecutor final : public vorn::Executor {
 public:
  explicit QtExecutor(QObject* context);

 protected:
  void wake() override;

 private:
  QPointer<QObject> _context;
  // A queued call that outlives the executor finds this expired.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  bool _scheduled = false;
};

}  // namespace ovk
