#pragma once

#include "core/admin/flows/billing_pages.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <QTableView>

#include <optional>

namespace ovk::admin {

// The rows of the billing list for a view: a transaction's cells are made
// when the view asks for them, so a page of any length costs what the screen
// holds. The active rows (see billingRow) link to the account details.
class BillingTableModel final : public QAbstractTableModel {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(BillingTableModel)

 public:
  enum Role {
    ActiveRole = Qt::UserRole + 1,  // the row's item is the link (bool)
  };
  static constexpr int kItemColumn = 1;

  explicit BillingTableModel(BillingPages* pages, QObject* parent = nullptr);

  // Shows the pages' transactions again, `current` the school's subscription now.
  void refresh(std::optional<Subscription> current);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  QStringList _headers;
  QPointer<BillingPages> _pages;
  std::optional<Subscription> _current;
  int _shownRows = 0;  // the rows the view knows of
};

// The billing table over its model: an active row's item is painted as a
// green text button and reports a click through linkClicked.
class BillingTableView final : public QTableView {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(BillingTableView)

 public:
  explicit BillingTableView(BillingTableModel* model, QWidget* parent = nullptr);

  BillingTableModel* billingModel() const { return _model; }
  int rowCount() const { return _model->rowCount(); }
  // Where row `row`'s link is, in the viewport (empty when it has none).
  QRect linkRect(int row) const;

 Q_SIGNALS:
  void linkClicked(int row);

 private:
  BillingTableModel* _model;
};

}  // namespace ovk::admin
