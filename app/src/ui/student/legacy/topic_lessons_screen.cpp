/*
 * Builds the page of the active topic: an app bar with its title over either the topic's sort bar
 * and lessons or an empty page. LegacyTopicLessonsScreen::sync runs on topic changes and on
 * resizes, and replaces the body only when the active topic is another one. Within a topic, a
 * click on a filter toggle goes through LessonsSortBar::select to the callback of MainWidget,
 * which stores the filter and rebuilds just the part under the bar. Replaced widgets go through
 * deleteLater and their pointers are cleared at once, so the accessors return the current widget
 * or null.
 */
#include "ui/student/legacy/topic_lessons_screen.h"

#include "core/models/file_model.h"
#include "core/models/quizz.h"
#include "core/models/topic.h"
#include "core/providers/lesson_provider.h"
#include "core/providers/topic_provider.h"
#include "ui/shared/components/app_bar/app_bar_widget.h"
#include "ui/shared/components/style/elided_label.h"
#include "ui/shared/components/style/icon_label.h"
#include "ui/shared/components/style/theme.h"
#include "ui/shared/components/tiled_background.h"
#include "ui/student/legacy/grid_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace ovk::student::legacy {

namespace {

constexpr int kBarHeight = 60;
constexpr int kTextWidth = 600;
constexpr int kDocumentHeight = 35;
constexpr int kDocumentGap = 20;
// This share and the next are of the whole window, not of the page beside the drawer.
constexpr double kTitleShare = 0.26;
constexpr double kZeroGapShare = 0.22;

// The cloud and the red text of the empty pages.
void emptyPage(QWidget* page, const QString& text, Qt::Alignment textAlignment, bool centred) {
  // The page around it already lies on the tiled ground; a second one
  // would not line up with it.
  auto* ground = new QWidget;
  auto* column = new QVBoxLayout(ground);
  column->setContentsMargins(0, 20, 0, 20);
  column->setSpacing(12);
  if (centred) column->addStretch(1);
  column->addWidget(new IconLabel(QStringLiteral("cloud_off"), theme::color(theme::kRed), 120), 0,
                    Qt::AlignHCenter);
  auto* label = new QLabel(text);
  label->setObjectName(QStringLiteral("zero-text"));
  label->setWordWrap(true);
  // 600 wide where the page has room, narrower beside the sidebar in a
  // small window; the height follows the width.
  label->setMaximumWidth(kTextWidth);
  label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  label->setAlignment(textAlignment);
  label->setFont(theme::font(theme::text::kLead));
  label->setStyleSheet(theme::textSheet(theme::kRed));
  auto* line = new QHBoxLayout;
  line->addStretch(1);
  // At 100 to 1 the label takes nearly the whole row (500 of 510) until it reaches its maximum
  // width; from there the two side stretches split the rest evenly and keep it in the middle.
  line->addWidget(label, 100);
  line->addStretch(1);
  column->addLayout(line);
  // When centred, this 1 balances the 1 above, so the spare height is split evenly. Otherwise
  // nothing stretches above and all of it falls below the text, which keeps the text at the top.
  column->addStretch(centred ? 1 : 10);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, kBarHeight);
  layout->addWidget(ground);
}

}  // namespace

ZeroLessonsScreen::ZeroLessonsScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("zero-lessons"));
  emptyPage(this, QStringLiteral("Oops! No lessons available."), Qt::AlignCenter, false);
}

ZeroTopicsScreen::ZeroTopicsScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("zero-topics"));
  emptyPage(this, QStringLiteral("Oops! It seems there are no topics available for the selected subject. "),
            Qt::AlignJustify, true);
}

// ---- Sort bar ----

LessonsSortBar::LessonsSortBar(std::optional<QString> title, std::shared_ptr<FileModel> notes,
                               std::shared_ptr<Quizz> quiz, std::shared_ptr<FileModel> syllabus,
                               std::function<void(const QString&)> onFilter, LegacyContext context,
                               QWidget* parent)
    : QWidget(parent),
      _title(std::move(title)),
      _onFilter(std::move(onFilter)),
      _context(std::move(context)) {
  setObjectName(QStringLiteral("lessons-sort-bar"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(10);
  _top = new QHBoxLayout;
  _top->setSpacing(0);
  _below = new QHBoxLayout;
  _below->setSpacing(0);
  // The leading stretch pushes the filter group to the right end of this row, as the stretch after
  // the documents does in the upper one.
  _below->addStretch(1);
  column->addLayout(_top);
  column->addLayout(_below);
  QHBoxLayout* row = _top;
  if (notes) {
    _notes = documentButton(QStringLiteral("bookmark"), QStringLiteral("Notes"), 120,
                            QStringLiteral(" notes"), QStringLiteral("Notes"), notes);
    row->addWidget(_notes);
  }
  // Both gaps are added even when a document is missing; placeFilters counts on that with its
  // fixed 2 * kDocumentGap.
  row->addSpacing(kDocumentGap);
  if (quiz) {
    _quiz = documentButton(QStringLiteral("quiz"), QStringLiteral("Quiz"), 120, QStringLiteral(" quiz"),
                           QStringLiteral("Quiz"), quiz->file);
    row->addWidget(_quiz);
  }
  row->addSpacing(kDocumentGap);
  if (syllabus) {
    _syllabus = documentButton(QStringLiteral("description"), QStringLiteral("Syllabus"), 125,
                               QStringLiteral(" syllabus"), QStringLiteral("Syllabus"), syllabus);
    row->addWidget(_syllabus);
  }
  row->addStretch(1);
  _filters = new QWidget(this);
  auto* toggles = new QHBoxLayout(_filters);
  toggles->setContentsMargins(0, 0, 0, 0);
  toggles->setSpacing(6);
  // kFilters, _toggles and _selected share one index, so their order and length must stay the
  // same.
  for (std::size_t i = 0; i < kFilters.size(); ++i) {
    QString label = kFilters[i];
    // Only the copy shown on the button gets the capital ("Read notes"); the object name and the
    // value given to the filter callback keep the lower case of kFilters.
    label[0] = label[0].toUpper();
    auto* toggle = new QPushButton(label);
    toggle->setObjectName(QStringLiteral("filter-") + kFilters[i]);
    toggle->setMinimumHeight(kDocumentHeight);
    toggle->setFont(theme::font(theme::text::kButton));
    toggle->setCursor(Qt::PointingHandCursor);
    connect(toggle, &QPushButton::clicked, this, [this, i] { select(i); });
    _toggles[i] = toggle;
    toggles->addWidget(toggle);
  }
  // Not a floor for the bar's width: placeFilters moves the group under the
  // documents before the row could cut it.
  _filters->setMinimumSize(1, kDocumentHeight);
  // The group starts in the upper row; resize events move it from there when the width asks for
  // it.
  row->addWidget(_filters);
  paintToggles();
}

void LessonsSortBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeFilters();
}

// The filter group stays at the end of the documents' row while it fits
// there, and moves to a row of its own under them in a narrow window.
void LessonsSortBar::placeFilters() {
  // With all three documents this comes to 40 + 120 + 120 + 125 = 405. A bar 1000 wide has room
  // for 980, so with the 20 before the group the filters stay in the upper row up to a width of
  // 555. The buttons' widths can be read at any time because documentButton fixes them.
  int documents = 2 * kDocumentGap;
  for (QPushButton* b : {_notes, _quiz, _syllabus})
    if (b) documents += b->width();
  const QMargins m = layout()->contentsMargins();
  const int room = width() - m.left() - m.right();
  constexpr int kFilterGap = 20;  // between the last document and the group
  // The size hint is used because the group's present width depends on the row it is in, and its
  // minimum width is set to 1.
  const bool fits = documents + kFilterGap + _filters->sizeHint().width() <= room;
  QHBoxLayout* target = fits ? _top : _below;
  // Already in the right row: a resize that does not cross the limit leaves both layouts alone.
  if (target->indexOf(_filters) >= 0) return;
  (fits ? _below : _top)->removeWidget(_filters);
  target->addWidget(_filters);
}

QPushButton* LessonsSortBar::documentButton(const QString& icon, const QString& text, int width,
                                            const QString& suffix, const QString& fallback,
                                            std::shared_ptr<FileModel> file) {
  auto* button = new QPushButton(theme::icon(icon, theme::color(theme::kWhite), 18), text);
  button->setObjectName(QStringLiteral("document-") + text.toLower());
  button->setFixedSize(width, kDocumentHeight);
  button->setFont(theme::font(theme::text::kButton));
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(theme::filledButtonSheet(theme::kDarkRed, theme::kWhite, QStringLiteral("0 8px")));
  // A topic titled "Algebra" gives "Algebra notes"; a topic without a title gives plain "Notes".
  const QString pageTitle = _title ? *_title + suffix : fallback;
  // The lambda holds the file by shared pointer, so the file lives at least as long as the button.
  connect(button, &QPushButton::clicked, this, [this, pageTitle, file] {
    // The notes-show route takes the title from its path and the file from the extra, where it is
    // looked up as exactly a std::shared_ptr<FileModel>.
    _context.pushNamed(QStringLiteral("notes-show"), {{QStringLiteral("title"), pageTitle}}, file);
  });
  return button;
}

// Keeps exactly one toggle on: index 2 leaves {false, false, true, false} and reports "audio". A
// click on the toggle that is already on reports it again, and MainWidget then rebuilds its
// lessons.
void LessonsSortBar::select(std::size_t index) {
  for (std::size_t i = 0; i < _selected.size(); ++i) _selected[i] = i == index;
  paintToggles();
  if (_onFilter) _onFilter(kFilters[index]);
}

// The buttons are not checkable in Qt's sense; what is on lives in _selected alone, so any change
// to it needs this call to become visible. The border keeps its width and colour in both states,
// so a toggle does not change size.
void LessonsSortBar::paintToggles() {
  for (std::size_t i = 0; i < _toggles.size(); ++i) {
    const bool on = _selected[i];
    _toggles[i]->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 17px;"
                       " padding: 0 16px; }")
            .arg(theme::css(on ? theme::kDarkRed : theme::kWhite),
                 theme::css(on ? theme::kWhite : theme::kDarkRed), theme::css(theme::kDarkRed)));
  }
}

// ---- Lessons ----

LessonsWidget::LessonsWidget(LessonList lessons, LegacyContext context, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The grid pointer stays null here, so grid() must be checked before use.
  if (lessons.empty()) return;
  _grid = new GridWidget(std::move(lessons), std::move(context));
  layout->addWidget(_grid);
}

LessonsContainer::LessonsContainer(LessonList lessons, LegacyContext context, QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 5, 0, 5);
  _lessons = new LessonsWidget(std::move(lessons), std::move(context));
  layout->addWidget(_lessons, 1);
}

// The topic must not be null, since its fields are read without a check; sync makes this widget
// only for an active topic.
MainWidget::MainWidget(std::shared_ptr<persisted::Topic> topic, LegacyContext context, QWidget* parent)
    : QWidget(parent), _topic(std::move(topic)), _context(std::move(context)) {
  setObjectName(QStringLiteral("lessons-main"));
  // The sort bar stays above the lessons; the grid scrolls its tiles itself,
  // making only those near the view.
  _column = new QVBoxLayout(this);
  _column->setContentsMargins(10, 0, 10, 0);
  _column->setSpacing(0);
  _sortBar = new LessonsSortBar(
      _topic->title, _topic->notes, _topic->quiz, _topic->syllabus,
      [this](const QString& filter) {
        _filter = filter;
        showLessons();
      },
      _context);
  _column->addWidget(_sortBar);
  // This stretch has to remain the last item of the column: showLessons finds it at count() - 1
  // and inserts its own widgets before it.
  _column->addStretch(1);
  // The filter is still empty here, not "all", although the All toggle is shown as on; filter()
  // returns an empty string until a toggle is clicked.
  showLessons();
}

LessonList MainWidget::getLessons() const { return lessonsFor(*_topic, _filter); }

void MainWidget::showLessons() {
  for (QWidget* old : {static_cast<QWidget*>(_container), static_cast<QWidget*>(_zero), _gap}) {
    // The old widgets stay in the column until the event loop deletes them. The new ones are
    // inserted at 1 and 2, ahead of them, and the stretch is still last.
    if (old) old->deleteLater();
  }
  // Cleared at once, so that sizeGap and the accessors do not reach widgets that are about to be
  // deleted.
  _container = nullptr;
  _zero = nullptr;
  _gap = nullptr;
  LessonList lessons = getLessons();
  // The lessons take the room below the bar; the empty page keeps to the top.
  _column->setStretch(_column->count() - 1, lessons.empty() ? 1 : 0);
  if (!lessons.empty()) {
    _container = new LessonsContainer(std::move(lessons), _context);
    _column->insertWidget(1, _container, 1);
    return;
  }
  _gap = new QWidget;
  // During construction the window is not known yet and this height is provisional; resizeEvent
  // corrects it. After a later filter change the window is there, and this call sets the height
  // that counts.
  sizeGap();
  _zero = new ZeroLessonsScreen;
  _column->insertWidget(1, _gap);
  _column->insertWidget(2, _zero);
}

void MainWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  sizeGap();
}

// The gap follows the window's height, known only once the page is in it.
void MainWidget::sizeGap() {
  // A window 800 high gives a gap of 176. Does nothing while lessons are shown, as there is no gap
  // then.
  if (_gap) _gap->setFixedHeight(static_cast<int>(window()->height() * kZeroGapShare));
}

// ---- Page ----

LegacyTopicLessonsScreen::LegacyTopicLessonsScreen(LegacyContext context, QWidget* parent)
    : QWidget(parent), _context(std::move(context)) {
  setObjectName(QStringLiteral("legacy-topic-lessons"));
  // The viewer's Previous and Next follow the tiles' order.
  auto* topics = _context.find<TopicProvider>();
  if (auto* lessons = _context.find<LessonProvider>())
    lessons->setLessons(viewerLessons(topics ? topics->activeTopic() : nullptr));

  _title = new ElidedLabel(QString(), 1);
  _title->setObjectName(QStringLiteral("page-title"));
  // It takes its share of the window where the bar has room (see sync).
  QSizePolicy titlePolicy = _title->sizePolicy();
  titlePolicy.setHorizontalStretch(3);
  _title->setSizePolicy(titlePolicy);
  _title->setFont(theme::textFont(20, QFont::Medium));
  _title->setStyleSheet(theme::textSheet(theme::kWhite));
  _bar = new AppBarWidget(_title, _context);
  auto* ground = new TiledBackground;
  _body = new QVBoxLayout(ground);
  _body->setContentsMargins(0, 0, 0, 0);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(_bar);
  layout->addWidget(ground, 1);

  auto* rebuild = new Rebuild(this, [this] { sync(); });
  rebuild->follow(topics);
  // Called directly so that exactly one of main() and zeroTopics() is set when the constructor
  // returns. It uses _title and _body, so it must come after both are made.
  sync();
}

void LegacyTopicLessonsScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The title's limit depends on the window's width; the body is left as it is when the topic has
  // not changed.
  sync();
}

void LegacyTopicLessonsScreen::sync() {
  auto* topics = _context.find<TopicProvider>();
  const auto topic = topics ? topics->activeTopic() : nullptr;
  // A window 1000 wide allows the title 260.
  const int titleWidth = static_cast<int>(window()->width() * kTitleShare);
  // Its share of the window at most: in a narrow window the bar's actions
  // keep their room and the title gives way.
  _title->setMaximumWidth(titleWidth);
  // Set before the check below, so that a new title in the same topic object is still taken over.
  _title->setFullText(topic && topic->title ? *topic->title : QString());
  // Topics are compared by pointer, so another object with equal contents counts as a new topic
  // and resets the filter. On the first run neither page exists, both halves are false and the
  // body is built.
  const bool same = (_main && topic && _mainTopic == topic) || (_zero && !topic);
  if (same) return;
  if (_main) _main->deleteLater();
  if (_zero) _zero->deleteLater();
  _main = nullptr;
  _zero = nullptr;
  // Sharing ownership keeps the old topic's address from being reused by a new one, which the
  // pointer comparison above would take for the same topic.
  _mainTopic = topic;
  if (topic) {
    _main = new MainWidget(topic, _context);
    _body->addWidget(_main);
  } else {
    _zero = new ZeroTopicsScreen;
    _body->addWidget(_zero);
  }
}

}  // namespace ovk::student::legacy
