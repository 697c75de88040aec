#pragma once

#include "core/models/bookmark_entry.h"
#include "core/services/bookmarks_service.h"
#include "core/student/flows/entry_list_flow.h"

namespace ovk::student {

// A profile's bookmarks without widgets: the list in the server's order and
// the removal of one bookmark.
class BookmarksFlow final : public EntryListFlow<BookmarkEntry> {
  Q_DISABLE_COPY_MOVE(BookmarksFlow)

 public:
  explicit BookmarksFlow(QString profileId, QObject* parent = nullptr);

  void load();
  // Every bookmark with the entry's id leaves the list at once.
  void remove(const BookmarkEntry& entry);

 private:
  QString _profileId;
  BookmarksService _service;
};

}  // namespace ovk::student
