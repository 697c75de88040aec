/*
 * Turns ids and original names into text fit for a file name. cacheName walks an id's UTF-8 bytes
 * and escapes those plainAscii refuses, while extensionFor tries the original name first and the
 * content type second. Both work from their arguments alone and share no state.
 */
#include "core/services/offline_media/cache_names.h"

#include <array>
#include <utility>

namespace ovk::offline {

namespace {

// Room for the extension inside the usual 255-byte name limit.
constexpr qsizetype kMaxNameBytes = 200;

bool plainAscii(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool alnumAscii(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

}  // namespace

std::optional<QString> cacheName(const QString& id) {
  if (id.isEmpty()) return std::nullopt;
  static constexpr char kHex[] = "0123456789abcdef";
  QByteArray name;
  for (const char c : id.toUtf8()) {
    if (plainAscii(c)) {
      name.append(c);
    } else {
      // Unsigned first: where char is signed, a byte such as 0xc3 would be negative and index
      // before kHex. A dot, 0x2e, gives "~2e".
      const auto byte = static_cast<unsigned char>(c);
      name.append('~').append(kHex[byte >> 4]).append(kHex[byte & 0x0f]);
    }
    // The limit counts the escaped name, not the id: 66 escaped bytes make 198 and pass, 67 make
    // 201 and give nothing.
    if (name.size() > kMaxNameBytes) return std::nullopt;
  }
  return QString::fromLatin1(name);
}

QString extensionFor(const std::optional<QString>& contentType,
                     const std::optional<QString>& originalFilename) {
  QString file = originalFilename.value_or(QString());
  // With no separator lastIndexOf gives -1, so mid(0) keeps the whole name.
  file = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
  file = file.mid(file.lastIndexOf(QLatin1Char('\\')) + 1);
  const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
  // A name such as ".mp4", with its only dot in front, has no extension here and goes on to the
  // content type.
  if (dot > 0) {
    const QString ext = file.mid(dot + 1);
    bool plain = !ext.isEmpty() && ext.size() <= 5;
    for (const QChar c : ext) plain = plain && alnumAscii(c);
    if (plain) return QLatin1Char('.') + ext.toLower();
  }
  // Tested in this order: "mpeg4" before "mpeg".
  static const std::array<std::pair<const char*, const char*>, 8> kByType{{{"pdf", ".pdf"},
                                                                           {"mp4", ".mp4"},
                                                                           {"mpeg4", ".mp4"},
                                                                           {"mpeg", ".mp3"},
                                                                           {"webm", ".webm"},
                                                                           {"ogg", ".ogg"},
                                                                           {"wav", ".wav"},
                                                                           {"html", ".html"}}};
  const QString type = contentType.value_or(QString()).toLower();
  for (const auto& [part, ext] : kByType)
    if (type.contains(QLatin1String(part))) return QLatin1String(ext);
  return QStringLiteral(".bin");
}

}  // namespace ovk::offline
