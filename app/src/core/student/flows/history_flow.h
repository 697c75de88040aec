#pragma once

#include "core/models/history_entry.h"
#include "core/services/progress_service.h"
#include "core/student/flows/entry_list_flow.h"

namespace ovk::student {

// A profile's lesson history without widgets: the entries in the server's
// order and the removal of one entry.
class HistoryFlow final : public EntryListFlow<HistoryEntry> {
  Q_DISABLE_COPY_MOVE(HistoryFlow)

 public:
  explicit HistoryFlow(QString profileId, QObject* parent = nullptr);

  void load();
  // Every entry of the entry's lesson leaves the list at once; only the
  // entry's own id goes to the server, and nothing when it has none.
  void remove(const HistoryEntry& entry);

 private:
  QString _profileId;
  ProgressService _service;
};

}  // namespace ovk::student
