#pragma once

#include "core/models/lookups/lesson.h"
#include "core/models/lookups/lesson_media.h"
#include "core/models/lookups/program_option.h"
#include "core/models/lookups/topic.h"
#include "core/models/lookups/unit.h"
#include "core/student/flows/route_args.h"
#include "core/student/flows/topic_lessons_flow.h"
#include "ui/student/student_context.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QFrame;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace ovk {
class LazyGrid;
}  // namespace ovk

namespace ovk::student::curriculum {

class TopicMediaPaneHost;

// The medium filter over the browser's lesson cards: `all` keeps every
// lesson; any other keeps a lesson only if at least one of its media is of
// precisely that type (so `video` leaves out a lesson with AI video alone).
enum class MediaFilter { all, video, videoAi, audio, audioAi, notes, notesAi };

struct MediaFilters {
  static constexpr MediaFilter kOrder[] = {MediaFilter::all,    MediaFilter::video,   MediaFilter::videoAi,
                                           MediaFilter::audio,  MediaFilter::audioAi, MediaFilter::notes,
                                           MediaFilter::notesAi};
  static QString label(MediaFilter filter);
  static bool aiMark(MediaFilter filter);
  static bool passes(MediaFilter filter, const catalogue::Lesson& lesson);
  static std::vector<catalogue::Lesson> apply(MediaFilter filter,
                                              const std::vector<catalogue::Lesson>& lessons);
};

// The topic-lessons browser ("/topic-lessons") of one unit of a level: the
// sidebar with the level menu, the unit chooser, the topic download button
// and the unit's topics, and the selected topic's lessons as cards that
// filter by medium, or the topic's notes or syllabus in their place. What it
// loads and which answers count is its flow's (TopicLessonsFlow); the page
// syncs its widgets to the flow and keeps the filter.
class TopicLessonsScreen final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(TopicLessonsScreen)

 public:
  static constexpr int kSidebarWidth = 280;
  static constexpr int kCardHeight = 60;
  static constexpr int kCardGap = 12;

  TopicLessonsScreen(StudentContext context, TopicLessonsArgs args, QWidget* parent = nullptr);
  ~TopicLessonsScreen() override;

  // 3 columns from 1100 wide, 2 from 720, else 1.
  static int columnsFor(int width);
  // The card's icon: video, then audio, then notes, else a play arrow.
  static QString primaryIcon(const catalogue::Lesson& lesson);
  static bool hasAiVariant(const catalogue::Lesson& lesson);
  static QString mediaTitle(const LessonMedia& media);

  const std::vector<catalogue::Topic>& topics() const { return _flow->topics(); }
  bool topicsLoading() const { return _flow->topicsLoading(); }
  const std::optional<catalogue::Topic>& selectedTopic() const { return _flow->selectedTopic(); }
  const std::vector<Unit>& units() const { return _flow->units(); }
  const Unit& activeUnit() const { return _flow->activeUnit(); }
  const std::vector<ProgramLevel>& siblingLevels() const { return _flow->siblingLevels(); }
  MediaFilter filter() const { return _filter; }
  const std::optional<LessonMedia>& topicMedia() const { return _flow->topicMedia(); }
  std::vector<catalogue::Lesson> visibleLessons() const;
  QWidget* mainPane() const;
  // The columns of the lesson grid shown, 0 without one.
  int lessonColumns() const;

  void selectTopic(const catalogue::Topic& topic) { _flow->selectTopic(topic); }
  void selectUnit(const Unit& unit) { _flow->selectUnit(unit); }
  void onLevelChanged(const ProgramLevel& level) { _flow->changeLevel(level); }
  void reloadPage() { _flow->reloadPage(); }
  void onLessonTap(const catalogue::Lesson& lesson);
  void setFilter(MediaFilter filter);
  void openTopicMedia(const LessonMedia& media) { _flow->openTopicMedia(media); }
  void closeTopicMedia() { _flow->closeTopicMedia(); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The level's name and menu, the unit picker with the download button, and
  // the place of the topics list.
  QWidget* buildSidebar();
  QWidget* buildMainPane();
  QHBoxLayout* buildFilterBar(QWidget* lessons);
  QFrame* buildFilterChips(QWidget* lessons);
  void openBrowser(const TopicLessonsArgs& args);
  void goBack();
  void sync();
  void syncSidebar();
  void syncMain();
  void syncChips();
  [[nodiscard]] bool syncTopicMedia();
  void syncLessons();
  LazyGrid* lessonsGrid(const QString& topicId, std::vector<std::size_t> shown, QWidget* pane);

  StudentContext _context;
  TopicLessonsFlow* _flow;  // a child: it goes with the page
  MediaFilter _filter = MediaFilter::all;
  // Set by a navigating action until the page shows again, so a double
  // click opens one page.
  bool _navigating = false;

  struct Sidebar;
  struct Main;
  std::unique_ptr<Sidebar> _sidebar;
  std::unique_ptr<Main> _main;
};

}  // namespace ovk::student::curriculum
