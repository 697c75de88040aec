/*
 * Builds the refusals a download queue can answer with, each a fixed code, title and message.
 */
#include "core/providers/download_error.h"

#include "core/session/session_end.h"

namespace ovk {

// Built on the first call and kept until the process ends, so the returned reference stays valid.
const DownloadError& DownloadError::paused() {
  static const DownloadError error{
      QStringLiteral("paused"), QStringLiteral("Downloads paused"),
      QStringLiteral("Downloads are paused. Resume from the account menu to continue.")};
  return error;
}

DownloadError DownloadError::updateContent() {
  return {QStringLiteral("update-content"), QStringLiteral("Failed to update content."),
          QStringLiteral("Failed to update content. Check your internet connection or try again later")};
}

DownloadError DownloadError::sessionEnded() {
  return {QStringLiteral("session-ended"), SessionEnd::kTitle,
          QStringLiteral("Your session has ended. Sign in again to download.")};
}

// The message stays empty: queueIfSpace puts the missing bytes and the disk into the answer's
// extras.
DownloadError DownloadError::availableSpace() {
  return {QStringLiteral("available-space"), QStringLiteral("Low disk space"), QString()};
}

}  // namespace ovk
