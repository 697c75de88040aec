#pragma once

#include <QString>

namespace ovk {

// Why a download queue refused a file set; the dialogs show its message.
struct DownloadError {
  QString code;  // "paused", "update-content", "session-ended" or "available-space"
  QString title;
  QString message;

  static const DownloadError& paused();
  static DownloadError updateContent();
  // The class tree was refused because the server no longer knows the session.
  static DownloadError sessionEnded();
  static DownloadError availableSpace();
};

}  // namespace ovk
