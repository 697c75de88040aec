#pragma once

#include "core/errors/error_model.h"
#include "core/models/subscription_api_records.h"
#include "core/services/subscription_api.h"

#include <QObject>

#include <array>
#include <optional>
#include <vector>

namespace ovk::student {

// The billing history without widgets: every subscription of the account as
// last loaded, paged on the client. A load that fails keeps the entries but
// reports its error; a successful one returns to page 1.
class BillingHistoryFlow final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(BillingHistoryFlow)

 public:
  static constexpr int kDefaultPageSize = 50;
  static constexpr std::array<int, 4> kPageSizes{10, 25, 50, 100};

  explicit BillingHistoryFlow(QObject* parent = nullptr);

  // Ignored while a load runs.
  void load();

  bool loading() const { return _loading; }
  const std::optional<ErrorModel>& error() const { return _error; }
  const std::vector<SubscriptionListEntry>& entries() const { return _entries; }
  int page() const { return _page; }
  int pageSize() const { return _pageSize; }
  int totalPages() const;
  int rangeStart() const;
  int rangeEnd() const;
  std::vector<SubscriptionListEntry> visibleEntries() const;

  // A size not offered changes nothing; any other returns to page 1.
  void setPageSize(int size);
  void first();
  void previous();
  void next();
  void last();

 Q_SIGNALS:
  void changed();

 private:
  void setPage(int page);

  SubscriptionApi _api;
  bool _loading = false;
  std::optional<ErrorModel> _error;
  std::vector<SubscriptionListEntry> _entries;
  int _page = 1;
  int _pageSize = kDefaultPageSize;
};

}  // namespace ovk::student
