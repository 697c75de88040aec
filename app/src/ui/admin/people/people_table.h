#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <QTableView>

namespace ovk::admin {

class PeoplePages;

// The rows of a people page for a view: the names and the side's details as
// text, then each row's status and its delete action. The view asks only for
// the rows it shows, so a page of any length costs what the screen holds.
class PeopleTableModel final : public QAbstractTableModel {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(PeopleTableModel)

 public:
  enum Role {
    StatusRole = Qt::UserRole + 1,  // the row's status (bool)
    StatusEnabledRole,              // whether its switch takes a press (bool)
  };

  // `headers` end with the status and the delete columns.
  PeopleTableModel(QStringList headers, PeoplePages* pages, QObject* parent = nullptr);

  int statusColumn() const { return static_cast<int>(_headers.size()) - 2; }
  int deleteColumn() const { return static_cast<int>(_headers.size()) - 1; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  QStringList _headers;
  QPointer<PeoplePages> _pages;
  int _shownRows = 0;  // the rows the view knows of
};

// The table of a people page over its model: rows 40 high; a row's switch
// and delete button are painted and report a click through the signals. It
// asks for the height of its rows, up to a page of fifteen, so that a page
// shows whole (the page around it scrolls); a longer reply scrolls inside it.
class PeopleTableView final : public QTableView {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(PeopleTableView)

 public:
  static constexpr int kRowHeight = 40;

  PeopleTableView(PeopleTableModel* model, QWidget* parent = nullptr);

  PeopleTableModel* peopleModel() const { return _model; }
  int rowCount() const { return _model->rowCount(); }
  // Where row `row`'s switch and delete button are, in the viewport.
  QRect switchRect(int row) const;
  QRect deleteRect(int row) const;

  QSize minimumSizeHint() const override;

 Q_SIGNALS:
  void statusToggled(int row);
  void deleteClicked(int row);

 private:
  PeopleTableModel* _model;
};

}  // namespace ovk::admin
