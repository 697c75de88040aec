/*
 * A notifier with no state of its own.
 */
#pragma once

#include "platform/scope/notifier.h"

namespace ovk {

class SubtopicProvider : public Notifier {
  Q_OBJECT

 public:
  using Notifier::Notifier;
};

}  // namespace ovk
