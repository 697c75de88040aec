#pragma once

#include <QString>

namespace ovk {

// Why a download queue refused a file set; the dialogs show its message.
struct DownloadError {
  QString code;  // "paused", "update-content" or "available-space"
  QString title;
  QString message;

  static const DownloadError& paused();
  static DownloadError updateContent();
  static DownloadError availableSpace();
};

}  // namespace ovk
