#pragma once

// Pieces the bookmarks and history pages share: the page frame (header over
// the tiled ground) and the centred empty state.

#include "core/models/profile_card.h"
#include "ui/shared/components/replaced_views.h"
#include "ui/shared/components/style/theme.h"
#include "ui/student/student_context.h"

#include <QWidget>

namespace ovk::student {

class EntryListSignals;
class LessonOpening;
struct LessonBreadcrumb;

// The frame of a page listing a profile's entries: the header over the
// tiled ground, whose body shows the list's loading ring, its error view
// with "Try again", or the page's content, made again on the next turn
// after the list changes (a list stays at the place the learner scrolled
// to). A refused removal shows a plain snack bar; an
// opened lesson goes to "lesson-player" under a modal ring.
class EntryListPage : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(EntryListPage)

 public:
  LessonOpening* opening() const { return _opening; }

 protected:
  EntryListPage(const QString& name, StudentContext context, ProfileCard card, QWidget* parent);
  // Puts `header` on top, then loads `list` through `load` and follows it.
  void start(QWidget* header, EntryListSignals* list, std::function<void()> load, QString refusalPrefix);
  // The list's own part of the body.
  virtual QWidget* content(QWidget* body) = 0;
  void open(const LessonBreadcrumb& crumb);
  // "/student-home" with the card, replacing the stack.
  void goHome() const;

  const StudentContext _context;
  const ProfileCard _card;

 private:
  void scheduleRebuild();
  void rebuild();

  LessonOpening* _opening;
  EntryListSignals* _list = nullptr;
  std::function<void()> _load;
  QWidget* _body;
  QWidget* _shown = nullptr;
  bool _rebuildPending = false;
  ReplacedViews _replaced;
};

// A widget whose layout keeps its content at most `maxWidth` wide, centred.
class CentredColumn final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CentredColumn)

 public:
  CentredColumn(int maxWidth, QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int _maxWidth;
};

// A large pale icon above a heading and a line, centred.
QWidget* emptyStateView(const QString& objectName, const QString& icon, const QString& heading,
                        const QString& line, QWidget* parent);

}  // namespace ovk::student
