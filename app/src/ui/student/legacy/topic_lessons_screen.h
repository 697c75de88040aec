#pragma once

#include "core/student/flows/legacy_lessons.h"
#include "ui/student/legacy/legacy_context.h"

#include <QWidget>

class QHBoxLayout;

namespace ovk {
class ElidedLabel;
}

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace ovk {
class AppBarWidget;
struct FileModel;
struct Quizz;
}  // namespace ovk

namespace ovk::student::legacy {

class GridWidget;

// "Oops! No lessons available." under a cloud, at the top of the page.
class ZeroLessonsScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit ZeroLessonsScreen(QWidget* parent = nullptr);
};

// The page of a subject without topics, its text centred vertically.
class ZeroTopicsScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit ZeroTopicsScreen(QWidget* parent = nullptr);
};

// The topic's documents ("Notes", "Quiz", "Syllabus", each when the topic has
// it, opening the notes viewer) and the filter toggles All, Video, Audio and
// Read notes.
class LessonsSortBar final : public QWidget {
  Q_OBJECT

 public:
  static inline const std::array<QString, 4> kFilters{QStringLiteral("all"), QStringLiteral("video"),
                                                      QStringLiteral("audio"), QStringLiteral("read notes")};

  LessonsSortBar(std::optional<QString> title, std::shared_ptr<FileModel> notes, std::shared_ptr<Quizz> quiz,
                 std::shared_ptr<FileModel> syllabus, std::function<void(const QString&)> onFilter,
                 LegacyContext context, QWidget* parent = nullptr);

  // Null when the topic has no such document.
  QPushButton* notesButton() const { return _notes; }
  QPushButton* quizButton() const { return _quiz; }
  QPushButton* syllabusButton() const { return _syllabus; }
  const std::array<QPushButton*, 4>& toggles() const { return _toggles; }
  const std::array<bool, 4>& selected() const { return _selected; }

 private:
  QPushButton* documentButton(const QString& icon, const QString& text, int width, const QString& suffix,
                              const QString& fallback, std::shared_ptr<FileModel> file);
  void select(std::size_t index);
  void resizeEvent(QResizeEvent* event) override;
  void placeFilters();
  void paintToggles();

  std::optional<QString> _title;
  std::function<void(const QString&)> _onFilter;
  LegacyContext _context;
  QPushButton* _notes = nullptr;
  QPushButton* _quiz = nullptr;
  QPushButton* _syllabus = nullptr;
  std::array<QPushButton*, 4> _toggles{};
  QWidget* _filters = nullptr;
  QHBoxLayout* _top = nullptr;
  QHBoxLayout* _below = nullptr;
  std::array<bool, 4> _selected{true, false, false, false};
};

// Holds the grid of the lessons (nothing for none).
class LessonsWidget final : public QWidget {
  Q_OBJECT

 public:
  LessonsWidget(LessonList lessons, LegacyContext context, QWidget* parent = nullptr);
  GridWidget* grid() const { return _grid; }

 private:
  GridWidget* _grid = nullptr;
};

// The lessons' part of the page, 5 above and below.
class LessonsContainer final : public QWidget {
  Q_OBJECT

 public:
  LessonsContainer(LessonList lessons, LegacyContext context, QWidget* parent = nullptr);
  LessonsWidget* lessons() const { return _lessons; }

 private:
  LessonsWidget* _lessons;
};

// One topic's lesson area: the sort bar over the lessons the filter keeps,
// or the no-lessons page below a gap.
class MainWidget final : public QWidget {
  Q_OBJECT

 public:
  MainWidget(std::shared_ptr<persisted::Topic> topic, LegacyContext context, QWidget* parent = nullptr);

  QString filter() const { return _filter; }
  // The topic's lessons for the filter, a copy in title order.
  LessonList getLessons() const;

  LessonsSortBar* sortBar() const { return _sortBar; }
  LessonsContainer* container() const { return _container; }
  ZeroLessonsScreen* zeroLessons() const { return _zero; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showLessons();
  void sizeGap();

  std::shared_ptr<persisted::Topic> _topic;
  LegacyContext _context;
  QString _filter;
  LessonsSortBar* _sortBar;
  QVBoxLayout* _column;
  QWidget* _gap = nullptr;
  LessonsContainer* _container = nullptr;
  ZeroLessonsScreen* _zero = nullptr;
};

// The legacy topic lessons page: the app bar titled with the active topic,
// then its MainWidget, or the no-topics page without an active topic.
// Opening it gives the lesson state the topic's lessons in grid order.
class LegacyTopicLessonsScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit LegacyTopicLessonsScreen(LegacyContext context, QWidget* parent = nullptr);

  AppBarWidget* appBar() const { return _bar; }
  MainWidget* main() const { return _main; }
  ZeroTopicsScreen* zeroTopics() const { return _zero; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void sync();

  LegacyContext _context;
  AppBarWidget* _bar;
  ElidedLabel* _title;
  QVBoxLayout* _body;
  MainWidget* _main = nullptr;
  std::shared_ptr<persisted::Topic> _mainTopic;
  ZeroTopicsScreen* _zero = nullptr;
};

}  // namespace ovk::student::legacy
