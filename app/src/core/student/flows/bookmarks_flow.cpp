/*
 * Connects the shared list flow to the bookmarks service for one profile.
 */
#include "core/student/flows/bookmarks_flow.h"

namespace ovk::student {

BookmarksFlow::BookmarksFlow(QString profileId, QObject* parent)
    : EntryListFlow(parent), _profileId(std::move(profileId)) {}

void BookmarksFlow::load() { startLoad(_service.listForProfile(_profileId)); }

void BookmarksFlow::remove(const BookmarkEntry& entry) {
  const QString id = entry.id;
  // The list is matched by bookmark id, the service by lesson and profile; both callbacks hold
  // copies, independent of the entry reference.
  startRemoval([id](const BookmarkEntry& e) { return e.id == id; },
               [this, lessonId = entry.lessonId] { return _service.remove(lessonId, _profileId); });
}

}  // namespace ovk::student
