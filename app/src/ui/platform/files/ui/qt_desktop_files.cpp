/*
 * Puts the DesktopFiles calls onto Qt's native dialogs and desktop services, with a cancelled
 * dialog coming back as nullopt.
 */
#include "ui/platform/files/ui/qt_desktop_files.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace ovk {

std::optional<QString> QtDesktopFiles::saveFileName(const QString& title, const QString& suggestedPath,
                                                    const QString& filter) {
  const QString path =
      QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggestedPath, filter);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

std::optional<QString> QtDesktopFiles::openFileName(const QString& title, const QString& filter) {
  const QString path = QFileDialog::getOpenFileName(QApplication::activeWindow(), title, QString(), filter);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

bool QtDesktopFiles::openWithAssociatedApp(const QString& path) {
  // Tested first because openUrl hands the file to whatever application is associated with its
  // type.
  if (!isOpenableDocument(path)) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool QtDesktopFiles::openFolder(const QString& folder) {
  const QFileInfo info(folder);
  // A path to a plain file is refused too, since openUrl would open it in its application.
  if (folder.isEmpty() || !info.isDir()) return false;
  // A relative folder is resolved against the working directory, as a file URL needs a full path.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

void installDesktopFiles() { AppEnv::install<DesktopFiles>(std::make_shared<QtDesktopFiles>()); }

}  // namespace ovk
