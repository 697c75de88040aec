/*
 * Tests the list of downloaded files a user can delete, first alone and then inside the widget,
 * sheet and download dialog that show it. The list alone is fed lessons made in memory. The widget
 * tests load a class tree from the test server and put small files into the download folder, and
 * the cache tests let a real topic download fill an OfflineCache. The files have to be in place
 * before the widget is built. After a deletion the widget swaps in a new list, so the tests wait
 * for list() to return a different pointer.
 */
#include "core/providers/class_provider.h"
#include "core/services/class_service.h"
#include "core/services/offline_media/media_resolver.h"
#include "core/services/offline_media/topic_download_job.h"
#include "core/shared/helpers/file_helper.h"
#include "core/shared/helpers/number_extension.h"
#include "support/answers.h"
#include "support/legacy_flow_fixture.h"
#include "support/queue_fixture.h"
#include "support/screenshot.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/student/shared/components/downloads/delete_files_widget.h"
#include "ui/student/shared/components/downloads/download_job_dialog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTableView>

#include <gtest/gtest.h>

namespace ovk::test {
namespace {

std::shared_ptr<persisted::Lesson> lesson(qint64 id, const char* title, const char* className, double size) {
  auto l = std::make_shared<persisted::Lesson>();
  l->id = id;
  l->title = QString::fromLatin1(title);
  l->className = QString::fromLatin1(className);
  l->localSize = size;
  return l;
}

// The names are joined without a separator; with one-letter titles, the order of the rows reads as
// a word such as "bac".
std::string titles(const DeletableLessonList& list) {
  std::string out;
  for (const DeletableFile& f : list.rows()) out += f.name.toStdString();
  return out;
}

// Each column keeps a direction of its own. Choosing the current column again flips it, and coming
// back to another column restores the direction it had last. Size begins with the largest first,
// name and class ascending.
TEST(DeleteFilesListTest, SortSequence) {
  DeletableLessonList list({lesson(1, "b", "Y", 30), lesson(2, "c", "X", 10), lesson(3, "a", "Z", 20)},
                           std::nullopt);
  EXPECT_EQ(titles(list), "bac");  // by size, largest first
  struct Step {
    int column;
    const char* order;
  };
  // Every step builds on the state left by those before it, so they cannot be reordered or run
  // singly. The classes are X for c, Y for b and Z for a, which is why sorting by class gives
  // "cba".
  const Step steps[] = {
      {2, "cab"},  // Size again: smallest first
      {0, "abc"},  // Name: ascending
      {2, "cab"},  // Size: the order it had last
      {1, "cba"},  // Class: ascending
      {1, "abc"},  // Class again: descending
      {0, "abc"},  // Name: its last direction, ascending
  };
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(n++);
    list.sortBy(s.column);
    EXPECT_EQ(titles(list), s.order);
  }
}

TEST(DeleteFilesListTest, SelectionFeedsTheHeaderAndTheDeletion) {
  DeletableLessonList list({lesson(1, "a", "X", 1024), lesson(2, "b", "X", 2048), lesson(0, "c", "X", 0)},
                           4096);
  // The optional tells a callback that never ran from one that ran with no ids, which is what the
  // first press below must do.
  std::optional<std::vector<qint64>> deleted;
  list.onDelete = [&](std::vector<qint64> ids, QStringList) { deleted = ids; };
  auto* total = list.findChild<QLabel*>(QStringLiteral("selectedTotal"));
  auto* button = list.findChild<BusyButton*>(QStringLiteral("deleteFiles"));
  const QString empty = total->text();
  EXPECT_TRUE(empty.endsWith(QStringLiteral(" of ") + FileFormatter::readableFileSize(4096)));

  Q_EMIT button->triggered();  // nothing selected: nothing to delete
  ASSERT_TRUE(deleted);
  EXPECT_TRUE(deleted->empty());

  // The argument is a lesson's id, not its row: id 2 has 2048 bytes, while the third row is the
  // empty lesson with id 0.
  list.setSelected(2, true);
  EXPECT_EQ(total->text(), FileFormatter::readableFileSize(2048) + QStringLiteral(" of ") +
                               FileFormatter::readableFileSize(4096));
  list.setAllSelected(true);
  Q_EMIT button->triggered();
  // The ids come in ascending order, although the rows stand largest first. Id 0 and a file of 0
  // bytes are as valid as the others.
  EXPECT_EQ(*deleted, (std::vector<qint64>{0, 1, 2}));

  // Without a needed size the header has no " of " part and ends in a space.
  DeletableLessonList page({}, std::nullopt);  // the page: the total alone
  EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("selectedTotal"))->text(),
            FileFormatter::readableFileSize(0) + QLatin1Char(' '));
}

// 100,000 downloaded lessons: the table reads its rows as it shows them, with
// no widget or item per lesson, sorts them all and checks the last one.
TEST(DeleteFilesListTest, ALongListShowsWithoutAWidgetPerLesson) {
  constexpr int kCount = 100000;
  DeletableLessonList::Lessons lessons;
  // The sizes grow with the id, so in the opening order, largest first, the last lesson stands at
  // the top and lesson 0 in the final row.
  for (int i = 0; i < kCount; ++i) lessons.push_back(lesson(i, "lesson", "X", 1000.0 + i));
  DeletableLessonList list(std::move(lessons), std::nullopt);
  list.resize(900, 600);
  list.show();
  auto* table = list.findChild<QTableView*>(QStringLiteral("lessonFiles"));
  ASSERT_TRUE(table);
  ASSERT_EQ(table->model()->rowCount(), kCount);
  // findChildren searches the whole tree below the list, so one widget per row would break this
  // limit at once.
  EXPECT_LE(list.findChildren<QWidget*>().size(), 40);
  EXPECT_EQ(list.rows().front().lessonId, kCount - 1);  // the largest first
  table->scrollToBottom();
  QCoreApplication::processEvents();
  const QModelIndex last = table->model()->index(kCount - 1, 0);
  EXPECT_TRUE(table->viewport()->rect().intersects(table->visualRect(last)));
  EXPECT_EQ(last.data().toString(), QStringLiteral("lesson"));
  // Ticks the row through the model, the way a view's check box does. Being the smallest file, it
  // must select id 0 and bring the total to 1000 bytes.
  ASSERT_TRUE(table->model()->setData(last, static_cast<int>(Qt::Checked), Qt::CheckStateRole));
  EXPECT_EQ(list.selectedIds(), std::vector<qint64>{0});
  EXPECT_EQ(list.findChild<QLabel*>(QStringLiteral("selectedTotal"))->text(),
            FileFormatter::readableFileSize(1000) + QLatin1Char(' '));
  list.setAllSelected(true);
  EXPECT_EQ(list.selectedIds().size(), static_cast<std::size_t>(kCount));
  EXPECT_EQ(last.data(Qt::CheckStateRole).toInt(), Qt::Checked);
}

// Runs on the older flow's fixture with an emptied download folder, so the number of rows depends
// only on the files a test writes.
class DeleteFilesListWidgetTest : public LegacyFlowTest {
 protected:
  void SetUp() override {
    LegacyFlowTest::SetUp();
    clearDownloads();  // each test counts the files it put there
  }
  // The demo user's class tree from the server.
  void loadTree(ClassProvider& classes) {
    // The ASSERT macros only leave this helper, not the test that called it, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE. The same goes for putFilesOnDisk.
    signIn(1);
    setUser(1);
    auto fetched = await(ClassService().getClassesWithSubjects());
    ASSERT_TRUE(fetched && fetched->succeeded());
    ASSERT_TRUE(await(classes.updateClasses(fetched->value())));
  }
  // A downloaded file of one byte for every lesson with a medium.
  static void putFilesOnDisk(ClassProvider& classes) {
    // The folder has to exist first, because QFile creates a file but no folders on its way.
    FileHelper::createFolder(FileHelper::downloadFolder());
    for (const auto& l : classes.getAllLessons()) {
      // A lesson without a medium or a slug has no local path to write to.
      if (!l->media || !l->media->slug) continue;
      QFile f(FileHelper::localPathNow(l->media->slug));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("x");
    }
  }
};

TEST_F(DeleteFilesListWidgetTest, DeletesOnlyInsideTheFilesFolderAndReloads) {
  auto classes = std::make_shared<ClassProvider>();
  ASSERT_NO_FATAL_FAILURE(loadTree(*classes));
  const auto all = classes->getAllLessons();
  ASSERT_GE(all.size(), 2u);
  // One downloaded file, and a lesson whose slug tries to leave the folder.
  FileHelper::createFolder(FileHelper::downloadFolder());
  // filePath() joins the parts without resolving the "..", so the file ends up beside the download
  // folder, not in it.
  const QString outside = QDir(FileHelper::downloadFolder()).filePath(QStringLiteral("../victim"));
  QFile victim(outside);
  ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
  victim.write("keep");
  victim.close();
  // The lesson is reached through a pointer shared with the provider, so the widget sees the
  // changed slug too. It has to be set before the widget is built.
  all[1]->media->slug = QStringLiteral("../victim");
  QFile file(FileHelper::localPathNow(all[0]->media->slug));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("x");
  file.close();

  DeleteFilesWidget widget(classes, 1000);
  // The list is built after the constructor has returned, so list() is null at first.
  ASSERT_TRUE(spinUntil([&] { return widget.list() != nullptr; }));
  // Two lessons now have a file at the path their slug leads to, yet only the one inside the
  // folder may be listed.
  ASSERT_EQ(widget.list()->rows().size(), 1u);
  widget.list()->setAllSelected(true);
  // Kept to recognise the new list by its address; once the widget has reloaded, it must not be
  // used as an object any more.
  DeletableLessonList* before = widget.list();
  Q_EMIT before->findChild<BusyButton*>(QStringLiteral("deleteFiles"))->triggered();
  ASSERT_TRUE(spinUntil([&] { return widget.list() && widget.list() != before; }));
  EXPECT_TRUE(widget.list()->rows().empty());
  EXPECT_FALSE(QFile::exists(file.fileName()));
  EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(DeleteFilesListWidgetTest, SheetScreenshot) {
  auto classes = std::make_shared<ClassProvider>();
  ASSERT_NO_FATAL_FAILURE(loadTree(*classes));
  ASSERT_NO_FATAL_FAILURE(putFilesOnDisk(*classes));
  DeleteFilesSheet sheet(classes, 1288490189);
  sheet.resize(1280, 800);
  sheet.show();
  ASSERT_TRUE(spinUntil([&] { return sheet.files()->list() != nullptr; }));
  sheet.files()->list()->setSelected(*classes->getAllLessons().front()->id, true);
  settlePosted();
  const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
  // save() does not create folders. mkpath() makes the missing ones and also succeeds when the
  // folder is already there.
  QDir().mkpath(folder);
  EXPECT_TRUE(sheet.grab().save(folder + QStringLiteral("/delete_files_sheet.png")));
}

// Opened from a download dialog (a window of its own), the sheet still lies
// along the bottom of the application window, whatever the window's size.
TEST_F(DeleteFilesListWidgetTest, TheSheetLiesAlongTheBottomOfTheApplicationWindow) {
  auto classes = std::make_shared<ClassProvider>();
  ASSERT_NO_FATAL_FAILURE(loadTree(*classes));
  ASSERT_NO_FATAL_FAILURE(putFilesOnDisk(*classes));
  for (const QSize size : {QSize(900, 700), QSize(1280, 800)}) {
    SCOPED_TRACE(size.width());
    QWidget window;
    window.resize(size);
    window.show();
    auto* inside = new QWidget(&window);
    inside->setGeometry(40, 40, 200, 100);
    // The popup flag makes the dialog a window of its own despite its parent, so the sheet has to
    // look past its opener's window to find the application window.
    auto* dialog = new QDialog(&window, Qt::Popup | Qt::FramelessWindowHint);
    dialog->resize(550, 300);
    dialog->show();
    for (QWidget* opener : {static_cast<QWidget*>(dialog), inside}) {
      SCOPED_TRACE(opener == dialog ? "from a dialog" : "from the window");
      auto* sheet = new DeleteFilesSheet(classes, 1288490189, std::nullopt, opener);
      sheet->showOver(opener);
      ASSERT_TRUE(spinUntil([&] { return sheet->files()->list() != nullptr; }));
      // The sheet is compared in screen coordinates, so the window's area is mapped there first.
      const QRect area(window.mapToGlobal(QPoint(0, 0)), window.size());
      EXPECT_EQ(sheet->geometry().left(), area.left());
      EXPECT_EQ(sheet->geometry().right(), area.right());
      // Both bottoms are the last line inside their rectangle, so equal values mean that the edges
      // meet exactly.
      EXPECT_EQ(sheet->geometry().bottom(), area.bottom());
      EXPECT_GE(sheet->height(), area.height() / 2);
      if (opener == dialog) shootChecked(sheet, QStringLiteral("delete_files_sheet_%1").arg(size.width()));
      // Each sheet is removed before the next opener is tried, so that no two lie over the window
      // at once.
      delete sheet;
    }
  }
}

// Topics downloaded into a profile's offline cache by the topic download
// jobs, beside the older flow's tree (whose files are not on disk here).
class CachedMediaListTest : public QueueTest {
 protected:
  void SetUp() override {
    QueueTest::SetUp();
    // The jobs and dialogs are not handed the cache; installing it here makes them work on the one
    // these tests inspect.
    AppEnv::install(cache);
    // The bytes are looked up when a request comes in, so topics scripted later are served as
    // well. at() throws for an id that no topic has announced.
    server.script("GET", "/dl/:id", [this](const dev::RecordedRequest& r) {
      return dev::Reply::text(200, media.at(r.param("id")), "video/mp4");
    });
  }
  // A topic whose one lesson holds media of these ids and sizes.
  catalogue::Topic scriptTopic(const std::string& id, const char* name,
                               const std::vector<std::pair<std::string, std::size_t>>& files) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [file, size] : files) {
      // The body is as long as the announced file_size, so the sizes in the list can be checked
      // against the numbers a test passed in.
      media[file] = std::string(size, 'm');
      list.push_back({{"id", file},
                      {"media_type", "VIDEO"},
                      {"content_type", "video/mp4"},
                      {"original_filename", file + ".mp4"},
                      {"file_size", size},
                      {"signed_url", server.baseUrl() + "/dl/" + file + "?sig=s"}});
    }
    const nlohmann::json lessons{{{"id", "1"}, {"name", "Lesson"}, {"media", list}}};
    server.script("GET", "/api/curriculum/topics/" + id + "/lessons",
                  dev::Reply::json(200, nlohmann::json{{"lessons", lessons}}.dump()));
    catalogue::Topic t;
    t.id = QString::fromStdString(id);
    t.name = QString::fromLatin1(name);
    return t;
  }
  // Gives the first button below the parent with this label, or nullptr when there is none.
  static BusyButton* labelled(QWidget* parent, const QString& label) {
    for (auto* b : parent->findChildren<BusyButton*>())
      if (b->label() == label) return b;
    return nullptr;
  }
  // Counts how often the server was asked for a file. The signed URL's query is not part of the
  // path compared here.
  int fetches(const std::string& id) const {
    int n = 0;
    for (const auto& r : server.requests()) n += r.path == "/dl/" + id;
    return n;
  }

  const QString profile = QStringLiteral("cached");
  // Declared before the cache, which is built from its path. Members are destroyed in reverse
  // order, so the cache goes before its folder does.
  TempFolder root;
  std::shared_ptr<OfflineCache> cache = std::make_shared<OfflineCache>(root.path());
  std::map<std::string, std::string> media;
};

// The low-disk prompt of a topic download lists the profile's downloaded
// media, named as their downloads knew them; deleting them frees the space,
// they play from the server again, and their topic downloads anew.
TEST_F(CachedMediaListTest, TheLowDiskPromptListsTheProfilesMediaAndDeletingThemFreesTheSpace) {
  const catalogue::Topic saved = scriptTopic("61", "Fractions", {{"intro", 3000}, {"worked", 5000}});
  const auto first = TopicDownloadJob::getOrCreate(profile, saved);
  // Waiting for an error as well ends the wait at once when the download fails, and the next line
  // then reports it.
  ASSERT_TRUE(spinUntil([&] { return first->done || first->error; }));
  ASSERT_TRUE(first->done);
  const catalogue::Topic next = scriptTopic("62", "Decimals", {{"next", 20000}});
  // The first topic is already stored by now. The next one needs 20,000 bytes with 10,000 free, so
  // its job must stop and report a low disk.
  disk->freeBytes = 10000;
  QWidget window;
  window.resize(1280, 800);
  window.show();
  auto* dialog = new TopicDownloadDialog(profile, next, &window);
  dialog->showOver(&window);
  ASSERT_TRUE(spinUntil([&] { return dialog->job()->diskLow; }));
  settlePosted();

  Q_EMIT labelled(dialog, QStringLiteral("Delete OVK Media"))->triggered();
  auto* sheet = dialog->findChild<DeleteFilesSheet*>();
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(spinUntil([&] { return sheet->files()->list() != nullptr; }));
  DeletableLessonList* list = sheet->files()->list();
  ASSERT_EQ(list->rows().size(), 2u);
  EXPECT_EQ(list->rows()[0].name, QStringLiteral("worked.mp4"));  // the largest first
  EXPECT_EQ(list->rows()[0].group, QStringLiteral("Fractions"));
  EXPECT_EQ(list->rows()[0].size, 5000);
  EXPECT_EQ(list->rows()[1].name, QStringLiteral("intro.mp4"));
  list->setAllSelected(true);
  // All selected files make 3000 + 5000 = 8000 bytes, set against the 10,000 that are missing.
  EXPECT_EQ(list->findChild<QLabel*>(QStringLiteral("selectedTotal"))->text(),
            FileFormatter::readableFileSize(8000) + QStringLiteral(" of ") +
                FileFormatter::readableFileSize(20000 - 10000));
  Q_EMIT list->findChild<BusyButton*>(QStringLiteral("deleteFiles"))->triggered();
  // A different pointer means that the deletion is finished and the list was read anew.
  ASSERT_TRUE(spinUntil([&] { return sheet->files()->list() && sheet->files()->list() != list; }));
  EXPECT_TRUE(sheet->files()->list()->rows().empty());
  EXPECT_TRUE(cache->storedMedia(profile).empty());
  EXPECT_FALSE(MediaResolver(cache)
                   .resolve(QStringLiteral("intro"), profile, QStringLiteral("https://x/intro"))
                   .isLocal());

  // The finished job must not be handed out again for this topic, or its files would count as
  // downloaded though they are gone.
  const auto again = TopicDownloadJob::getOrCreate(profile, saved);
  EXPECT_NE(again, first);
  ASSERT_TRUE(spinUntil([&] { return again->done || again->error; }));
  EXPECT_TRUE(again->done);
  EXPECT_FALSE(again->alreadyCached);
  // One request from the first download and one from the second prove that the file really came
  // from the server again.
  EXPECT_EQ(fetches("intro"), 2);
  // Deleting the dialog takes it out of its parent window, which therefore does not delete it a
  // second time.
  delete dialog;
}

}  // namespace
}  // namespace ovk::test
