#pragma once

#include "core/platform/scope/notifier.h"

#include <QCoro/QCoroTask>

namespace ovk {

// Holds nothing: its listeners rebuild when a subtopic is chosen.
class SubtopicProvider : public Notifier {
  Q_OBJECT

 public:
  using Notifier::Notifier;

  QCoro::Task<void> setSubtopic() {
    notifyListeners();
    co_return;
  }
};

}  // namespace ovk
