/*
 * Turns an arbitrary name into a single path component and joins it to a folder, giving nothing
 * when the result would not sit directly in that folder.
 */
#include "platform/files/safe_name.h"

#include <QDir>
#include <QFileInfo>

namespace ovk {
namespace {

constexpr int kMaxLength = 200;

bool unsafe(QChar c) {
  return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.category() == QChar::Other_Control ||
         c.isNull();
}

}  // namespace

QString safeFileName(const QString& name) {
  QString out;
  out.reserve(name.size());
  for (QChar c : name) out += unsafe(c) ? QLatin1Char('_') : c;
  out = out.left(kMaxLength);
  // "." and ".." contain no replaced character but would name a folder, so they become "_" like an
  // empty name; "a/b" is already "a_b" here.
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
