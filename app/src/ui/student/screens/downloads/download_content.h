#pragma once

#include "core/student/flows/content_download_flow.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QHBoxLayout;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace ovk {

class AppScope;

// A table of step and file results: "Name", "Description" and "Status"
// ("Ok" in green, "Failed" in red); it scrolls.
class AllStats final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(AllStats)

 public:
  explicit AllStats(const std::vector<student::DownloadStats>& stats, QWidget* parent = nullptr);
  QTableWidget* table() const { return _table; }

 private:
  QTableWidget* _table;
};

// The page "/download": one subject's files fetched step by step, with the
// results on request. Closes (through `close`) with the success snack bar
// once every file is on disk.
class DownloadContent final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DownloadContent)

 public:
  DownloadContent(AppScope& scope, qint64 classId, qint64 subjectId, std::function<void()> close,
                  QWidget* parent = nullptr);
  ~DownloadContent() override;

  const student::DownloadContentFlow& flow() const { return *_flow; }
  bool statsShown() const { return _showStats; }
  bool failedShown() const { return _showFailed; }
  QWidget* body() const { return _body; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QHBoxLayout* resultsRow(QWidget* panel);
  QWidget* resultsBox(QWidget* panel);
  void scheduleSync();
  void sync();
  QWidget* bodyFor(const std::optional<QString>& step);
  QWidget* spacePrompt();
  QWidget* errorBody();
  void syncResults();
  void run(bool again);
  void leave();
  std::vector<student::DownloadStats> failedStats() const;

  QPointer<AppScope> _scope;
  std::function<void()> _close;
  student::DownloadContentFlow* _flow;
  bool _started = false;
  bool _running = false;
  bool _syncScheduled = false;
  bool _showStats = false;
  bool _showFailed = false;
  std::optional<QString> _bodyStep;
  QString _shownTable;  // which table the box holds: "", "failed" or "all", with its row count
  QVBoxLayout* _bodyLayout;
  QWidget* _body = nullptr;
  QPushButton* _stats;
  QPushButton* _failed;
  QWidget* _tableBox;
  QVBoxLayout* _tableLayout;
};

}  // namespace ovk
