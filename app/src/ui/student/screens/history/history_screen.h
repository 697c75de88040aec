#pragma once

#include "core/models/history_entry.h"
#include "ui/student/shared/components/entry_page_parts.h"

namespace ovk::student {

class HistoryFlow;

// A learner profile's lesson history ("/history") as cards: status,
// progress, dates and time spent, "Review lesson" or "Resume lesson" to open
// it in the player, and a close mark that removes every card of that lesson
// at once (they come back when the server refuses).
class HistoryScreen final : public EntryListPage {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(HistoryScreen)

 public:
  static constexpr int kSideMargin = 40;
  static constexpr int kTopMargin = 32;
  static constexpr int kCardSpacing = 18;

  HistoryScreen(StudentContext context, ProfileCard card, QWidget* parent = nullptr);

  HistoryFlow* flow() const { return _flow; }

  // Cards to a row for the width inside the page's margins.
  static int columnsFor(int width);

 protected:
  QWidget* content(QWidget* body) override;

 private:
  void onDelete(const HistoryEntry& entry);
  void onView(const HistoryEntry& entry);
  void onRenewTap();

  HistoryFlow* _flow;
};

}  // namespace ovk::student
