/*
 * Checks how names that come from a server are turned into local paths, and which files on disk
 * may be opened as documents. The tests work on real files: writeBytes creates them with a known
 * size, and the helpers are then asked about them. Several FileHelper calls answer asynchronously,
 * so their results are taken through test::await.
 */
#include "core/shared/helpers/file_helper.h"

#include "core/platform/files/desktop_files.h"
#include "core/platform/files/safe_name.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace ovk {
namespace {

// Creates the parent folders first, because opening a file for writing does not. A failed ASSERT
// returns from this helper only; the calling test goes on.
void writeBytes(const QString& path, int count) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(count, 'x'));
}

TEST(SafeNameTest, ServerNamesStayInsideTheirFolder) {
  // Separators and colons become underscores, so "../../etc/passwd" turns into one plain name.
  // Names that mean a folder, or nothing at all, become "_".
  const std::pair<const char*, const char*> cases[] = {
      {"lesson-1.mp4", "lesson-1.mp4"},
      {"../../etc/passwd", ".._.._etc_passwd"},
      {"..", "_"},
      {".", "_"},
      {"", "_"},
      {"a\\b:c", "a_b_c"},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(safeFileName(QString::fromUtf8(in)), QLatin1String(out)) << in;
  // Long names are cut to 200 characters.
  EXPECT_EQ(safeFileName(QString(300, QLatin1Char('a'))).size(), 200);
  const QString folder = QDir::tempPath() + QStringLiteral("/box");
  EXPECT_EQ(pathInside(folder, QStringLiteral("../x")),
            QDir::toNativeSeparators(folder + QStringLiteral("/.._x")));
}

TEST(FileHelperTest, PathsPresenceAndDeletion) {
  const QString slugless = *test::await(FileHelper::localPath());
  // Without a slug each call makes up a new path, so two such downloads do not overwrite each
  // other.
  EXPECT_NE(slugless, *test::await(FileHelper::localPath()));
  EXPECT_TRUE(slugless.startsWith(FileHelper::downloadFolder()));
  EXPECT_FALSE(*test::await(FileHelper::exists(slugless)));
  EXPECT_TRUE(*test::await(FileHelper::remove(std::nullopt)));

  const QString path = FileHelper::localPathNow(QStringLiteral("intro-video"));
  writeBytes(path, 10);
  // The size is part of the question: the 10 byte file counts as present for 10, as missing for
  // 11, and any size will do when none is given.
  EXPECT_TRUE(*test::await(FileHelper::fileModelExists(QStringLiteral("intro-video"), 10)));
  EXPECT_FALSE(*test::await(FileHelper::fileModelExists(QStringLiteral("intro-video"), 11)));
  EXPECT_TRUE(*test::await(FileHelper::fileModelExists(QStringLiteral("intro-video"), std::nullopt)));
  EXPECT_TRUE(*test::await(FileHelper::remove(QStringLiteral("intro-video"))));
  EXPECT_FALSE(QFile::exists(path));

  // A hostile slug cannot reach a file outside the download folder.
  const QString outside = QDir(FileHelper::downloadFolder()).filePath(QStringLiteral("../keep.txt"));
  writeBytes(outside, 3);
  EXPECT_TRUE(*test::await(FileHelper::remove(QStringLiteral("../keep.txt"))));
  // remove() answers true even though this file was not touched, so only its continued existence
  // proves the point.
  EXPECT_TRUE(QFile::exists(outside));
}

TEST(FileHelperTest, CreateFolderIsIdempotent) {
  test::TempFolder temp;
  const QString path = temp.file(QStringLiteral("a/b"));
  EXPECT_EQ(FileHelper::createFolder(path), path);
  // The second call finds the folder in place and must still answer with its path.
  EXPECT_EQ(FileHelper::createFolder(path), path);
  EXPECT_TRUE(QDir(path).exists());
  EXPECT_TRUE(test::await(FileHelper::createFolderOnSupportDirectory()));
  EXPECT_TRUE(QDir(FileHelper::downloadFolder()).exists());
}

TEST(DesktopFilesTest, OnlyAllowedDocumentsOpen) {
  test::TempFolder temp;
  const std::pair<const char*, bool> cases[] = {
      {"notes.pdf", true}, {"list.CSV", true}, {"run.sh", false}, {"setup.exe", false}, {"noext", false}};
  for (const auto& [name, allowed] : cases) {
    // Each file is really created, so a refusal comes from its name and not from its absence.
    // Absence is tested separately below.
    writeBytes(temp.file(QLatin1String(name)), 1);
    EXPECT_EQ(isOpenableDocument(temp.file(QLatin1String(name))), allowed) << name;
  }
  EXPECT_FALSE(isOpenableDocument(temp.file(QStringLiteral("missing.pdf"))));
  // A document-looking link to a script is refused.
  QFile::link(temp.file(QStringLiteral("run.sh")), temp.file(QStringLiteral("trick.pdf")));
  EXPECT_FALSE(isOpenableDocument(temp.file(QStringLiteral("trick.pdf"))));
}

}  // namespace
}  // namespace ovk
