/*
 * A plain notifier that inherits its base's constructors.
 */
#pragma once

#include "platform/scope/notifier.h"

namespace ovk {

class LessonDownloadProvider : public Notifier {
  Q_OBJECT

 public:
  using Notifier::Notifier;
};

}  // namespace ovk
