/*
 * Defines the texts of an ended session and writes them over a refused request's model, which is
 * taken by value so the caller's own copy keeps its wording.
 */
#include "core/session/session_end.h"

namespace ovk {

const QString SessionEnd::kTitle = QStringLiteral("Session ended");
const QString SessionEnd::kMessage = QStringLiteral("Your session has ended. Please sign in again.");

ErrorModel SessionEnd::endedModel(ErrorModel refused) {
  refused.sessionEnded = true;
  refused.title = kTitle;
  refused.message = kMessage;
  return refused;
}

}  // namespace ovk
