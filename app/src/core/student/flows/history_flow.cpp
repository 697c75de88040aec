/*
 * Ties the shared entry list of EntryListFlow to one profile: loading hands it the service's
 * history request, removal a test for the entries to drop and the request to send.
 */
#include "core/student/flows/history_flow.h"

namespace ovk::student {

HistoryFlow::HistoryFlow(QString profileId, QObject* parent)
    : EntryListFlow(parent), _profileId(std::move(profileId)) {}

void HistoryFlow::load() { startLoad(_service.getHistory(_profileId)); }

void HistoryFlow::remove(const HistoryEntry& entry) {
  const QString lessonId = entry.lessonId;
  std::function<RemoveTask()> send;
  if (!entry.id.isEmpty()) send = [this, id = entry.id] { return _service.deleteHistoryEntry(id); };
  startRemoval([lessonId](const HistoryEntry& e) { return e.lessonId == lessonId; }, send);
}

}  // namespace ovk::student
