#pragma once

#include "core/platform/files/desktop_files.h"

namespace ovk {

// The desktop's own dialogs and associations (QFileDialog, QDesktopServices).
class QtDesktopFiles : public DesktopFiles {
 public:
  std::optional<QString> saveFileName(const QString& title, const QString& suggestedPath,
                                      const QString& filter) override;
  std::optional<QString> openFileName(const QString& title, const QString& filter) override;
  bool openWithAssociatedApp(const QString& path) override;
  bool openFolder(const QString& folder) override;
};

// Installs QtDesktopFiles as the process-wide DesktopFiles (start-up).
void installDesktopFiles();

}  // namespace ovk
