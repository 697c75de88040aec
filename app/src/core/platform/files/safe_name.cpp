#include "core/platform/files/safe_name.h"

#include <QDir>
#include <QFileInfo>

namespace ovk {
namespace {

// Bytes of the UTF-8 name: file systems limit a name to 255 bytes, and the
// rest leaves room for a suffix such as a temporary file's.
constexpr int kMaxBytes = 200;

bool unsafe(QChar c) {
  return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
         c.category() == QChar::Other_Control || c.isNull();
}

}  // namespace

QString safeFileName(const QString& name) {
  QString out;
  out.reserve(name.size());
  int bytes = 0;
  for (qsizetype i = 0; i < name.size();) {
    const QChar c = name[i];
    const bool pair = c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate();
    const qsizetype units = pair ? 2 : 1;
    // Cut between characters: a pair is 4 bytes, any other unit at most 3.
    const int width = pair ? 4 : unsafe(c) || c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : 3;
    if (bytes + width > kMaxBytes) break;
    if (pair) {
      out.append(name.constData() + i, units);
    } else {
      out += unsafe(c) ? QChar(QLatin1Char('_')) : c;
    }
    bytes += width;
    i += units;
  }
  if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String("..")) return QStringLiteral("_");
  return out;
}

std::optional<QString> pathInside(const QString& folder, const QString& name) {
  const QString base = QDir::cleanPath(folder);
  const QString joined = QDir::cleanPath(base % QLatin1Char('/') % safeFileName(name));
  if (QFileInfo(joined).absolutePath() != QFileInfo(base).absoluteFilePath()) return std::nullopt;
  return QDir::toNativeSeparators(joined);
}

}  // namespace ovk
