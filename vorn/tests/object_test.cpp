/*
 * Runs objects that know their box, and lists that refer to them by key, against a store that can
 * be closed and reopened. Putting an object binds it to a box and key, which is what lets it save
 * itself; replacing or deleting it breaks that tie and takes it out of the lists that hold it.
 * Lists find their objects through the open box of the name they were given. After each reopening
 * the adapters are registered again before a box is opened.
 */
#include "object/vorn_list.h"
#include "store_test_env.h"

#include <vorn/record_adapter.h>
#include <vorn/vorn_object.h>

namespace vorn::test {
namespace {

struct Lesson : VornObject {
  std::optional<std::int64_t> id;
  std::optional<std::string> title;
};

// Holds a list of lessons of another box.
struct Course : Record {
  VornListPtr lessons;
};

class CourseAdapter : public TypeAdapter<Course> {
 public:
  // Has to differ from the 1 used for Lesson, since both adapters are registered with the same
  // store.
  int typeId() const override { return 2; }
  std::shared_ptr<Course> read(BinaryReader& reader) const override {
    auto course = std::make_shared<Course>();
    // Must mirror `write`: one value, the list. The list comes back with its keys and looks its
    // objects up later.
    course->lessons = reader.read().get<VornListPtr>();
    return course;
  }
  void write(BinaryWriter& writer, const Course& course) const override {
    writer.write(Value(course.lessons));
  }
};

std::shared_ptr<Lesson> lesson(std::int64_t id) {
  auto l = std::make_shared<Lesson>();
  l->id = id;
  l->title = "lesson " + std::to_string(id);
  return l;
}

class ObjectTest : public StoreFixture {
 protected:
  // The base fixture has already made `store` by the time this body runs.
  ObjectTest() { registerAdapters(); }
  void registerAdapters() {
    store->registerAdapter(std::make_shared<RecordAdapter<Lesson>>(
        1, std::vector{recordField(0, &Lesson::id), recordField(1, &Lesson::title)}));
    store->registerAdapter(std::make_shared<CourseAdapter>());
  }
  // The box name must match the one the lists below are built with, or they would not find their
  // objects.
  Box<std::shared_ptr<Lesson>> lessons() { return await(store->openBox<std::shared_ptr<Lesson>>("lessons")); }
};

TEST_F(ObjectTest, SaveStoresAgainUnderTheSameKey) {
  auto fresh = lesson(1);
  // A new object has no box or key yet, so there is nowhere to save it to.
  EXPECT_EQ(errorOf(fresh->save()), "VornError: This object is currently not in a box.");

  {
    auto box = lessons();
    await(box.put("a", fresh));
    EXPECT_EQ(fresh->box(), box.core().get());
    EXPECT_EQ(fresh->key(), Key("a"));
    fresh->title = "changed";
    await(fresh->save());
    EXPECT_EQ(fresh->key(), Key("a")) << "still bound";
    // Saving writes a second frame under "a", which turns the first one into garbage.
    EXPECT_EQ(box.core()->keystore().deletedEntries(), 1);
    await(box.close());
  }
  reopenStore();
  registerAdapters();
  // Once its box is gone the object is in none.
  EXPECT_EQ(fresh->box(), nullptr);
  EXPECT_EQ(errorOf(fresh->save()), "VornError: This object is currently not in a box.");

  auto box = lessons();
  auto loaded = box.get("a");
  EXPECT_EQ(loaded->title, "changed");
  EXPECT_EQ(loaded->key(), Key("a")) << "objects read from the file are bound too";
  loaded->title = "changed again";
  await(loaded->save());
  // Saving keeps the same instance in the box instead of making a copy.
  EXPECT_EQ(box.get("a"), loaded);
  await(box.close());
  reopenStore();
  registerAdapters();
  EXPECT_EQ(lessons().get("a")->title, "changed again");
}

// An object keeps its key in a few bytes, a long text on the heap.
TEST_F(ObjectTest, ObjectsKeepKeysOfEveryKindAndLength) {
  auto box = lessons();
  const Key keys[] = {Key(0),
                      Key(Key::kMaxInt),
                      Key(""),
                      Key(std::string(15, 'k')),
                      Key(std::string(16, 'k')),
                      Key(std::string(255, 'k')),
                      Key("\xC3\xA9t\xC3\xA9")};
  std::vector<std::shared_ptr<Lesson>> objects;
  for (const auto& key : keys) {
    SCOPED_TRACE(key.toString());
    // The id is the object's index in `objects`, which follows the order of `keys`.
    objects.push_back(lesson(static_cast<std::int64_t>(objects.size())));
    await(box.put(key, objects.back()));
    EXPECT_EQ(objects.back()->key(), key);
    await(objects.back()->save());
  }
  // Same key as objects[4], given to a new object: the old one loses its key, while its neighbour
  // with the 255-character text must keep its own.
  await(box.put(Key(std::string(16, 'k')), lesson(99)));
  EXPECT_EQ(objects[4]->key(), std::nullopt) << "replaced";
  EXPECT_EQ(objects[5]->key(), Key(std::string(255, 'k')));
}

// Each refused write is reported through its own result. The object stays in its first box until
// another one replaces it under key 1.
TEST_F(ObjectTest, ReplacedObjectIsUnboundAndBindingErrorsFailTheWrite) {
  auto box = lessons();
  auto first = lesson(1);
  await(box.put(1, first));
  EXPECT_NE(errorOf(box.put(2, first)).find("two different keys"), std::string::npos);
  auto other = await(store->openBox<std::shared_ptr<Lesson>>("other"));
  EXPECT_NE(errorOf(other.put(1, first)).find("two different boxes"), std::string::npos);

  await(box.put(1, lesson(2)));
  EXPECT_EQ(first->box(), nullptr);
  EXPECT_EQ(first->key(), std::nullopt);
}

TEST_F(ObjectTest, ListResolvesPresentKeysAndWritesWhatItHolds) {
  auto box = lessons();
  await(box.putAll({{3, lesson(3)}, {9, lesson(9)}}));
  // Key 7 is not in the box. The list skips it, so index 1 is the lesson with id 9, and 7 is also
  // left out when the list is written.
  auto list = std::make_shared<VornListImpl>("lessons", std::vector<Key>{3, 7, 9}, store.get());
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ(std::dynamic_pointer_cast<Lesson>((*list)[1])->id, 9);
  EXPECT_EQ(list->keysToWrite(), (std::vector<Key>{3, 9}));

  auto courses = await(store->openBox<std::shared_ptr<Course>>("courses"));
  auto course = std::make_shared<Course>();
  course->lessons = list;
  await(courses.put(0, course));
  await(courses.close());
  await(box.close());

  reopenStore();
  registerAdapters();
  auto reopenedCourses = await(store->openBox<std::shared_ptr<Course>>("courses"));
  auto stored = std::dynamic_pointer_cast<VornListImpl>(reopenedCourses.get(0)->lessons);
  ASSERT_NE(stored, nullptr);
  // The lessons box has not been opened in this store yet, so reading a course must work without
  // it and leave the list with bare keys.
  EXPECT_FALSE(stored->isResolved());
  EXPECT_EQ(stored->storedKeys(), (std::vector<Key>{3, 9}));
}

TEST_F(ObjectTest, ListErrorsAndInvalidation) {
  // Built before its box is open, which is allowed; the error comes at the first use that needs
  // the objects. The same list works once the box is open, so a failed lookup does not stick.
  auto list = std::make_shared<VornListImpl>("lessons", std::vector<Key>{1, 2}, store.get());
  try {
    list->size();
    // Reached if nothing was thrown, so a missing error fails the test.
    FAIL();
  } catch (const VornError& e) {
    EXPECT_EQ(e.message(), "To use this list, you have to open the box \"lessons\" first.");
  }
  auto box = lessons();
  await(box.putAll({{1, lesson(1)}, {2, lesson(2)}}));
  EXPECT_EQ(list->size(), 2u);
  try {
    // The lesson is in no box, so the list would have no key to write for it.
    list->add(lesson(5));
    FAIL();
  } catch (const VornError& e) {
    EXPECT_EQ(e.message(), "VornObjects needs to be in the box \"lessons\".");
  }
  await(box.deleteAll({1}));
  ASSERT_EQ(list->size(), 1u) << "a deleted object leaves the list";
  // The list closes the gap: what was at index 1 is now at index 0.
  EXPECT_EQ(std::dynamic_pointer_cast<Lesson>((*list)[0])->id, 2);
  list->setLength(0);
  EXPECT_TRUE(list->isEmpty());
  // The tie is kept on both sides, so emptying the list must also make the object forget it.
  EXPECT_FALSE(box.get(2)->isInVornList(list.get()));
}

TEST_F(ObjectTest, LoadedObjectIsBoundWhileHeldAndUnboundWhenReplaced) {
  {
    auto box = lessons();
    await(box.putAll({{1, lesson(1)}, {2, lesson(2)}}));
    await(box.close());
  }
  reopenStore();
  registerAdapters();
  auto box = lessons();
  auto first = box.get(1);
  EXPECT_EQ(first->box(), box.core().get());
  EXPECT_EQ(first->key(), Key(1));
  auto list = std::make_shared<VornListImpl>("lessons", std::vector<Key>{1, 2}, store.get());
  // Asking for the size makes the list look up its objects, before the replacement below.
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0], first) << "the list holds the object the box gives";

  await(box.put(1, lesson(10)));
  EXPECT_EQ(first->box(), nullptr);
  // The list does not pick up the new lesson under key 1; what remains is the one under key 2.
  EXPECT_EQ(list->size(), 1u) << "the replaced object leaves the list";
  EXPECT_EQ(box.get(1)->id, 10);
}

}  // namespace
}  // namespace vorn::test
