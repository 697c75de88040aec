// Records of a large box file: decoded on their first read, kept from then
// on, and what that costs in memory.
#include "store_test_env.h"
#include "util/page_memory.h"

#include <vorn/binary_writer.h>
#include <vorn/record_adapter.h>
#include <vorn/vorn_object.h>

#include <map>

namespace vorn::test {
namespace {

// The shape of the app's lesson progress marks, under "<user>-<lesson>".
struct Progress : VornObject {
  std::optional<std::int64_t> id;
  std::optional<bool> video, audio, readNotes;
  std::optional<std::int64_t> userId;
  std::optional<double> percentage;
};

std::shared_ptr<Progress> progress(std::int64_t i) {
  auto p = std::make_shared<Progress>();
  p->id = i;
  p->video = i % 2 == 0;
  p->audio = i % 3 == 0;
  p->readNotes = false;
  p->userId = i % 7 + 1;
  p->percentage = static_cast<double>(i % 101);
  return p;
}

std::string progressKey(std::int64_t i) { return std::to_string(i % 7 + 1) + "-" + std::to_string(i); }

class LoadedRecordsTest : public StoreFixture {
 protected:
  LoadedRecordsTest() { registerAdapter(); }
  void registerAdapter() {
    store->registerAdapter(std::make_shared<RecordAdapter<Progress>>(
        10, std::vector{recordField(0, &Progress::id), recordField(1, &Progress::video),
                        recordField(2, &Progress::audio), recordField(3, &Progress::readNotes),
                        recordField(4, &Progress::userId), recordField(5, &Progress::percentage)}));
  }
  // A file of n marks, each written once, as frames (a box would take
  // longer to write them).
  std::size_t writeMarks(const std::string& name, std::int64_t n) {
    BinaryWriter writer(store.get());
    for (std::int64_t i = 0; i < n; ++i) writer.writeFrame(Frame{progressKey(i), progress(i), false, {}, -1});
    const auto bytes = writer.toBytes();
    writeFile(home.file(name + ".vorn"), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    return bytes.size();
  }
  Box<std::shared_ptr<Progress>> marks(const std::string& name) {
    return await(store->openBox<std::shared_ptr<Progress>>(name));
  }
};

// The store's own pages hold nearly all of a large box (its file's bytes,
// its index, its decoded records). Once every record was read, the box keeps
// the records and no longer their bytes, and each record's share of the
// persisted-object machinery is small.
TEST_F(LoadedRecordsTest, EveryRecordReadKeepsABoxWithinThreeTimesItsFile) {
  constexpr std::int64_t kMarks = 100'000;
  const std::size_t file = writeMarks("marks", kMarks);
  ASSERT_GT(file, 4u << 20) << "large enough to load into the store's pages";
  const std::size_t before = pages::mappedBytes();
  auto box = marks("marks");
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    for (std::int64_t i = 0; i < kMarks; i += 1) {
      const auto mark = box.get(progressKey(i));
      ASSERT_NE(mark, nullptr) << i;
      ASSERT_EQ(mark->id, i);
      ASSERT_EQ(mark->key(), Key(progressKey(i)));
    }
  }
  const double held = static_cast<double>(pages::mappedBytes() - before) / static_cast<double>(file);
  EXPECT_LE(held, 3.0);
  EXPECT_EQ(box.keys().size(), static_cast<std::size_t>(kMarks));
  await(box.close());
}

// The bytes of a loaded part go once none of its values needs them: values
// read, replaced, deleted and never touched stay right beside each other,
// and the file keeps every acknowledged value.
TEST_F(LoadedRecordsTest, ValuesStayRightAsTheirLoadedBytesAreGivenBack) {
  constexpr std::int64_t kMarks = 60'000;
  writeMarks("marks", kMarks);
  std::map<std::string, std::int64_t> expected;  // key -> id, or absent
  for (std::int64_t i = 0; i < kMarks; ++i) expected[progressKey(i)] = i;
  {
    auto box = marks("marks");
    for (std::int64_t i = 0; i < kMarks; i += 2) ASSERT_NE(box.get(progressKey(i)), nullptr);
    std::vector<Key> deleted;
    for (std::int64_t i = 0; i < kMarks; i += 3) {
      const std::string key = progressKey(i);
      if (i % 6 == 3) {
        deleted.emplace_back(key);
        expected.erase(key);
      } else {
        await(box.put(key, progress(i + kMarks)));
        expected[key] = i + kMarks;
      }
    }
    await(box.deleteAll(deleted));
    ASSERT_EQ(box.length(), expected.size());
    for (const auto& [key, id] : expected) {
      const auto mark = box.get(key);
      ASSERT_NE(mark, nullptr) << key;
      ASSERT_EQ(mark->id, id) << key;
    }
    await(box.compact());
    await(box.close());
  }
  reopenStore();
  registerAdapter();
  auto reopened = marks("marks");
  ASSERT_EQ(reopened.length(), expected.size());
  for (const auto& [key, id] : expected) ASSERT_EQ(reopened.get(key)->id, id) << key;
  await(reopened.close());
}

}  // namespace
}  // namespace vorn::test
