#pragma once

#include "core/admin/flows/people_import.h"
#include "core/errors/custom_snack_bar_type.h"
#include "ui/admin/people/people_side.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QTableWidget;
class QVBoxLayout;

namespace ovk {
class ActionButton;
class PopupForm;
}  // namespace ovk

namespace ovk::admin {

// What the list tells once the import dialog has closed.
struct ImportReport {
  QString title;
  QString message;
  CustomSnackBarType type;
  bool sessionEnded = false;  // the import stopped because the session ended
};

// The content of the CSV import dialog. "Pick a File" reads the file off the
// UI thread and shows a preview: the required columns, how many people are
// ready, the first rows that will not be sent with their lines and why, and
// the first rows of the file with their passwords masked. A file that cannot
// be imported replaces the preview with why, naming the file. "Import" sends the
// ready rows with a progress line and stops at the first failure, or after
// the row in flight when Cancel or Escape is pressed; the rows shown then tell
// their outcomes, the dialog how many were added, and "Import" goes on with
// the rows not created yet. The dialog closes once everyone who could be sent
// was created.
// What it shows is refreshed at most ten times a second and costs the same
// whatever the file's length.
class CsvImportPanel : public QWidget {
  Q_OBJECT

 public:
  // The first rows of a file that the preview shows.
  static constexpr int kPreviewRows = 50;
  // How many of the rows that will not be sent are listed by line.
  static constexpr int kListedSkipped = 10;

  explicit CsvImportPanel(PeopleSide side, QWidget* parent = nullptr);

  PeopleImport& import() { return _import; }
  // Everyone created since the dialog opened, over every file.
  int createdTotal() const { return _createdBefore + _import.created(); }
  // The people of the files imported from that were ready to be sent.
  int meantTotal() const;
  // What the import came to, told by the list when the dialog closes;
  // nothing when nobody was created.
  std::optional<ImportReport> report() const;
  bool busy() const { return _reading || _import.running(); }
  bool reading() const { return _reading; }
  // The picked file, once read.
  const CsvFile* file() const { return _file.get(); }
  QLabel* progressLabel() const { return _progress; }
  QLabel* summaryLabel() const { return _summary; }
  QLabel* skippedLabel() const { return _skipped; }
  QLabel* messageLabel() const { return _message; }
  QTableWidget* rowsTable() const { return _rows; }
  ActionButton* importButton() const { return _importButton; }
  // All of the panel but "Import", scrolling once the window has no more room.
  QScrollArea* scrollArea() const { return _scroll; }
  // Where failure snack bars go (the page behind the dialog).
  void setSnackHost(QWidget* host) { _snackHost = host; }

  void pickFile();
  void startImport();
  // Stops a running import after the row in flight.
  void cancelImport();

 Q_SIGNALS:
  void busyChanged(bool busy);
  // Every row that could be sent was created, none refused.
  void imported();

 private:
  static QTableWidget* columnsHeader(const QStringList& required);
  void addStatusLines(QVBoxLayout* column);
  QTableWidget* rowsTable(const QStringList& required);
  void fitColumns();
  void sync();
  // The first rows of the new file and the text of its skipped rows.
  void fillPreview(const QString& skipped);
  void showMessage(const QStringList& lines);
  // Tells why a run ended early, in the dialog and, for a failure of the
  // server or the session, in a snack bar.
  void tellStop();
  // Counts who the shown file's import created and lets the file go.
  void forgetFile();
  // A picked file that cannot be imported: what showed of the one before goes.
  void refuse(const QString& path, const ErrorModel& error);

  PeopleSide _side;
  PeopleImport _import;
  std::shared_ptr<const CsvFile> _file;
  QString _fileName;
  QTimer _refresh;
  int _createdBefore = 0;
  int _meantBefore = 0;
  // Whether "Import" ran on the file shown.
  bool _fileImported = false;
  bool _reading = false;
  QLabel* _progress;
  QLabel* _summary;
  QLabel* _skipped;
  QLabel* _message;
  QTableWidget* _rows;
  QScrollArea* _scroll;
  ActionButton* _importButton;
  QWidget* _snackHost = nullptr;
};

class AddStudentsFromCSVFile final : public CsvImportPanel {
  Q_OBJECT

 public:
  explicit AddStudentsFromCSVFile(QWidget* parent = nullptr)
      : CsvImportPanel(PeopleSide::forStudents(), parent) {}
};

class AddTeachersFromCSVFile final : public CsvImportPanel {
  Q_OBJECT

 public:
  explicit AddTeachersFromCSVFile(QWidget* parent = nullptr)
      : CsvImportPanel(PeopleSide::forTeachers(), parent) {}
};

// Opens the side's import dialog over `parent`, kept inside its window;
// when it closes, `onClosed` gets what the import came to.
PopupForm* openCsvImportDialog(const PeopleSide& side, QWidget* parent,
                               std::function<void(std::optional<ImportReport>)> onClosed);

}  // namespace ovk::admin
