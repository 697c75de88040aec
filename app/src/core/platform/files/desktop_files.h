#pragma once

#include "core/platform/scope/app_env.h"

#include <QString>

#include <memory>
#include <optional>

namespace ovk {

// The desktop's file dialogs and "open with the associated application",
// behind an interface so tests can answer for the user. Reach it through
// AppEnv::get<DesktopFiles>(); start-up installs the desktop one
// (installDesktopFiles(), platform/files/ui/), tests a fake.
class DesktopFiles {
 public:
  virtual ~DesktopFiles() = default;
  // The path the user chose to save to, or nothing when cancelled.
  virtual std::optional<QString> saveFileName(const QString& title, const QString& suggestedPath,
                                              const QString& filter) = 0;
  // The file the user chose to open, or nothing when cancelled.
  virtual std::optional<QString> openFileName(const QString& title, const QString& filter) = 0;
  // Opens a local document in its associated application; only documents
  // that isOpenableDocument accepts. False when refused or it fails.
  virtual bool openWithAssociatedApp(const QString& path) = 0;
  // Shows a local folder in the file manager; false for anything that is not
  // an existing folder, or when it fails. Opens no program.
  virtual bool openFolder(const QString& folder) {
    (void)folder;
    return false;
  }
};

// Whether `path` is an existing regular file of an allowed document or media
// type (pdf, office documents, csv, text, images, audio, video); never a
// program or script.
bool isOpenableDocument(const QString& path);

// Until start-up installs the desktop one: chooses nothing, opens nothing.
class NoDesktopFiles : public DesktopFiles {
 public:
  std::optional<QString> saveFileName(const QString&, const QString&, const QString&) override {
    return std::nullopt;
  }
  std::optional<QString> openFileName(const QString&, const QString&) override { return std::nullopt; }
  bool openWithAssociatedApp(const QString&) override { return false; }
};

template <>
struct AppEnvFactory<DesktopFiles> {
  static std::shared_ptr<DesktopFiles> make() { return std::make_shared<NoDesktopFiles>(); }
};

}  // namespace ovk
