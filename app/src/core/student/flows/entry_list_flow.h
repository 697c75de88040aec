#pragma once

#include "core/errors/error_model.h"
#include "core/errors/result_error.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

namespace ovk::student {

// Puts the entries a refused removal took (`taken`: their indexes in
// `before`, the list the removal started from, ascending) back into
// `current`: each right after the nearest entry that preceded it in `before`
// and is still shown, or first when none is. An entry whose id is shown
// again (a newer load brought it back) is not added twice. Entries are
// matched by id; one without id never anchors another.
template <typename Entry>
void putBack(std::vector<Entry>& current, const std::vector<Entry>& before,
             const std::vector<std::size_t>& taken) {
  const auto shownAt = [&current](const QString& id) -> std::optional<std::size_t> {
    if (id.isEmpty()) return std::nullopt;
    for (std::size_t i = 0; i < current.size(); ++i)
      if (current[i].id == id) return i;
    return std::nullopt;
  };
  for (const std::size_t index : taken) {
    const Entry& entry = before[index];
    if (shownAt(entry.id)) continue;
    std::size_t at = 0;
    for (std::size_t j = index; j-- > 0;) {
      if (const auto anchor = shownAt(before[j].id)) {
        at = *anchor + 1;
        break;
      }
    }
    current.insert(current.begin() + static_cast<std::ptrdiff_t>(at), entry);
  }
}

// The signals and load state of a page's list, apart from its entry type.
class EntryListSignals : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(EntryListSignals)

 public:
  using QObject::QObject;

  bool loading() const { return _loading; }
  const std::optional<ErrorModel>& error() const { return _error; }

 Q_SIGNALS:
  void changed();
  // The server refused a removal; its entries are shown again.
  void removalRefused(const ovk::ErrorModel& error);

 protected:
  bool _loading = false;
  std::optional<ErrorModel> _error;
  quint64 _loads = 0;
};

// A page's list of entries: loaded from the server (a failed load keeps the
// entries and reports its error; only the newest load's answer counts), and
// removed from at once, before the server answers. A refused removal puts
// back only what it took, so a removal or load that finished meanwhile
// stands.
template <typename Entry>
class EntryListFlow : public EntryListSignals {
 public:
  using EntryListSignals::EntryListSignals;
  using ListTask = QCoro::Task<ResultError<std::vector<Entry>>>;
  using RemoveTask = QCoro::Task<ResultError<bool>>;

  const std::vector<Entry>& entries() const { return _entries; }

 protected:
  void startLoad(ListTask task) {
    _loading = true;
    _error.reset();
    const quint64 load = ++_loads;
    Q_EMIT changed();
    [](QPointer<EntryListSignals> guard, EntryListFlow* self, ListTask pending,
       quint64 load) -> QCoro::Task<void> {
      auto result = co_await std::move(pending);
      if (!guard || load != self->_loads) co_return;
      self->_loading = false;
      if (result.succeeded()) {
        // Moved, not copied: a list may hold any number of entries.
        self->_entries = std::move(result).value();
      } else {
        self->_error = result.error();
      }
      Q_EMIT self->changed();
    }(this, this, std::move(task), load);
  }

  // Takes every entry `matches` selects off the list at once, then sends
  // `request` (made only when `send` is set).
  void startRemoval(const std::function<bool(const Entry&)>& matches,
                    const std::function<RemoveTask()>& send) {
    std::vector<Entry> before = _entries;
    std::vector<std::size_t> taken;
    std::vector<Entry> kept;
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (matches(before[i])) {
        taken.push_back(i);
      } else {
        kept.push_back(before[i]);
      }
    }
    _entries = std::move(kept);
    Q_EMIT changed();
    if (!send) return;
    auto task = send();
    [](QPointer<EntryListSignals> guard, EntryListFlow* self, RemoveTask pending, std::vector<Entry> before,
       std::vector<std::size_t> taken) -> QCoro::Task<void> {
      const auto result = co_await std::move(pending);
      if (!guard || result.succeeded()) co_return;
      putBack(self->_entries, before, taken);
      Q_EMIT self->changed();
      Q_EMIT self->removalRefused(result.error());
    }(this, this, std::move(task), std::move(before), std::move(taken));
  }

 private:
  std::vector<Entry> _entries;
};

}  // namespace ovk::student
