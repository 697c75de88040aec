/*
 * Builds the student drawer: the active class with its change menu, the subject selector with a
 * download button, and the list of topics. The three parts do not call one another; each follows
 * the providers it needs through a Rebuild and reads them afresh in its sync(). Choices run from
 * parent to child, and each step is awaited before the next: a new class selects its first
 * subject, a new subject its first topic, and a tapped topic is set before its page opens. The
 * drawer itself watches the download queue and tells once when it has finished without failures.
 */
#include "ui/student/legacy/student_app_sidebar.h"

#include "core/models/class_model.h"
#include "core/models/subject.h"
#include "core/models/topic.h"
#include "core/providers/class_provider.h"
#include "core/providers/download_provider.h"
#include "core/providers/lesson_tracking_provider.h"
#include "core/providers/subject_provider.h"
#include "core/providers/subtopic_provider.h"
#include "core/providers/topic_provider.h"
#include "core/student/flows/legacy_lessons.h"
#include "ui/shared/components/lazy_grid.h"
#include "ui/shared/components/progress_bar.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/shared/components/style/theme.h"
#include "ui/student/shared/components/downloads/download_buttons.h"
#include "ui/student/shared/components/downloads/download_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ovk::student::legacy {

namespace {

constexpr int kGap = 10;
constexpr int kRowHeight = 48;
constexpr int kTopicBarHeight = 5;

// The drawer's scrolling parts: transparent, with a white thumb.
QString scrollSheet() {
  return QStringLiteral(
             "QAbstractScrollArea { background: transparent; }"
             "QScrollBar:vertical { background: transparent; width: 8px; }"
             "QScrollBar::handle:vertical { background: %1; border-radius: 4px; }"
             "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }")
      .arg(theme::css(theme::kWhite));
}

// Wraps the content in a frameless vertical scroller that lets the drawer's own background show
// through.
QScrollArea* scrollPart(QWidget* content) {
  auto* area = new QScrollArea;
  area->setWidget(content);
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->viewport()->setAutoFillBackground(false);
  // Has to follow setWidget(), which turns the content's automatic background fill on.
  content->setAutoFillBackground(false);
  area->setStyleSheet(scrollSheet());
  return area;
}

// An absent name becomes an empty string, so a nameless item still gets its row or action.
QString nameOr(const std::optional<QString>& name) { return name.value_or(QString()); }

}  // namespace

// ---- Class tile ----

ClassesDrawTileWidget::ClassesDrawTileWidget(LegacyContext context, QWidget* parent)
    : QFrame(parent), _context(std::move(context)) {
  setObjectName(QStringLiteral("classes-tile"));
  _title = new QLabel;
  _title->setObjectName(QStringLiteral("active-class"));
  _title->setTextFormat(Qt::PlainText);
  _title->setFont(theme::textFont(20, QFont::Bold));
  _title->setStyleSheet(theme::textSheet(theme::kWhite));
  _button = new QToolButton;
  _button->setObjectName(QStringLiteral("change-class"));
  _button->setToolTip(QStringLiteral("Change Class"));
  _button->setIcon(theme::icon(QStringLiteral("edit_note"), theme::color(theme::kWhite), 26));
  _button->setIconSize(QSize(26, 26));
  _button->setAutoRaise(true);
  _button->setStyleSheet(theme::iconButtonSheet(4));
  _button->setCursor(Qt::PointingHandCursor);
  // The menu is built anew for each click, so it lists the classes as they are at that moment, and
  // it deletes itself on closing. popup() returns at once; the choice arrives later through the
  // action's signal.
  connect(_button, &QToolButton::clicked, this, [this] {
    QMenu* menu = makeMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(_button->mapToGlobal(QPoint(0, kMenuOffset)));
  });
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 0, 12, 0);
  row->addWidget(_title, 1);
  row->addWidget(_button);
  setMinimumHeight(56);

  auto* rebuild = new Rebuild(this, [this] { sync(); });
  rebuild->follow(_context.find<ClassProvider>());
  sync();
}

// Makes one action for each class, and an empty menu when there is no class provider. Choosing an
// action sets the class and then its first subject.
QMenu* ClassesDrawTileWidget::makeMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("change-class-menu"));
  menu->setStyleSheet(theme::menuSheet(theme::kWindowGrey, theme::kWhite, theme::kSidebarHover, kRowHeight) +
                      QStringLiteral("QMenu { border-radius: 8px; }"));
  menu->setFont(theme::font(theme::text::kList));
  auto* classes = _context.find<ClassProvider>();
  if (!classes) return menu;
  const auto list = classes->classes();
  for (const auto& classModel : *list) {
    if (!classModel) continue;
    QAction* action = menu->addAction(nameOr(classModel->name));
    QPointer<ClassesDrawTileWidget> self = this;
    // The tile is the receiver, and the action's slot holds its own share of the class model, so
    // the model stays alive even if the provider's list is replaced while the menu is open.
    connect(action, &QAction::triggered, this, [self, classModel] {
      if (!self) return;
      QPointer<ClassProvider> c = self->_context.find<ClassProvider>();
      QPointer<SubjectProvider> s = self->_context.find<SubjectProvider>();
      // The coroutine lambda captures nothing and takes its values as parameters. Parameters are
      // copied into the coroutine frame, whereas captures would sit in the temporary closure,
      // which is gone as soon as this statement ends, before the first wait is over.
      [](QPointer<ClassProvider> c, QPointer<SubjectProvider> s,
         std::shared_ptr<ClassModel> chosen) -> QCoro::Task<void> {
        if (!c) co_return;
        // The class goes first, so the subject is set when its class is already the active one.
        co_await c->setClass(chosen);
        std::shared_ptr<Subject> first;
        // Without subjects the first stays null, and that null is passed on, so a subject of the
        // former class is not left selected by this step.
        if (chosen->subjects && !chosen->subjects->empty()) first = chosen->subjects->front();
        // Tested after the wait, because the provider may have been destroyed in the meantime.
        if (s) co_await s->setActiveSubject(first);
      }(c, s, classModel);
    });
  }
  return menu;
}

// Shows an empty title when there is no provider, no active class or no name.
void ClassesDrawTileWidget::sync() {
  auto* classes = _context.find<ClassProvider>();
  const auto active = classes ? classes->activeClass() : nullptr;
  _title->setText(active ? nameOr(active->name) : QString());
}

// ---- Subject drop-down ----

SubjectDrawerDropdown::SubjectDrawerDropdown(LegacyContext context, QWidget* parent)
    : QFrame(parent), _context(std::move(context)) {
  setObjectName(QStringLiteral("subject-dropdown"));
  _selector = new QComboBox;
  _selector->setObjectName(QStringLiteral("select-subject"));
  _selector->setPlaceholderText(QStringLiteral("Select subject"));
  _selector->setFont(theme::font(theme::text::kList));
  _selector->setMinimumHeight(44);
  _selector->setStyleSheet(
      QStringLiteral(
          "QComboBox { color: %1; background: %2; border: none; border-radius: 4px; padding: 0 10px; }"
          "QComboBox::drop-down { border: none; width: 26px; }"
          "QComboBox QAbstractItemView { background: %2; color: %1; selection-background-color: %3; }")
          .arg(theme::css(theme::kNavy), theme::css(theme::kWhite), theme::css(theme::kCardBorder)));
  // activated reports a choice made by the user and not an index set by code, so refilling the
  // list in sync() does not call choose().
  connect(_selector, &QComboBox::activated, this, &SubjectDrawerDropdown::choose);

  _downloadBox = new QFrame;
  _downloadBox->setObjectName(QStringLiteral("subject-download-box"));
  _downloadBox->setAttribute(Qt::WA_StyledBackground);
  _downloadBox->setStyleSheet(theme::panelSheet(_downloadBox->objectName(), theme::kWhite, 4));
  _downloadBox->setFixedSize(44, 44);
  auto* downloadLayout = new QHBoxLayout(_downloadBox);
  downloadLayout->setContentsMargins(0, 0, 0, 0);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 0, 16, 0);
  row->setSpacing(8);
  row->addWidget(_selector, 1);
  row->addWidget(_downloadBox);

  auto* rebuild = new Rebuild(this, [this] { sync(); });
  rebuild->follow(_context.find<ClassProvider>());
  rebuild->follow(_context.find<SubjectProvider>());
  rebuild->follow(_context.find<TopicProvider>());
  sync();
}

// Refills the selector from the active class and marks the active subject. It runs on changes of
// class, subject or topic, so it rebuilds the whole list instead of tracking differences.
void SubjectDrawerDropdown::sync() {
  auto* classes = _context.find<ClassProvider>();
  const auto activeSubject = subjectShown(classes, _context.find<SubjectProvider>());
  // With no subject to show the whole row disappears, download button included.
  setVisible(activeSubject != nullptr);
  // Silences the selector while it is cleared and refilled, as the index passes through values
  // nobody chose. The block ends with the function, on the early return too.
  const QSignalBlocker quiet(_selector);
  _selector->clear();
  if (!activeSubject) return;
  // Relies on subjectShown() giving a subject only when there is an active class with a subject
  // list; both are read below without a further test.
  const auto activeClass = classes->activeClass();
  placeDownloadButton(*activeSubject, activeClass->id.value_or(0));
  // Stays -1 if no entry matches, and the selector then shows its placeholder text.
  int selected = -1;
  for (const auto& subject : *activeClass->subjects) {
    // Matches the same object or an equal id, so a reloaded copy of the subject is still found; a
    // missing id matches by object alone. The count before adding is the index the coming row will
    // get: with two rows present, the third is index 2.
    if (subject == activeSubject || (subject && subject->id && subject->id == activeSubject->id))
      selected = _selector->count();
    // A null subject still takes an empty row. Skipping it would shift the later rows, and
    // choose() uses the row number directly as the position in the class's list.
    _selector->addItem(subject ? nameOr(subject->name) : QString());
  }
  _selector->setCurrentIndex(selected);
}

// Keeps one download button for the shown class and subject. It does nothing without a scope or
// download queues, and the white box then stays empty.
void SubjectDrawerDropdown::placeDownloadButton(const Subject& subject, qint64 classId) {
  if (!_context.scope || !_context.hasDownloadQueues()) return;
  const qint64 subjectId = subject.id.value_or(0);
  // The same pair keeps its button, so the frequent syncs do not throw away a live widget. Going
  // from class 3, subject 12 to class 3, subject 15 replaces it. A missing id counts as 0.
  if (_download && _downloadFor == std::pair(classId, subjectId)) return;
  // Deleting the old button also takes it out of the layout, and on the first call the null
  // pointer makes this do nothing.
  delete _download;
  const QString name = subject.name && !subject.name->isEmpty() ? *subject.name : QStringLiteral("Subject");
  _download = new SubjectDownloadButton(*_context.scope, name, classId, subjectId);
  _downloadFor = {classId, subjectId};
  _downloadBox->layout()->addWidget(_download);
}

// Maps the row back to the subject at the same position in the active class, then sets that
// subject and its first topic.
void SubjectDrawerDropdown::choose(int index) {
  auto* classes = _context.find<ClassProvider>();
  const auto activeClass = classes ? classes->activeClass() : nullptr;
  // The class is read again here and may differ from the one the rows were made from, so the index
  // is checked against the present list.
  if (!activeClass || !activeClass->subjects || index < 0 ||
      static_cast<std::size_t>(index) >= activeClass->subjects->size())
    return;
  const auto chosen = activeClass->subjects->at(static_cast<std::size_t>(index));
  QPointer<SubjectProvider> s = _context.find<SubjectProvider>();
  QPointer<TopicProvider> t = _context.find<TopicProvider>();
  // Values come as parameters for the same reason as in the class menu: the closure is gone before
  // the coroutine resumes.
  [](QPointer<SubjectProvider> s, QPointer<TopicProvider> t,
     std::shared_ptr<Subject> chosen) -> QCoro::Task<void> {
    if (!s) co_return;
    // Awaited before the topic is set, so the topic lands under the new subject. A null subject or
    // one without topics leads to a null topic.
    co_await s->setActiveSubject(chosen);
    std::shared_ptr<persisted::Topic> first;
    if (chosen && chosen->topics && !chosen->topics->empty()) first = chosen->topics->front();
    if (t) co_await t->setTopic(first);
  }(s, t, chosen);
}

// ---- Topic rows ----

LegacyTopicRow::LegacyTopicRow(const QString& title, double progress, bool active, QWidget* parent)
    : QFrame(parent), _active(active) {
  setObjectName(QStringLiteral("topic-row"));
  setAttribute(Qt::WA_StyledBackground);
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  auto* label = new QLabel(title);
  label->setObjectName(QStringLiteral("topic-title"));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(theme::font(theme::text::kList));
  label->setStyleSheet(theme::textSheet(theme::kWhite));
  // Progress comes in as a percentage and the bar takes a fraction: 45 becomes 0.45.
  _bar = new ProgressBar(theme::color(theme::kDarkRed), theme::color(theme::kNavy), progress / 100.0,
                         kTopicBarHeight);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 8, 16, 8);
  column->setSpacing(6);
  column->addWidget(label);
  column->addWidget(_bar);
  paintBackground();
}

void LegacyTopicRow::paintBackground() {
  // Hover wins over active, so the active row also answers to the pointer and returns to its
  // active fill when the pointer leaves.
  const QRgb fill = _hovered ? theme::kSidebarHover : _active ? theme::kSidebarActive : theme::kTransparent;
  setStyleSheet(theme::panelSheet(objectName(), fill, 0));
}

void LegacyTopicRow::enterEvent(QEnterEvent* event) {
  QFrame::enterEvent(event);
  _hovered = true;
  paintBackground();
}

void LegacyTopicRow::leaveEvent(QEvent* event) {
  QFrame::leaveEvent(event);
  _hovered = false;
  paintBackground();
}

void LegacyTopicRow::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  // Qt sends the release to the widget that was pressed, even when the pointer has moved off it.
  // The test of the position lets the user cancel a tap by dragging away from the row.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT tapped();
}

TopicDrawerTile::TopicDrawerTile(LegacyContext context, QWidget* parent)
    : QFrame(parent), _context(std::move(context)) {
  setObjectName(QStringLiteral("topic-list"));
  // Rows made only near the view: a subject of any number of topics shows at once.
  _list = new LazyGrid(LazyGrid::Shape{}, this);
  _list->setObjectName(QStringLiteral("topic-rows"));
  _list->setStyleSheet(scrollSheet());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_list);

  auto* rebuild = new Rebuild(this, [this] { sync(); });
  rebuild->follow(_context.find<ClassProvider>());
  rebuild->follow(_context.find<SubjectProvider>());
  rebuild->follow(_context.find<TopicProvider>());
  rebuild->follow(_context.find<SubtopicProvider>());
  sync();
}

// Gives the rows the grid has made so far, which may be fewer than the topics. The cast holds
// because makeRow() is what fills this grid.
QList<LegacyTopicRow*> TopicDrawerTile::rows() const {
  QList<LegacyTopicRow*> made;
  for (const auto& [index, widget] : _list->madeItems()) made.push_back(static_cast<LegacyTopicRow*>(widget));
  return made;
}

// Takes a fresh copy of the topics and the active topic, then resets the grid. Both are stored in
// members because the grid asks for rows later too, as they come near the view, and those rows
// must agree with the ones already made.
void TopicDrawerTile::sync() {
  _topics.clear();
  const auto subject = subjectShown(_context.find<ClassProvider>(), _context.find<SubjectProvider>());
  if (subject && subject->topics) {
    for (const auto& topic : *subject->topics)
      if (topic) _topics.push_back(topic);
  }
  auto* topics = _context.find<TopicProvider>();
  _active = topics ? topics->activeTopic() : nullptr;
  _list->reset(_topics.size(), [this](std::size_t index, QWidget* parent) -> QWidget* {
    // An index past the end gives no widget instead of reading outside the list.
    return index < _topics.size() ? makeRow(_topics[index], parent) : nullptr;
  });
}

// Builds a row with its progress and active state fixed at this moment; a later change shows when
// sync() resets the grid. Without a tracking provider the progress is 0.
LegacyTopicRow* TopicDrawerTile::makeRow(const std::shared_ptr<persisted::Topic>& topic, QWidget* parent) {
  auto* tracking = _context.find<LessonTrackingProvider>();
  const double progress = tracking ? topicProgress(*topic, *tracking) : 0.0;
  const bool isActive = _active && _active->id == topic->id;
  auto* row = new LegacyTopicRow(nameOr(topic->title), progress, isActive, parent);
  QPointer<TopicDrawerTile> self = this;
  // Holds the topic itself and not the row, since setting the providers can trigger a sync() that
  // replaces the rows while the coroutine is still waiting.
  connect(row, &LegacyTopicRow::tapped, this, [self, topic] {
    if (!self) return;
    QPointer<SubtopicProvider> sub = self->_context.find<SubtopicProvider>();
    QPointer<TopicProvider> t = self->_context.find<TopicProvider>();
    [](QPointer<TopicDrawerTile> self, QPointer<SubtopicProvider> sub, QPointer<TopicProvider> t,
       std::shared_ptr<persisted::Topic> topic) -> QCoro::Task<void> {
      // The subtopic is dealt with before the topic, and the page is opened last, when both steps
      // have ended.
      if (sub) co_await sub->setSubtopic();
      if (t) co_await t->setTopic(topic);
      // The router is reached through this widget's context, so the widget must still exist after
      // the waits.
      if (!self) co_return;
      const QMap<QString, QString> params{
          {QStringLiteral("topicId"), QString::number(topic->id.value_or(0))}};
      if (self->_context.student.router)
        self->_context.student.router->goNamed(QStringLiteral("topic"), params);
    }(self, sub, t, topic);
  });
  return row;
}

// ---- Drawer ----

StudentAppSidebar::StudentAppSidebar(LegacyContext context, QWidget* parent)
    : QFrame(parent), _context(std::move(context)) {
  setObjectName(QStringLiteral("student-sidebar"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(theme::panelSheet(objectName(), theme::kWindowGrey, 0));
  setFixedWidth(kWidth);

  auto* upper = new QWidget;
  auto* upperColumn = new QVBoxLayout(upper);
  upperColumn->setContentsMargins(0, kGap, 0, 0);
  upperColumn->setSpacing(kGap);
  _classes = new ClassesDrawTileWidget(_context);
  _subjects = new SubjectDrawerDropdown(_context);
  upperColumn->addWidget(_classes);
  upperColumn->addWidget(_subjects);
  upperColumn->addStretch(1);
  _topics = new TopicDrawerTile(_context);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The stretch factors share the height 1 to 4: a drawer 1000 pixels tall gives about 200 to the
  // class and subject part and 800 to the topics, as far as their minimum sizes allow. The upper
  // part scrolls when it does not fit.
  column->addWidget(scrollPart(upper), 1);
  column->addWidget(_topics, 4);

  // The drawer rebuilds with the subject queue; after each, the check.
  auto* check = new Rebuild(this, [this] { checkDownloadsComplete(); });
  if (_context.scope && _context.hasDownloadQueues())
    new QueueWatch(*_context.scope, this, [check] { check->request(); });
  // Asks for one check at the start as well, for a queue that had finished before the drawer was
  // made.
  check->request();
}

// Tells the user once that the downloads are complete. It stays quiet while the queue is
// unfinished, when something failed, or while widgetShown() is true.
void StudentAppSidebar::checkDownloadsComplete() {
  auto* queue = _context.find<DownloadProvider>();
  if (!queue || !queue->isDone() || !queue->failed().empty() || queue->widgetShown()) return;
  // Removes a message still on show, so that this one takes its place.
  SnackBar::hideCurrent(this);
  SnackBar::show(this, QStringLiteral("Download Complete"),
                 QStringLiteral("All files have been successfully downloaded."),
                 CustomSnackBarType::success(), kCompleteSnackDuration);
  queue->houseKeeping();  // told once: the finished list goes
}

}  // namespace ovk::student::legacy
