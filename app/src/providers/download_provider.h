/*
 * A notifier that keeps a pointer to a class provider.
 */
#pragma once

#include "platform/scope/notifier.h"
#include "providers/class_provider.h"

namespace ovk {

class DownloadProvider : public Notifier {
  Q_OBJECT

 public:
  explicit DownloadProvider(ClassProvider& classes, QObject* parent = nullptr)
      : Notifier(parent), _classes(&classes) {}

 private:
  // Taken by reference, so never null; not owned.
  ClassProvider* _classes;
};

}  // namespace ovk
