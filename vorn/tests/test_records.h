/*
 * Supplies the record classes and adapters that the tests share, and a registry holding all four.
 * The field indices and default typeIds are part of the bytes the tests spell out, so changing one
 * breaks those expectations. An adapter writes its fields in the order they are listed, not by
 * index: an empty Folder gives 0, 3, 1, 4.
 */
#pragma once

// Small record classes and adapters shared by the box store's tests.

#include <vorn/record_adapter.h>
#include <vorn/type_registry.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn::test {

// Optional members let a test tell a field that was absent or null from one that holds zero or an
// empty text.
struct IdTracker : Record {
  std::optional<std::int64_t> userId;
  std::optional<std::string> name;
  std::optional<std::int64_t> id;
};

struct FileInfo : Record {
  std::optional<std::int64_t> id;
  std::optional<std::string> name;
  std::optional<DateTime> expiresAt;
  std::optional<double> size;
};

// A missing list or cover is written as null, but hidden is a plain bool and is written even when
// false.
struct Folder : Record {
  std::optional<std::int64_t> id;
  std::optional<std::vector<std::shared_ptr<FileInfo>>> files;
  std::shared_ptr<FileInfo> cover;
  bool hidden = false;
};

struct SecretNote : Record {
  std::string title;
  std::string secret;  // read from old records, never written
};

inline std::shared_ptr<RecordAdapter<IdTracker>> idTrackerAdapter(int typeId = 9) {
  return std::make_shared<RecordAdapter<IdTracker>>(
      typeId, std::vector{recordField(0, &IdTracker::userId), recordField(1, &IdTracker::name),
                          recordField(2, &IdTracker::id)});
}

inline std::shared_ptr<RecordAdapter<FileInfo>> fileInfoAdapter(int typeId = 4) {
  return std::make_shared<RecordAdapter<FileInfo>>(
      typeId, std::vector{recordField(0, &FileInfo::id), recordField(1, &FileInfo::name),
                          recordField(8, &FileInfo::expiresAt), recordField(2, &FileInfo::size)});
}

inline std::shared_ptr<RecordAdapter<Folder>> folderAdapter(int typeId = 0) {
  return std::make_shared<RecordAdapter<Folder>>(
      typeId, std::vector{recordField(0, &Folder::id), recordField(3, &Folder::files),
                          recordField(1, &Folder::cover), recordField(4, &Folder::hidden)});
}

inline std::shared_ptr<RecordAdapter<SecretNote>> secretNoteAdapter(int typeId = 13) {
  return std::make_shared<RecordAdapter<SecretNote>>(
      typeId, std::vector{recordField(0, &SecretNote::title), readOnlyField(6, &SecretNote::secret)});
}

// A registry with every test adapter.
inline TypeRegistry makeTestRegistry() {
  // The default typeIds 0, 4, 9 and 13 have to stay distinct, since a second adapter for the same
  // id is refused with an error.
  TypeRegistry registry;
  registry.registerAdapter(folderAdapter());
  registry.registerAdapter(fileInfoAdapter());
  registry.registerAdapter(idTrackerAdapter());
  registry.registerAdapter(secretNoteAdapter());
  return registry;
}

}  // namespace vorn::test
