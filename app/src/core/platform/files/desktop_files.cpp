/*
 * Judges a document by the extension in its name, not by its content.
 */
#include "core/platform/files/desktop_files.h"

#include <QFileInfo>
#include <QSet>

namespace ovk {

bool isOpenableDocument(const QString& path) {
  static const QSet<QString> kAllowed = {
      QStringLiteral("pdf"),  QStringLiteral("csv"),  QStringLiteral("txt"),  QStringLiteral("doc"),
      QStringLiteral("docx"), QStringLiteral("xls"),  QStringLiteral("xlsx"), QStringLiteral("ppt"),
      QStringLiteral("pptx"), QStringLiteral("odt"),  QStringLiteral("ods"),  QStringLiteral("png"),
      QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("mp3"),  QStringLiteral("wav"),
      QStringLiteral("ogg"),  QStringLiteral("mp4"),  QStringLiteral("mpeg"), QStringLiteral("webm")};
  const QFileInfo info(path);
  if (!info.exists() || !info.isFile()) return false;
  // A link is judged by what it points at.
  const QFileInfo target(info.canonicalFilePath());
  // Both the given name and the link's final target must be listed: a link notes.pdf to run.sh is
  // refused, and so is run.sh to notes.pdf. Only the part after the last dot counts, so
  // report.pdf.exe is an exe.
  return target.isFile() && kAllowed.contains(info.suffix().toLower()) &&
         kAllowed.contains(target.suffix().toLower());
}

}  // namespace ovk
