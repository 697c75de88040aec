#pragma once

#include "ui/student/legacy/legacy_context.h"

#include <QComboBox>
#include <QFrame>
#include <QScrollArea>
#include <QToolButton>

#include <memory>
#include <vector>

class QLabel;
class QMenu;

class QVBoxLayout;

namespace ovk {
class LazyGrid;
class ProgressBar;
class SubjectDownloadButton;
struct Subject;
namespace persisted {
struct Topic;
}
}  // namespace ovk

namespace ovk::student::legacy {

// The active class's name and the "Change Class" menu of every class;
// choosing one makes it active with its first subject.
class ClassesDrawTileWidget final : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kMenuOffset = 60;

  explicit ClassesDrawTileWidget(LegacyContext context, QWidget* parent = nullptr);

  QLabel* title() const { return _title; }
  QToolButton* menuButton() const { return _button; }
  // A new menu of the classes (what a press opens).
  QMenu* makeMenu();

 private:
  void sync();

  LegacyContext _context;
  QLabel* _title;
  QToolButton* _button;
};

// The "Select subject" drop-down of the active class's subjects and the
// subject's download button; nothing without an active subject.
class SubjectDrawerDropdown final : public QFrame {
  Q_OBJECT

 public:
  explicit SubjectDrawerDropdown(LegacyContext context, QWidget* parent = nullptr);

  QComboBox* selector() const { return _selector; }
  // Where the subject's download button goes.
  QWidget* downloadSlot() const { return _downloadBox; }

 private:
  void sync();
  void choose(int index);
  // The download button of this subject of this class, made anew only when
  // they change.
  void placeDownloadButton(const Subject& subject, qint64 classId);

  LegacyContext _context;
  QComboBox* _selector;
  QFrame* _downloadBox;
  QPointer<SubjectDownloadButton> _download;
  std::pair<qint64, qint64> _downloadFor{-1, -1};
};

// One row of the topic list: the title over the share of its lessons in the
// history; a tap makes it the active topic and shows its lessons.
class LegacyTopicRow final : public QFrame {
  Q_OBJECT

 public:
  LegacyTopicRow(const QString& title, double progress, bool active, QWidget* parent = nullptr);

  ProgressBar* bar() const { return _bar; }
  bool isActive() const { return _active; }
  bool isHovered() const { return _hovered; }

 Q_SIGNALS:
  void tapped();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void paintBackground();

  bool _active;
  bool _hovered = false;
  ProgressBar* _bar;
};

// The active subject's topics, each a LegacyTopicRow made only while near the
// view, so a subject of any number of topics shows at once.
class TopicDrawerTile final : public QFrame {
  Q_OBJECT

 public:
  explicit TopicDrawerTile(LegacyContext context, QWidget* parent = nullptr);

  // The rows made now, in the topics' order.
  QList<LegacyTopicRow*> rows() const;
  LazyGrid* list() const { return _list; }

 private:
  void sync();
  LegacyTopicRow* makeRow(const std::shared_ptr<persisted::Topic>& topic, QWidget* parent);

  LegacyContext _context;
  LazyGrid* _list;
  std::vector<std::shared_ptr<persisted::Topic>> _topics;  // the subject's, without empty entries
  std::shared_ptr<persisted::Topic> _active;
};

// The legacy flow's drawer: the class tile and the subject drop-down above,
// the topic list below (four times as tall), 350 wide on grey. After every
// rebuild it checks whether the download queue completed without failures
// while its dialog is not shown; then it says "Download Complete" and empties
// the finished list, so it is said once.
class StudentAppSidebar final : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kWidth = 350;
  static constexpr std::chrono::seconds kCompleteSnackDuration{10};

  explicit StudentAppSidebar(LegacyContext context, QWidget* parent = nullptr);

  ClassesDrawTileWidget* classes() const { return _classes; }
  SubjectDrawerDropdown* subjects() const { return _subjects; }
  TopicDrawerTile* topics() const { return _topics; }

 private:
  void checkDownloadsComplete();

  LegacyContext _context;
  ClassesDrawTileWidget* _classes;
  SubjectDrawerDropdown* _subjects;
  TopicDrawerTile* _topics;
};

}  // namespace ovk::student::legacy
