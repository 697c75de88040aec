/*
 * Exercises the on-disk media cache in a temporary folder: how ids and content types become file
 * names, how a medium is found and resolved to a local path or its address, and how the manifest
 * decides whether a profile has content. The tests write files straight into the cache's folders
 * and then ask the cache about them. Partial downloads are aged by setting their modification
 * time, and one test replaces the app's clock, which is shared state and is reset after each test.
 */
#include "core/services/offline_media/offline_cache.h"

#include "core/platform/clock/clock.h"
#include "core/platform/downloads/file_transfer.h"
#include "core/services/offline_media/cache_names.h"
#include "core/services/offline_media/media_resolver.h"
#include "support/test_env.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace ovk {
namespace {

// Creates the missing folders and replaces any earlier content, since WriteOnly truncates. The
// file is closed when the function returns, so the bytes can be read right after.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

class OfflineCacheTest : public ::testing::Test {
 protected:
  // The clock lives in AppEnv, outside the fixture, so one installed by a test would otherwise
  // carry over into the next.
  void TearDown() override { AppEnv::reset<Clock>(); }
  // Joins the raw name to the folder without encoding it. Use it only for names that need no
  // encoding; ids such as "12.5" must go through mediaFile.
  QString media(const QString& profile, const QString& name) {
    return QDir(*cache.mediaDir(profile)).filePath(name);
  }
  // The partial download of profile "p"'s medium `name`, last modified at
  // `modified`; its path.
  QString partial(const char* name, const QDateTime& modified) {
    const QString target = *cache.mediaFile(QStringLiteral("p"), QString::fromLatin1(name), std::nullopt,
                                            QString::fromLatin1(name) + QStringLiteral(".mp4"));
    const QString path = downloads::FileTransfer::resumablePathFor(target);
    writeFile(path, "part");
    // The time is set in a second step, after writeFile has closed the file, because writing would
    // move it back to the present. setFileTime needs an open file.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    EXPECT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    return path;
  }

  // Must stay above the cache: members are initialised in the order they are declared, and the
  // cache takes its path from this folder.
  test::TempFolder root;
  OfflineCache cache{root.path()};
};

TEST_F(OfflineCacheTest, ExtensionComesFromTheNameOrTheContentType) {
  struct Row {
    std::optional<QString> type, name;
    QString ext;
  };
  // A usable suffix in the name wins and is lowercased; otherwise the content type decides, and
  // with neither the result is ".bin". Suffixes that are too long, empty or contain characters
  // such as a backslash or colon are passed over, as are a leading dot (".hidden") and a dot in a
  // folder part ("dir.d/clip"). Parameters after the type, like the charset, do not matter.
  const Row rows[] = {
      {std::nullopt, QStringLiteral("Lesson 1.MP4"), QStringLiteral(".mp4")},
      {QStringLiteral("application/pdf"), QStringLiteral("notes"), QStringLiteral(".pdf")},
      {QStringLiteral("video/webm"), QStringLiteral("clip.longextension"), QStringLiteral(".webm")},
      {std::nullopt, std::nullopt, QStringLiteral(".bin")},
      {QStringLiteral("audio/mpeg"), std::nullopt, QStringLiteral(".mp3")},
      {QStringLiteral("video/mpeg4"), std::nullopt, QStringLiteral(".mp4")},
      {QStringLiteral("text/html; charset=utf-8"), std::nullopt, QStringLiteral(".html")},
      {QStringLiteral("audio/ogg"), QStringLiteral("a.\\x"), QStringLiteral(".ogg")},
      {QStringLiteral("audio/wav"), QStringLiteral("x.m:ab"), QStringLiteral(".wav")},
      {QStringLiteral("application/pdf"), QStringLiteral("file."), QStringLiteral(".pdf")},
      {QStringLiteral("application/pdf"), QStringLiteral(".hidden"), QStringLiteral(".pdf")},
      {QStringLiteral("video/mp4"), QStringLiteral("dir.d/clip"), QStringLiteral(".mp4")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name.value_or(QStringLiteral("<none>")).toStdString() + " / " +
                 row.type.value_or(QStringLiteral("<none>")).toStdString());
    EXPECT_EQ(offline::extensionFor(row.type, row.name), row.ext);
  }
}

TEST_F(OfflineCacheTest, IdsBecomeDistinctNamesInsideTheRoot) {
  // Letters, digits, hyphen and underscore pass through unchanged, so plain ids keep readable file
  // names.
  EXPECT_EQ(offline::cacheName(QStringLiteral("ab-C_9")), QStringLiteral("ab-C_9"));
  EXPECT_EQ(offline::cacheName(QString()), std::nullopt);
  // Were a dot written as "~2e" while a tilde stayed as it is, both ids would give "a~2eb" and
  // share one file. The tilde therefore has to be encoded too.
  EXPECT_NE(offline::cacheName(QStringLiteral("a.b")), offline::cacheName(QStringLiteral("a~2eb")));
  // An id too long for a file name gets no name at all. Cutting it short could make two ids
  // collide.
  EXPECT_EQ(offline::cacheName(QString(300, QLatin1Char('x'))), std::nullopt);

  const QString hostile[] = {QStringLiteral(".."),   QStringLiteral("../../evil"),
                             QStringLiteral("/etc"), QStringLiteral("a\\..\\b"),
                             QStringLiteral("."),    QStringLiteral("x\ny")};
  for (const QString& id : hostile) {
    SCOPED_TRACE(id.toStdString());
    const auto dir = cache.profileDir(id);
    ASSERT_TRUE(dir);
    // The slash belongs to the check: without it, a sibling folder whose name merely begins like
    // the base folder would pass.
    EXPECT_TRUE(dir->startsWith(cache.baseDir() + QLatin1Char('/')));
    const auto file = cache.mediaFile(QStringLiteral("p"), id, std::nullopt, QStringLiteral("x.mp4"));
    ASSERT_TRUE(file);
    // The file must lie directly in the media folder, so an id can neither climb out nor add a
    // level below it.
    EXPECT_EQ(QFileInfo(*file).absolutePath(),
              QFileInfo(*cache.mediaDir(QStringLiteral("p"))).absoluteFilePath());
  }
  EXPECT_FALSE(cache.profileDir(QString()));
  EXPECT_FALSE(cache.hasContent(QString()));
  // Nothing was created beside the cache's own folder.
  EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("offline")});
}

TEST_F(OfflineCacheTest, FindMediaMatchesTheWholeIdOnly) {
  const QString profile = QStringLiteral("p1");
  // Written through mediaFile because the dot in the id is encoded; the suffix then comes from the
  // file name "a.pdf". A search for "12" must match neither this file nor "123.mp4".
  writeFile(*cache.mediaFile(profile, QStringLiteral("12.5"), std::nullopt, QStringLiteral("a.pdf")), "x");
  writeFile(media(profile, QStringLiteral("123.mp4")), "x");
  EXPECT_EQ(cache.findMedia(profile, QStringLiteral("12")), std::nullopt);
  ASSERT_TRUE(cache.findMedia(profile, QStringLiteral("12.5")));

  // A folder named like a medium is no file of it, yet it is content.
  QDir().mkpath(media(QStringLiteral("p2"), QStringLiteral("7.mp4")));
  EXPECT_EQ(cache.findMedia(QStringLiteral("p2"), QStringLiteral("7")), std::nullopt);
  // A link counts by what it points at.
  const QString elsewhere = root.path() + QStringLiteral("/elsewhere.mp4");
  writeFile(elsewhere, "x");
  QFile::link(elsewhere, media(QStringLiteral("p2"), QStringLiteral("8.mp4")));
  // This link points at a folder, so it must not be found as a medium, unlike the link to a file
  // above.
  QFile::link(root.path(), media(QStringLiteral("p2"), QStringLiteral("9.mp4")));
  EXPECT_TRUE(cache.findMedia(QStringLiteral("p2"), QStringLiteral("8")));
  EXPECT_EQ(cache.findMedia(QStringLiteral("p2"), QStringLiteral("9")), std::nullopt);
  writeFile(QDir(*cache.profileDir(QStringLiteral("p2"))).filePath(QStringLiteral("manifest.json")),
            R"({"status":"complete"})");
  EXPECT_TRUE(cache.hasContent(QStringLiteral("p2")));
}

TEST_F(OfflineCacheTest, ResolvePlaysOnlyNonEmptyFiles) {
  // The resolver has a cache object of its own over the same root. It sees the files written here
  // because the state is on disk.
  MediaResolver resolver(std::make_shared<OfflineCache>(root.path()));
  const QString profile = QStringLiteral("p");
  const QString url = QStringLiteral("https://cdn.example/m/7.mp4?sig=abc");
  const QString path =
      *cache.mediaFile(profile, QStringLiteral("7"), QStringLiteral("video/mp4"), std::nullopt);
  // An empty file at the right path must not hide the address, or the player would be given
  // nothing to play.
  writeFile(path, "");
  EXPECT_EQ(resolver.resolve(QStringLiteral("7"), profile, url).location, url);
  EXPECT_FALSE(resolver.resolve(QStringLiteral("7"), profile, url).isLocal());
  // With no usable file and no address the location is an empty string; the call still returns a
  // source.
  EXPECT_EQ(resolver.resolve(QStringLiteral("7"), profile, std::nullopt).location, QString());
  // Same path, now with three bytes: the local file takes precedence over the address, and its
  // size is reported.
  writeFile(path, "abc");
  const MediaSource local = resolver.resolve(QStringLiteral("7"), profile, url);
  EXPECT_TRUE(local.isLocal());
  EXPECT_EQ(local.location, path);
  EXPECT_EQ(local.bytes, 3);
  // An id that cannot name a file falls back to the address.
  EXPECT_EQ(resolver.resolve(QString(), profile, url).location, url);
}

TEST_F(OfflineCacheTest, ManifestDecidesContent) {
  struct Row {
    const char* name;
    QByteArray manifest;  // empty: no file
    int mediaFiles;
    bool hasContent;
  };
  // Content needs both a readable status and media on disk: "complete" over an empty folder is
  // false. A failed job counts only if done.media is a number above zero, so the text "2" or a
  // plain number for done does not help. Broken or incomplete manifests mean no content, even with
  // a file present.
  const Row rows[] = {
      {"no manifest", "", 1, false},
      {"not json", "{status", 1, false},
      {"not an object", R"(["complete"])", 1, false},
      {"no status", R"({"done":{"media":1}})", 1, false},
      {"null status", R"({"status":null})", 1, false},
      {"failed, done absent", R"({"status":"failed"})", 1, false},
      {"failed, media 0", R"({"status":"failed","done":{"media":0}})", 1, false},
      {"failed, media a text", R"({"status":"failed","done":{"media":"2"}})", 1, false},
      {"failed, done a number", R"({"status":"failed","done":2})", 1, false},
      {"failed, media 2", R"({"status":"failed","done":{"media":2}})", 1, true},
      {"complete, empty media", R"({"status":"complete"})", 0, false},
      {"partial, one file", R"({"status":"partial","done":{"media":1}})", 1, true},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new profile per row keeps the files and manifest of earlier rows out of the result.
    const QString profile = QStringLiteral("p") + QString::number(n++);
    if (!row.manifest.isEmpty())
      writeFile(QDir(*cache.profileDir(profile)).filePath(QStringLiteral("manifest.json")), row.manifest);
    for (int i = 0; i < row.mediaFiles; ++i)
      writeFile(media(profile, QString::number(i) + QStringLiteral(".mp4")), "x");
    EXPECT_EQ(cache.hasContent(profile), row.hasContent);
  }
}

TEST_F(OfflineCacheTest, ManifestWriterCountsMediaFiles) {
  struct Row {
    OfflineCache::JobEnd end;
    int files;
    const char* status;
    bool hasContent;
  };
  // The writer takes its count from the media folder, and the count can change the status: a
  // failed job that left one file is recorded as "partial", and only one with no files stays
  // "failed".
  const Row rows[] = {
      {OfflineCache::JobEnd::Complete, 2, "complete", true},
      {OfflineCache::JobEnd::Partial, 1, "partial", true},
      {OfflineCache::JobEnd::Failed, 1, "partial", true},
      {OfflineCache::JobEnd::Failed, 0, "failed", false},
  };
  int n = 0;
  for (const Row& row : rows) {
    // The row number is added because two rows expect the same status.
    SCOPED_TRACE(row.status + std::to_string(n));
    const QString profile = QStringLiteral("w") + QString::number(n++);
    for (int i = 0; i < row.files; ++i)
      writeFile(media(profile, QString::number(i) + QStringLiteral(".mp3")), "x");
    ASSERT_TRUE(cache.writeManifest(profile, row.end));
    const auto manifest = cache.readManifest(profile);
    ASSERT_TRUE(manifest);
    EXPECT_EQ((*manifest)["status"], row.status);
    EXPECT_EQ((*manifest)["done"]["media"], row.files);
    EXPECT_TRUE((*manifest)["updated_at"].is_string());
    EXPECT_EQ(cache.hasContent(profile), row.hasContent);
  }
}

TEST_F(OfflineCacheTest, HasContentForANewProfileCreatesItsFolder) {
  EXPECT_FALSE(cache.hasContent(QStringLiteral("new")));
  // Merely asking creates the profile's folder, so the existence of a folder says nothing about
  // content.
  EXPECT_TRUE(QFileInfo(QDir(cache.baseDir()).filePath(QStringLiteral("new"))).isDir());
}

TEST_F(OfflineCacheTest, IdlePartialFilesGoAfterAWeek) {
  // Eight days is just past the limit of a week.
  const QString stale = partial("m", QDateTime::currentDateTimeUtc().addDays(-8));
  const QString fresh = partial("n", QDateTime::currentDateTimeUtc());
  cache.removeStalePartials();
  EXPECT_FALSE(QFile::exists(stale));
  EXPECT_TRUE(QFile::exists(fresh));
}

// Both the idle cutoff and the manifest's time are read from the app's
// clock, so they follow it when it is set.
TEST_F(OfflineCacheTest, IdleCutoffAndManifestTimeFollowTheClock) {
  // Thirty days ahead of the system time and cut to whole seconds, since the ISO text compared
  // below carries no fractions.
  const QDateTime shown =
      QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 30 * 24 * 3600, Qt::UTC);
  AppEnv::install(std::make_shared<Clock>(Clock{[shown] { return shown; }}));
  // By the system clock this file is brand new, so it is removed only if the cutoff uses the
  // installed clock, which sees it as 30 days old.
  const QString idle = partial("m", QDateTime::currentDateTimeUtc());  // a month before the clock
  const QString recent = partial("n", shown.addDays(-1));
  cache.removeStalePartials();
  EXPECT_FALSE(QFile::exists(idle));
  EXPECT_TRUE(QFile::exists(recent));
  ASSERT_TRUE(cache.writeManifest(QStringLiteral("p"), OfflineCache::JobEnd::Partial));
  // An exact match is possible because the installed clock returns the same moment on every call.
  EXPECT_EQ((*cache.readManifest(QStringLiteral("p")))["updated_at"],
            shown.toString(Qt::ISODate).toStdString());
}

}  // namespace
}  // namespace ovk
