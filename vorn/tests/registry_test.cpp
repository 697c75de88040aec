/*
 * Checks how record adapters are looked up and how values turn into bytes and back. A record is
 * written as a type byte (typeId plus 32), a field count, then pairs of index and value. Expected
 * bytes are spelled out in hex, so a changed layout fails here even if a round trip would still
 * succeed. The lookup tests fill their own registry, because the order of registration matters to
 * them.
 */
#include "codec_helpers.h"
#include "test_records.h"

#include <vorn/record_adapter.h>
#include <vorn/type_registry.h>
#include <vorn/vorn_error.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace vorn {
namespace {

using test::decodeValue;
using test::encodeValue;
using test::hex;
using test::messageOf;

struct Base : Record {
  std::optional<std::int64_t> id;
};
// The label is private, so its adapter goes through the getter and setter instead of a member
// pointer.
struct Derived : Base {
  std::string label() const { return _label; }
  void setLabel(std::string label) { _label = std::move(label); }

 private:
  std::string _label;
};

std::shared_ptr<RecordAdapter<Base>> baseAdapter(int typeId) {
  return std::make_shared<RecordAdapter<Base>>(typeId, std::vector{recordField(0, &Base::id)});
}
std::shared_ptr<RecordAdapter<Derived>> derivedAdapter(int typeId) {
  // &Base::id is a pointer to a member of Base, so Derived is named outright; otherwise the two
  // fields would have different record types and could not share one vector.
  return std::make_shared<RecordAdapter<Derived>>(
      typeId, std::vector{recordField<Derived>(0, &Base::id),
                          recordField<std::string, Derived>(
                              1, [](const Derived& d) { return d.label(); },
                              [](Derived& d, std::string v) { d.setLabel(std::move(v)); })});
}

// The stored id is the typeId plus 32 and has to fit one byte: 0 becomes 32 and 223 becomes 255,
// so 224 is refused. An id without an adapter, 33 here, gives null and no error.
TEST(TypeRegistry, TypeIdsAreShiftedAndLimited) {
  TypeRegistry registry;
  registry.registerAdapter(baseAdapter(0));
  registry.registerAdapter(test::idTrackerAdapter(223));
  EXPECT_EQ(registry.findAdapterForTypeId(32)->adapter->typeId(), 0);
  EXPECT_EQ(registry.findAdapterForTypeId(255)->adapter->typeId(), 223);
  EXPECT_EQ(registry.findAdapterForTypeId(33), nullptr);
  EXPECT_EQ(messageOf([&] { registry.registerAdapter(test::fileInfoAdapter(224)); }),
            "TypeId 224 not allowed.");
  EXPECT_EQ(messageOf([&] { registry.registerAdapter(test::fileInfoAdapter(-1)); }),
            "TypeId -1 not allowed.");
}

// Type byte 37 (5 + 32) shows that the first adapter still serves the id; the lookup by value
// shows that the refused one was not left registered under its class.
TEST(TypeRegistry, ASecondAdapterForATypeIdIsRefusedAndTheFirstStays) {
  TypeRegistry registry;
  registry.registerAdapter(test::idTrackerAdapter(5));
  EXPECT_EQ(messageOf([&] { registry.registerAdapter(test::fileInfoAdapter(5)); }),
            "There is already a TypeAdapter for typeId 5.");
  auto tracker = std::make_shared<test::IdTracker>();
  tracker->id = 1;
  EXPECT_EQ(encodeValue(tracker, &registry)[0], 37);
  EXPECT_EQ(registry.findAdapterForValue(test::FileInfo{}), nullptr);
}

// With only the Base adapter, a Derived is written as 33 (1 + 32) and its label has no field. Its
// own adapter then gives 34, although the one for Base came first and matches too.
TEST(TypeRegistry, ExactClassWinsOverAnEarlierBaseClass) {
  TypeRegistry registry;
  registry.registerAdapter(baseAdapter(1));
  auto derived = std::make_shared<Derived>();
  derived->id = 4;
  EXPECT_EQ(encodeValue(derived, &registry)[0], 33);  // through the base class
  registry.registerAdapter(derivedAdapter(2));
  derived->setLabel("own");
  Bytes bytes = encodeValue(derived, &registry);
  EXPECT_EQ(bytes[0], 34);
  auto back = decodeValue(bytes, &registry).asRecord<Derived>();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->id, 4);
  EXPECT_EQ(back->label(), "own");
}

TEST(BuiltinAdapters, DateTimesKeepMillisecondsAndTheirForm) {
  struct Case {
    const char* name;
    Value value;
    std::string bytes;
  };
  // DateTime counts microseconds, but the bytes hold whole milliseconds as a little-endian double,
  // rounded down: 500 gives 0.0 and -500 gives -1.0. The last byte is 1 for UTC, 0 for local time.
  // The big integer is a length, 3, and the text -12.
  const Case cases[] = {
      {"half a millisecond after the epoch", Value(DateTime{500, true}), "12 0000000000000000 01"},
      {"half a millisecond before the epoch", Value(DateTime{-500, true}), "12 000000000000F0BF 01"},
      {"local time", Value(DateTime::fromMillisecondsSinceEpoch(2, false)), "12 0000000000000040 00"},
      {"without time zone", Value(DateTimeWithoutTZ{2000}), "10 0000000000000040"},
      {"big integer", Value(BigInt(-12)), "11 03 2D3132"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encodeValue(c.value), hex(c.bytes));
    // Read back and written again, each keeps its type byte.
    EXPECT_EQ(encodeValue(decodeValue(hex(c.bytes))), hex(c.bytes));
  }
  EXPECT_EQ(decodeValue(hex("12 000000000000F0BF 01")), Value(DateTime{-1000, true}));
}

TEST(RecordCodec, FieldsAreReadByIndexWhateverTheirOrder) {
  auto registry = test::makeTestRegistry();
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::int64_t> userId;
    std::optional<std::string> name_;
  };
  // Hex 29 is typeId 9 plus 32, and the next byte counts the fields. The value of unknown field 9
  // still has to be consumed, or field 1 would not be found. In the third case the doubles are 1.0
  // and then 2.0, so userId ends as 2.
  const Case cases[] = {
      {"no fields", "29 00", std::nullopt, std::nullopt},
      {"unknown index ignored", "29 02 09 03 01 01 04 01000000 61", std::nullopt, "a"},
      {"index twice keeps the last", "29 02 00 01 000000000000F03F 00 01 0000000000000040", 2, std::nullopt},
      {"null field", "29 01 01 00", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto tracker = decodeValue(hex(c.bytes), &registry).asRecord<test::IdTracker>();
    ASSERT_TRUE(tracker);
    EXPECT_EQ(tracker->userId, c.userId);
    EXPECT_EQ(tracker->name, c.name_);
    EXPECT_EQ(tracker->id, std::nullopt);
  }
}

TEST(RecordCodec, NestedRecordsListsAndReadOnlyFieldsRoundTrip) {
  auto registry = test::makeTestRegistry();
  auto cover = std::make_shared<test::FileInfo>();
  cover->id = 1;
  cover->expiresAt = DateTime::fromMillisecondsSinceEpoch(1700000000000, false);
  cover->size = 2.5;
  auto folder = std::make_shared<test::Folder>();
  folder->files = {{cover, cover, cover}};
  folder->cover = cover;
  folder->hidden = true;
  Bytes bytes = encodeValue(folder, &registry);
  // Field 3, the files, is a general list of three records led by their type byte.
  Bytes files = hex("03 0A 03000000 24");
  // Hex 24 is the typeId of FileInfo, 4, plus 32.
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), files.begin(), files.end()), bytes.end());
  auto back = decodeValue(bytes, &registry).asRecord<test::Folder>();
  ASSERT_TRUE(back && back->files && back->cover);
  EXPECT_EQ(back->files->size(), 3u);
  EXPECT_EQ(back->cover->expiresAt, cover->expiresAt);
  EXPECT_EQ(back->cover->size, 2.5);
  EXPECT_TRUE(back->hidden);

  // An empty list field is null; a null element in a record list is a kind error.
  EXPECT_EQ(encodeValue(std::make_shared<test::Folder>(), &registry),
            hex("20 04 00 00 03 00 01 00 04 03 00"));
  EXPECT_EQ(messageOf([&] { decodeValue(hex("20 01 03 0A 01000000 00"), &registry); }),
            "Field 3 of vorn::test::Folder cannot hold a value of type List.");

  auto note = std::make_shared<test::SecretNote>();
  note->title = "t";
  note->secret = "never stored";
  // The count is 1 because the read-only field 6 is left out, not written as null. Older bytes
  // with a count of 2 still fill the secret.
  EXPECT_EQ(encodeValue(note, &registry), hex("2D 01 00 04 01000000 74"));
  auto old =
      decodeValue(hex("2D 02 00 04 01000000 74 06 04 02000000 7077"), &registry).asRecord<test::SecretNote>();
  EXPECT_EQ(old->secret, "pw");
}

}  // namespace
}  // namespace vorn
