/*
 * Finds a file by its name without the extension and returns the first match in listing order,
 * which is not sorted. On Unix it reads the directory directly and compares encoded bytes;
 * elsewhere QDirIterator supplies the names.
 */
#include "core/platform/files/stem_lookup.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstring>

#ifdef Q_OS_UNIX
#include <dirent.h>
#endif

namespace ovk {

namespace {

bool nameMatches(const char* name, const QByteArray& stem) {
  const auto length = static_cast<std::size_t>(stem.size());
  // An equal prefix proves the name has at least length bytes, so name[length] is at worst its
  // terminator. That byte keeps stem 12 from matching 123.jpg, while 12.jpg and 12.tar.gz match.
  return std::strncmp(name, stem.constData(), length) == 0 && (name[length] == '\0' || name[length] == '.');
}

}  // namespace

std::optional<QString> findFileByStem(const QString& dir, const QString& stem) {
  // An empty stem would otherwise match hidden names such as .cache, whose first character is the
  // dot.
  if (stem.isEmpty()) return std::nullopt;
#ifdef Q_OS_UNIX
  const QByteArray wanted = QFile::encodeName(stem);
  DIR* folder = opendir(QFile::encodeName(dir).constData());
  if (!folder) return std::nullopt;
  std::optional<QString> found;
  while (const dirent* entry = readdir(folder)) {
    if (!nameMatches(entry->d_name, wanted)) continue;
    const QString path = QDir(dir).filePath(QFile::decodeName(entry->d_name));
    // Only links and file systems without entry types need a look at the file.
    if (entry->d_type == DT_REG ||
        ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) && QFileInfo(path).isFile())) {
      found = QFileInfo(path).absoluteFilePath();
      break;
    }
  }
  closedir(folder);
  return found;
#else
  const QString prefix = stem + QLatin1Char('.');
  QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  while (it.hasNext()) {
    it.next();
    const QString name = it.fileName();
    if ((name == stem || name.startsWith(prefix)) && it.fileInfo().isFile())
      return it.fileInfo().absoluteFilePath();
  }
  return std::nullopt;
#endif
}

}  // namespace ovk
