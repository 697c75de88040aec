#pragma once

#include <QHash>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include <optional>

namespace ovk {

// A file of a mapped folder that a local-scheme address names.
struct LocalWebFile {
  QString path;         // absolute, canonical
  QByteArray mimeType;  // what the page is told it is
};

// Answers the local scheme (see web_schemes.h) of one web profile: each
// virtual host name serves the files of one folder, nothing outside it.
class LocalSchemeHandler final : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  explicit LocalSchemeHandler(QObject* parent = nullptr);

  // Maps (or re-maps) `host` to `folder`; false when the folder is missing.
  bool mapHost(const QString& host, const QString& folder);
  bool isMapped(const QString& host) const;

  // The file an address names, or nothing when its host is not mapped, the
  // path leaves the folder (also through a link), or it is not a file with
  // one name (a hard link may name a file of any other folder).
  std::optional<LocalWebFile> resolve(const QUrl& url) const;

  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  QHash<QString, QString> _folders;  // lower-case host -> canonical folder
};

// The content type of a file by its extension.
QByteArray mimeTypeForLocalFile(const QString& path);

}  // namespace ovk
