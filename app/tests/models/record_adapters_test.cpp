/*
 * Checks how model records are stored in the binary box format and read back through the
 * registered adapters. Small builder functions assemble stored values and whole box files byte by
 * byte, so the reader is measured against the format itself and not against the writer's output.
 * The fixture gives each test its own folder and store; tests either encode and decode values in
 * memory, or write box files first and then open them through the store. The last test moves
 * passwords out of such a file into secure storage.
 */
#include "core/models/class_model.h"
#include "core/models/id_tracker.h"
#include "core/models/lesson_progress_tracker.h"
#include "core/models/lesson_tracking.h"
#include "core/models/password.h"
#include "core/models/subtopic.h"
#include "core/models/topic_progress_tracker.h"
#include "core/platform/secure_storage/memory_secret_backend.h"
#include "core/platform/secure_storage/secure_storage_gate.h"
#include "core/vorn/boxes/boxes.h"
#include "core/vorn/boxes/password_migration.h"
#include "core/vorn/qt_executor.h"
#include "support/test_env.h"

#include <vorn/binary_reader.h>
#include <vorn/binary_writer.h>
#include <vorn/crc32.h>
#include <vorn/vorn_error.h>

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

namespace ovk {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Stored values built by hand from the field tables, independent of the
// store's own writer.
struct Raw {
  // The bytes gathered so far. Each method appends to them and returns the object itself, so calls
  // can be chained in the order of the layout.
  Bytes b;
  Raw& u8(std::uint8_t v) { return b.push_back(v), *this; }
  // Lowest byte first: 5 becomes 05 00 00 00.
  Raw& u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
    return *this;
  }
  // The double's bits are copied into an integer, then written lowest byte first: 17.0 is
  // 0x4031000000000000 and ends in 31 40.
  Raw& f64(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    for (int i = 0; i < 8; ++i) b.push_back(std::uint8_t(bits >> (8 * i)));
    return *this;
  }
  Raw& raw(const Bytes& more) { return b.insert(b.end(), more.begin(), more.end()), *this; }
};

Bytes null() { return {0}; }
// A whole number is stored as type byte 1 and a double, so values are exact only up to 2^53.
Bytes integer(qint64 v) { return Raw().u8(1).f64(double(v)).b; }
Bytes boolean(bool v) { return {3, std::uint8_t(v ? 1 : 0)}; }
// The length counts bytes, not characters, and no terminating zero is stored: "class" is 04, 05 00
// 00 00 and then its five letters.
Bytes text(const std::string& s) {
  Raw r;
  r.u8(4).u32(std::uint32_t(s.size()));
  for (char c : s) r.u8(std::uint8_t(c));
  return r.b;
}
// The time is given in milliseconds, while json::DateTime counts microseconds: 1'700'000'000'123
// here reads back as 1'700'000'000'123'000. The last byte is the UTC flag.
Bytes dateTime(qint64 ms, bool utc) { return Raw().u8(18).f64(double(ms)).u8(utc ? 1 : 0).b; }
// The leading byte is the type id plus 32, so id 9 is written as 41. The field count takes one
// byte, and fields are written exactly as given, in any order and with repeats, which the edge
// case test relies on.
Bytes record(int typeId, std::vector<std::pair<int, Bytes>> fields) {
  Raw r;
  r.u8(std::uint8_t(typeId + 32)).u8(std::uint8_t(fields.size()));
  for (auto& [index, value] : fields) r.u8(std::uint8_t(index)).raw(value);
  return r.b;
}
// Each item brings its own type byte, so a list may mix kinds; it is up to the reading adapter to
// refuse a wrong one.
Bytes list(std::vector<Bytes> items) {
  Raw r;
  r.u8(10).u32(std::uint32_t(items.size()));
  for (auto& item : items) r.raw(item);
  return r.b;
}
// One box entry: length, body, checksum. The length counts itself and the checksum, four bytes
// each, hence the 8: a two-byte value makes a body of 1 + 4 + 2 = 7 and a length of 15. The
// checksum covers the length and the body, so it has to be computed after both are in place.
Bytes frame(std::uint32_t key, const Bytes& value) {
  Raw body;
  body.u8(0).u32(key).raw(value);
  Raw f;
  f.u32(std::uint32_t(body.b.size() + 8)).raw(body.b);
  f.u32(vorn::Crc32::compute(f.b));
  return f.b;
}

// Reads two digits per byte and skips spaces between bytes. The digits must come in whole pairs,
// because the pointer moves on by two.
Bytes hex(const char* text) {
  Bytes out;
  for (const char* p = text; *p;) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    out.push_back(std::uint8_t(std::stoi(std::string(p, 2), nullptr, 16)));
    p += 2;
  }
  return out;
}

class RecordAdapters : public ::testing::Test {
 protected:
  // The adapters have to be registered before any record is encoded or decoded. The executor needs
  // a QCoreApplication that already exists when the fixture is built.
  RecordAdapters() {
    executor = std::make_shared<QtExecutor>(QCoreApplication::instance());
    store = std::make_unique<vorn::VornImpl>(executor);
    store->init(folder.path().toStdString());
    registerRecordAdapters(*store);
  }

  // Encodes a bare value without the frame of a box entry, so the first byte is the value's own
  // type byte.
  Bytes encode(const vorn::Value& value) {
    vorn::BinaryWriter writer(store.get());
    writer.write(value);
    auto bytes = writer.toBytes();
    return {bytes.begin(), bytes.end()};
  }
  // Throws vorn::VornError when the bytes end too early or a field has the wrong kind.
  template <typename T>
  std::shared_ptr<T> decode(const Bytes& bytes) {
    vorn::BinaryReader reader(bytes, store.get());
    return reader.read().asRecord<T>();
  }
  // What comes back holds only the stored fields, so a field that lives in memory alone returns
  // empty.
  template <typename T>
  std::shared_ptr<T> roundTrip(const std::shared_ptr<T>& value) {
    return decode<T>(encode(vorn::Value(value)));
  }
  // Writes the file directly, past the store, so it must run before the box is opened. A failed
  // ASSERT leaves only this helper; the caller has to ask HasFatalFailure to stop as well.
  void writeBoxFile(const char* box, std::vector<Bytes> frames) {
    QFile file(folder.file(QString::fromUtf8(box) + QStringLiteral(".vorn")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A short write (a full disk) would leave a box without the records the test reads.
    for (const auto& f : frames)
      ASSERT_EQ(file.write(reinterpret_cast<const char*>(f.data()), qint64(f.size())), qint64(f.size()));
    ASSERT_TRUE(file.flush());
  }
  // Gives an empty array when the file cannot be opened. A test that a text is absent must
  // therefore first check that something was read.
  QByteArray boxFileBytes(const char* box) {
    QFile file(folder.file(QString::fromUtf8(box) + QStringLiteral(".vorn")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Opens a box and waits for the coroutine to finish. The coroutine takes the name by value as a
  // parameter, so the copy lives in its own frame across suspensions. FAIL contains a plain
  // return, which a function with a result does not allow, so it is wrapped in a lambda.
  template <typename T>
  vorn::Box<std::shared_ptr<T>> open(const char* name) {
    auto opened =
        test::await([](vorn::VornImpl& s, std::string n) -> QCoro::Task<vorn::Box<std::shared_ptr<T>>> {
          co_return co_await s.openBox<std::shared_ptr<T>>(n);
        }(*store, name));
    // Fatal, so callers stop before reading a default box (it has no core).
    if (!opened) [] { FAIL() << "the box did not open"; }();
    return opened.value_or(vorn::Box<std::shared_ptr<T>>());
  }

  // Members are destroyed in reverse order: the store goes first, then this reference to the
  // executor, and the folder with the box files last.
  test::TempFolder folder;
  std::shared_ptr<QtExecutor> executor;
  std::unique_ptr<vorn::VornImpl> store;
};

// The bytes read as 29 for type id 9 plus 32, 03 for the field count, then each field's index and
// value: 17.0 ends in 31 40 and 3.0 in 08 40.
TEST_F(RecordAdapters, IdTrackerMatchesTheKnownBytes) {
  auto tracker = std::make_shared<IdTracker>();
  tracker->userId = 17;
  tracker->name = QStringLiteral("class");
  tracker->id = 3;
  const Bytes expected = hex(
      "29 03 00 01 00 00 00 00 00 00 31 40 01 04 05 00 00 00 63 6C 61 73 73 02 01 00 00 00 00 00 00 08 40");
  EXPECT_EQ(encode(vorn::Value(tracker)), expected);
  // Decoding the fixed bytes, not the writer's output, catches a mistake that writer and reader
  // share and a round trip would hide.
  const auto back = decode<IdTracker>(expected);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->toJson().dump(), tracker->toJson().dump());
}

std::shared_ptr<FileModel> sampleFile(qint64 id) {
  auto file = std::make_shared<FileModel>();
  file->id = id;
  file->name = QStringLiteral("notes.pdf");
  file->size = 2048;
  file->mimeType = QStringLiteral("application/pdf");
  file->path = QStringLiteral("https://files.example/notes.pdf");
  file->type = QStringLiteral("notes");
  file->localPath = QStringLiteral("/data/files/notes.pdf");
  file->reservedText = QStringLiteral("kept");
  // The microseconds make whole milliseconds, 1'700'000'000'123, so the value survives being
  // stored in milliseconds.
  file->expiresAt = json::DateTime{1'700'000'000'123'000, false};
  file->slug = QStringLiteral("notes-1");
  file->fileType = std::make_shared<FileType>();
  file->fileType->id = 2;
  file->fileType->name = QStringLiteral("PDF");
  return file;
}

// Builds a class with subjects, a topic, lessons, files and quizzes, and compares the JSON before
// and after storage. Some fields are filled although they are not stored, to show that they come
// back empty.
TEST_F(RecordAdapters, CurriculumTreeWritesAndReadsBack) {
  auto lesson = std::make_shared<persisted::Lesson>();
  lesson->id = 30;
  lesson->title = QStringLiteral("Cells");
  lesson->type = QStringLiteral("topic");
  lesson->media = sampleFile(40);
  lesson->audioNotes = sampleFile(41);
  lesson->lessonable = std::make_shared<Lessonable>();
  lesson->lessonable->id = 5;
  // localSize and className are lost in storage, yet the JSON comparison below holds without
  // adjusting them. They need their own checks on the lesson that was read back.
  lesson->localSize = 12.5;
  lesson->className = QStringLiteral("Form 1");
  lesson->classSubject = std::make_shared<ClassSubject>();
  lesson->classSubject->id = 6;
  lesson->classSubject->classModel = std::make_shared<ClassModel>();
  lesson->classSubject->classModel->id = 1;

  auto quiz = std::make_shared<Quizz>();
  quiz->id = 9;
  quiz->file = sampleFile(42);
  auto topic = std::make_shared<persisted::Topic>();
  topic->id = 20;
  topic->title = QStringLiteral("Biology");
  topic->notes = sampleFile(43);
  topic->quiz = quiz;
  topic->lessons = std::vector{lesson};
  // The same quiz object stands in the list twice and in the topic's quiz field too; the list must
  // come back with two entries, not merged into one.
  topic->quizzes = std::vector{quiz, quiz};
  topic->lessonsCount = 1;
  topic->videoCount = 4;

  auto cls = std::make_shared<ClassModel>();
  cls->id = 1;
  cls->name = QStringLiteral("Form 1");
  cls->subjectsCount = 3;
  cls->hasDownloaded = true;
  // The list is optional and starts out unset, so it has to be created before push_back may go
  // through it.
  cls->subjects.emplace();
  for (int i = 0; i < 3; ++i) {
    auto subject = std::make_shared<Subject>();
    subject->id = 10 + i;
    // Only the first subject gets topics. The others keep the field unset, which must not turn
    // into an empty list on reading.
    if (i == 0) subject->topics = std::vector{topic};
    cls->subjects->push_back(subject);
  }

  const Bytes bytes = encode(vorn::Value(cls));
  // Field 3 of a class is a general list of three subjects, each led by type byte 34.
  EXPECT_EQ(bytes[0], 32);
  const auto back = decode<ClassModel>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->toJson().dump(),
            [&] {
              // The expected JSON is taken from the source object, with video_count set to null
              // because storage drops the 4 given above.
              auto expected = cls->toJson();
              expected["subjects"][0]["topics"][0]["video_count"] = nullptr;  // not stored
              return expected;
            }()
                .dump());
  const auto& backTopic = (*back->subjects)[0]->topics->at(0);
  ASSERT_TRUE(backTopic->quizzes);
  EXPECT_EQ(backTopic->quizzes->size(), 2u);
  EXPECT_FALSE(backTopic->videoCount);
  const auto& backLesson = backTopic->lessons->at(0);
  EXPECT_FALSE(backLesson->localSize);
  EXPECT_FALSE(backLesson->className);
  EXPECT_EQ(backLesson->media->localPath, QStringLiteral("/data/files/notes.pdf"));
  EXPECT_EQ(backLesson->media->reservedText, QStringLiteral("kept"));
  EXPECT_EQ(backLesson->media->expiresAt, (json::DateTime{1'700'000'000'123'000, false}));
  EXPECT_FALSE((*back->subjects)[1]->topics);  // no list: null, not empty

  // A subtopic stores its whole topic and not just an id, so the topic's video_count is lost here
  // as well.
  auto subtopic = std::make_shared<Subtopic>();
  subtopic->id = 3;
  subtopic->title = QStringLiteral("Part 1");
  subtopic->topic = topic;
  subtopic->quizzes = std::vector{quiz};
  EXPECT_EQ(roundTrip(subtopic)->toJson().dump(),
            [&] {
              auto expected = subtopic->toJson();
              expected["topic"]["video_count"] = nullptr;
              return expected;
            }()
                .dump());
}

TEST_F(RecordAdapters, TrackersWriteAndReadBack) {
  auto tracking = std::make_shared<LessonTracking>();
  tracking->userId = 4;
  tracking->lessonId = 30;
  tracking->type = QStringLiteral("bookmark");
  tracking->updatedAt = json::DateTime{1'700'000'000'000'000, true};
  tracking->isDeleted = true;
  const auto trackingBack = roundTrip(tracking);
  EXPECT_EQ(trackingBack->toJson().dump(), tracking->toJson().dump());
  // isDeleted is stored but does not appear in the JSON, so the comparison above would not notice
  // its loss.
  EXPECT_EQ(trackingBack->isDeleted, true);
  EXPECT_FALSE(tracking->toJson().contains("is_deleted"));

  auto lessonProgress = std::make_shared<LessonProgressTracker>();
  lessonProgress->id = 30;
  lessonProgress->video = true;
  lessonProgress->readNotes = false;
  lessonProgress->userId = 4;
  lessonProgress->percentage = 62.5;
  EXPECT_EQ(roundTrip(lessonProgress)->toJson().dump(), lessonProgress->toJson().dump());

  auto topicProgress = std::make_shared<TopicProgressTracker>();
  topicProgress->id = 20;
  topicProgress->type = QStringLiteral("topic");
  topicProgress->opened = 2;
  topicProgress->total = 5;
  topicProgress->userId = 4;
  topicProgress->percentage = 40;
  EXPECT_EQ(roundTrip(topicProgress)->toJson().dump(), topicProgress->toJson().dump());

  // The password is not among the fields written. Reading still accepts it as field 6, which the
  // migration test depends on.
  auto password = std::make_shared<Password>();
  password->id = 8;
  password->email = QStringLiteral("admin@school.example");
  password->password = QStringLiteral("s3cret");
  const Bytes stored = encode(vorn::Value(password));
  // The first byte is the type and the second the field count.
  EXPECT_EQ(stored[1], 6);  // fields 0 to 5 only
  EXPECT_EQ(std::search(stored.begin(), stored.end(), "s3cret", "s3cret" + 6), stored.end());
  const auto passwordBack = decode<Password>(stored);
  EXPECT_FALSE(passwordBack->password);
  EXPECT_EQ(passwordBack->email, password->email);
}

TEST_F(RecordAdapters, StoredLayoutEdgeCases) {
  // No fields at all: every field empty.
  const auto empty = decode<IdTracker>(record(9, {}));
  ASSERT_TRUE(empty);
  // The test asks whether a value is present, so a stored 0 would count as filled and fail it.
  EXPECT_FALSE(empty->userId || empty->name || empty->id);
  // A field number the record does not know is dropped; a number seen twice keeps its last value.
  const auto quiz = decode<Quizz>(record(7, {{0, integer(1)}, {9, text("extra")}, {0, integer(2)}}));
  EXPECT_EQ(quiz->id, 2);
  // A shorter stored tracker reads the missing fields as empty.
  const auto shortTracker = decode<TopicProgressTracker>(record(11, {{0, integer(3)}, {1, text("topic")}}));
  EXPECT_EQ(shortTracker->type, QStringLiteral("topic"));
  EXPECT_FALSE(shortTracker->percentage);
  // A value of the wrong kind fails the read.
  EXPECT_THROW(decode<IdTracker>(record(9, {{0, text("17")}})), vorn::VornError);
  // Field 3 of a class holds subjects, type id 2. An item of type id 12, a file type, makes the
  // whole read fail instead of being skipped.
  EXPECT_THROW(decode<ClassModel>(record(0, {{3, list({record(12, {})})}})), vorn::VornError);
  // 41 is an IdTracker that claims two fields, but the bytes end after the first field's index.
  EXPECT_THROW(decode<IdTracker>(Bytes{41, 2, 0}), vorn::VornError);  // runs past the end
}

// The records are built from the inside out, since each parent embeds the finished bytes of its
// children. The files are in place before the startup boxes open, so the whole path from file to
// Boxes is covered.
TEST_F(RecordAdapters, ReadsBoxFilesWrittenByEarlierVersions) {
  const Bytes fileType = record(12, {{0, integer(2)}, {1, text("PDF")}, {2, text("pdf")}});
  const Bytes media = record(4, {{0, integer(40)},
                                 {1, text("a.mp4")},
                                 {2, integer(4096)},
                                 {3, text("video/mp4")},
                                 {4, text("https://f/a.mp4")},
                                 {5, text("video")},
                                 {6, text("/tmp/a.mp4")},
                                 {7, null()},
                                 {8, dateTime(1'700'000'000'123, false)},
                                 {9, text("a-mp4")},
                                 {10, fileType}});
  const Bytes lesson = record(6, {{0, integer(30)},
                                  {1, text("Cells")},
                                  {2, media},
                                  {3, null()},
                                  {4, record(8, {{0, integer(5)}, {1, text("Unit")}})},
                                  {5, text("lesson")},
                                  {6, null()}});
  const Bytes topic = record(3, {{0, integer(20)},
                                 {1, text("Biology")},
                                 {2, null()},
                                 {3, record(7, {{0, integer(9)}, {1, null()}})},
                                 {4, list({lesson})},
                                 {5, list({})},
                                 {6, integer(1)},
                                 {7, null()}});
  const Bytes subject = record(
      2, {{0, integer(10)}, {1, text("Science")}, {2, integer(1)}, {3, list({topic})}, {4, boolean(false)}});
  // The frame key 1 is what get(1) looks up later; it is separate from the id in field 0 of the
  // record.
  writeBoxFile("classes", {frame(1, record(0, {{0, integer(1)},
                                               {1, text("Form 1")},
                                               {2, integer(1)},
                                               {3, list({subject})},
                                               {4, boolean(true)}}))});
  // Files of zero bytes must open as boxes without entries and not as damaged ones.
  writeBoxFile("idtracker", {});
  writeBoxFile("lessonprogresstracker", {});
  writeBoxFile("passwords", {frame(8, record(13, {{0, integer(8)}, {3, text("a@s.example")}}))});

  AppEnv::install(std::make_shared<SecureStorageGate>(std::make_shared<MemorySecretBackend>()));
  // The fixture's unique_ptr stays the owner. The empty deleter keeps this shared_ptr from
  // destroying the store a second time.
  AppEnv::install(std::shared_ptr<vorn::VornImpl>(store.get(), [](vorn::VornImpl*) {}));
  ASSERT_TRUE(test::await(openStartupBoxes(*store)));

  const auto cls = Boxes::classModels().get(1);
  ASSERT_TRUE(cls);
  EXPECT_EQ(cls->name, QStringLiteral("Form 1"));
  EXPECT_EQ(cls->hasDownloaded, true);
  const auto& readLesson = (*cls->subjects)[0]->topics->at(0)->lessons->at(0);
  EXPECT_EQ(readLesson->lessonable->title, QStringLiteral("Unit"));
  EXPECT_EQ(readLesson->media->fileType->name, QStringLiteral("PDF"));
  EXPECT_EQ(readLesson->media->expiresAt, (json::DateTime{1'700'000'000'123'000, false}));
  EXPECT_EQ((*cls->subjects)[0]->topics->at(0)->quiz->id, 9);
  // A stored list of length 0 comes back as an empty list, unlike a null field, which stays unset.
  EXPECT_TRUE((*cls->subjects)[0]->topics->at(0)->quizzes->empty());
  EXPECT_EQ(store->box<std::shared_ptr<Password>>(box_names::kPasswords).get(8)->email,
            QStringLiteral("a@s.example"));
  EXPECT_EQ(Boxes::idTracker().length(), 0u);
  // The environment outlives the test, while the store it points to goes away with the fixture.
  AppEnv::clear();
}

// Follows one secret from a box file into secure storage: first with failing writes, then with
// working ones, then once more with nothing left to do.
TEST_F(RecordAdapters, PasswordMigrationMovesTheSecretOutOfTheBoxFile) {
  // Record 8 carries the password in field 6. Record 9 has none, so a full run moves exactly one.
  writeBoxFile("passwords", {frame(8, record(13, {{0, integer(8)},
                                                  {1, text("Ann")},
                                                  {2, null()},
                                                  {3, text("a@s.example")},
                                                  {4, null()},
                                                  {5, null()},
                                                  {6, text("s3cret-pass")}})),
                             frame(9, record(13, {{0, integer(9)}, {3, text("b@s.example")}}))});
  ASSERT_FALSE(HasFatalFailure());
  auto box = open<Password>(box_names::kPasswords);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(box.get(8));
  ASSERT_EQ(box.get(8)->password, QStringLiteral("s3cret-pass"));  // read from the earlier layout

  auto secrets = std::make_shared<MemorySecretBackend>();
  bool failWrites = true;
  // The hook holds failWrites by reference, so changing the variable later switches the same
  // backend over. Only writes fail; reads go through.
  secrets->fail = [&](MemorySecretBackend::Op op, const QString&) {
    return failWrites && op == MemorySecretBackend::Op::Write;
  };
  auto gate = std::make_shared<SecureStorageGate>(secrets);
  // The lambda holds its own shared_ptr to the gate, so the gate lives as long as the writer does.
  const auto writer = [gate](QString key, QString value) {
    return gate->write(std::move(key), std::move(value));
  };

  // A failed secure write leaves the record as it was: nothing is lost.
  EXPECT_EQ(test::await(migrateStoredPasswords(box, writer)), 0);
  EXPECT_TRUE(boxFileBytes("passwords").contains("s3cret-pass"));

  failWrites = false;
  // The result counts the passwords moved, and record 9 without a password does not add to it.
  EXPECT_EQ(test::await(migrateStoredPasswords(box, writer)), 1);
  EXPECT_EQ(test::await(gate->read(Password::secureStoreKey(8))),
            std::optional(QStringLiteral("s3cret-pass")));
  // Removing the password must leave the rest of the record in place, and records without one must
  // stay as they were.
  ASSERT_TRUE(box.get(8) && box.get(9));
  EXPECT_FALSE(box.get(8)->password);
  EXPECT_EQ(box.get(8)->firstName, QStringLiteral("Ann"));
  EXPECT_EQ(box.get(9)->email, QStringLiteral("b@s.example"));
  // The file is read from disk next, so the store's pending writes have to be there first.
  ASSERT_TRUE(test::await([](vorn::VornImpl& s) -> QCoro::Task<void> { co_await s.flush(); }(*store)));
  const QByteArray file = boxFileBytes("passwords");
  // An unreadable file also gives empty bytes, and the search below would then pass without
  // showing anything.
  EXPECT_FALSE(file.isEmpty());
  // The whole file is searched, so an old entry left behind beside the rewritten one would fail
  // the test too.
  EXPECT_FALSE(file.contains("s3cret-pass"));

  // Nothing left to migrate the next time.
  EXPECT_EQ(test::await(migrateStoredPasswords(box, writer)), 0);
}

}  // namespace
}  // namespace ovk
