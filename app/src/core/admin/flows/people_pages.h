#pragma once

#include "core/admin/flows/people_api.h"
#include "core/errors/error_model.h"
#include "core/services/paged_rows.h"

#include <QObject>
#include <QSet>

#include <optional>
#include <vector>

namespace ovk::admin {

// The state of a students' or teachers' list page: one server page of people
// at a time, their status switches and deletions. A page counts as shown only
// once its load succeeded; of overlapping loads only the one started last
// applies its answer. A row's switch is busy while its request runs, and a
// record without an id sends nothing. A change that got no answer (a
// time-out, a lost connection) may have been applied: the page is read again
// and the server's state decides what shows. A delete may be applied after
// that read: the person's next delete reads the page first, and one gone
// from it counts as deleted.
class PeoplePages : public QObject {
  Q_OBJECT

 public:
  explicit PeoplePages(PeopleApi api, QObject* parent = nullptr);

  bool loading() const { return _list.loading(); }
  int page() const { return _list.page(); }
  const std::vector<PeopleRow>& rows() const { return _list.rows(); }
  const std::optional<Paginated>& paginated() const { return _list.paginated(); }
  // The page count for the page-number bar (1 when unknown).
  int lastPage() const { return _list.lastPage(); }
  // Whether the switch of the person with `id` waits for its answer.
  bool statusBusy(const QString& id) const { return _statusBusy.contains(id); }

  // Loads `page`; finishes when its answer has been applied or dropped.
  QCoro::Task<void> load(int page);
  // Shows the new status at once and puts it back when the server refuses.
  // False when nothing was sent (no id, or a request for it still running).
  bool setStatus(const QString& id, bool status);
  // Removes the row once the server has deleted the person; true then.
  QCoro::Task<bool> remove(QString id);

 Q_SIGNALS:
  // Anything changed (the loading flag, the paging, the rows).
  void changed();
  // Besides changed(), for a view of the rows: all of them are new, the one
  // at `index` has left, the one at `index` shows something else.
  void rowsReplaced();
  void rowRemoved(int index);
  void rowChanged(int index);
  void failed(const ErrorModel& error);
  // A delete got no answer and the person still shows on the page read again.
  void removalUnknown(const ErrorModel& error);

 private:
  PeopleRow* row(const QString& id);
  int indexOf(const QString& id) const;

  PeopleApi _api;
  service::PagedRows<PeopleRow> _list;
  QSet<QString> _statusBusy;
  // The people whose delete got no answer while they still showed.
  QSet<QString> _removalUnknown;
};

}  // namespace ovk::admin
