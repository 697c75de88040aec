/*
 * Turns a notifyListeners() call into one emission of changed().
 */
#include "core/platform/scope/notifier.h"

namespace ovk {

Notifier::Notifier(QObject* parent) : QObject(parent) {}

Notifier::~Notifier() = default;

void Notifier::notifyListeners() { Q_EMIT changed(); }

}  // namespace ovk
