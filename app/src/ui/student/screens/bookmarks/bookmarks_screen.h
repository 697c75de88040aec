#pragma once

#include "core/models/bookmark_entry.h"
#include "ui/student/shared/components/entry_page_parts.h"

namespace ovk::student {

class BookmarksFlow;

// The lessons a learner profile bookmarked ("/bookmarks"), fetched each time
// the page opens: a row opens its lesson in the player, its button removes
// the bookmark at once (it comes back when the server refuses).
class BookmarksScreen final : public EntryListPage {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(BookmarksScreen)

 public:
  static constexpr int kMaxListWidth = 720;
  static constexpr int kRowSpacing = 12;

  BookmarksScreen(StudentContext context, ProfileCard card, QWidget* parent = nullptr);

  BookmarksFlow* flow() const { return _flow; }

  // The row's line under the lesson name: unit, topic and "Saved <date>",
  // the empty ones left out, joined by " · ".
  static QString subtitle(const BookmarkEntry& entry);

 protected:
  QWidget* content(QWidget* body) override;

 private:
  void onRemove(const BookmarkEntry& entry);
  void openInPlayer(const BookmarkEntry& entry);

  BookmarksFlow* _flow;
};

}  // namespace ovk::student
