/*
 * Shows a profile's bookmarked lessons as a list of clickable rows, or a message when there are
 * none. The constructor gives EntryListPage the header, the flow, a way to load and the text that
 * begins a removal error. content() reads the flow's entries and builds either the message or a
 * LazyGrid, whose rows get callbacks for opening and removing their entry. Removal goes to the
 * flow, while opening goes through the page's open().
 */
#include "ui/student/screens/bookmarks/bookmarks_screen.h"

#include "core/student/flows/bookmarks_flow.h"
#include "core/student/flows/lesson_opening.h"
#include "core/student/shared/formats.h"
#include "ui/shared/components/lazy_grid.h"
#include "ui/shared/components/style/elided_label.h"
#include "ui/shared/components/style/icon_label.h"
#include "ui/shared/components/style/theme.h"
#include "ui/student/screens/account/page_header.h"
#include "ui/student/shared/components/entry_page_parts.h"

#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ovk::student {

namespace {

constexpr int kCircle = 40;

// The red circle with a white bookmark at a row's start.
class BookmarkMark final : public QWidget {
 public:
  explicit BookmarkMark(QWidget* parent) : QWidget(parent) { setFixedSize(kCircle, kCircle); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::color(theme::kRed));
    painter.drawEllipse(rect());
    const int icon = 20;
    // Centres the icon: (40 - 20) / 2 leaves 10 pixels on each side of the circle.
    painter.drawPixmap((width() - icon) / 2, (height() - icon) / 2,
                       theme::iconPixmap(QStringLiteral("bookmark"), theme::color(theme::kWhite), icon));
  }
};

// A white rounded row lifted off the page; a click anywhere on it opens.
class BookmarkRow final : public QWidget {
 public:
  // The row keeps onOpen for its own clicks, while onRemove goes straight to the button. The entry
  // is only read while the row is built; no reference to it is kept.
  BookmarkRow(const BookmarkEntry& entry, std::function<void()> onOpen, std::function<void()> onRemove,
              QWidget* parent)
      : QWidget(parent), _onOpen(std::move(onOpen)) {
    setObjectName(QStringLiteral("bookmark-row"));
    setCursor(Qt::PointingHandCursor);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(6);
    shadow->setOffset(0, 1);
    shadow->setColor(theme::color(theme::withAlpha(theme::kBlack, 50)));
    setGraphicsEffect(shadow);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 8, 12);
    row->setSpacing(14);
    row->addWidget(new BookmarkMark(this));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new ElidedLabel(entry.lessonName, 1, {15, QFont::Bold}, kBlack87, this);
    name->setObjectName(QStringLiteral("lesson-name"));
    texts->addWidget(name);
    auto* sub = new ElidedLabel(BookmarksScreen::subtitle(entry), 1, theme::text::kCaption,
                                theme::kBlackMedium, this);
    sub->setObjectName(QStringLiteral("subtitle"));
    texts->addWidget(sub);
    // The texts take the spare width, which holds the button and the arrow at the right edge and
    // leaves long names to be cut by their labels.
    row->addLayout(texts, 1);

    auto* remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("remove-bookmark"));
    remove->setToolTip(QStringLiteral("Remove bookmark"));
    remove->setIcon(theme::icon(QStringLiteral("bookmark"), theme::color(theme::kRed), 22));
    remove->setIconSize(QSize(22, 22));
    remove->setStyleSheet(theme::iconButtonSheet(6));
    remove->setCursor(Qt::PointingHandCursor);
    // The button handles its own mouse events, so a click on it removes the bookmark without also
    // opening the lesson.
    connect(remove, &QToolButton::clicked, this, std::move(onRemove));
    row->addWidget(remove);
    row->addWidget(
        new IconLabel(QStringLiteral("chevron_right"), theme::color(theme::kBlackMedium), 22, this));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(path, theme::color(theme::kWhite));
  }
  // Opens on release, and only inside the row, so pressing and then dragging off cancels the
  // click. _onOpen is called unchecked and must not be empty.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) _onOpen();
  }

 private:
  std::function<void()> _onOpen;
};

// The stretches at both ends centre the icon and the title. Both forms of the list use this
// heading; the grid's is made without a parent.
QWidget* sectionHeading(QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("section-heading"));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 4);
  row->setSpacing(8);
  row->addStretch(1);
  row->addWidget(new IconLabel(QStringLiteral("bookmark_border"), theme::color(theme::kNavy), 26, box));
  row->addWidget(pageText(QStringLiteral("Bookmarks"), kPageHeading, theme::kNavy, box));
  row->addStretch(1);
  return box;
}

}  // namespace

// The card is moved into the base class, which is built before the flow. The flow's profile id
// therefore comes from the _card member and not from the parameter, which has been moved from by
// then.
BookmarksScreen::BookmarksScreen(StudentContext context, ProfileCard card, QWidget* parent)
    : EntryListPage(QStringLiteral("bookmarks"), std::move(context), std::move(card), parent),
      _flow(new BookmarksFlow(_card.profile.id, this)) {
  start(
      new StudentPageHeader(
          _context, _card, QStringLiteral("Bookmarks"), [this] { goHome(); }, this),
      _flow, [flow = _flow] { flow->load(); }, QStringLiteral("Could not remove bookmark: "));
}

// Joins the parts that are present, so no stray separator appears: a unit "Algebra" and a topic
// "Fractions" without a date give "Algebra · Fractions", and a unit alone gives just its name.
// With nothing set the result is empty.
QString BookmarksScreen::subtitle(const BookmarkEntry& entry) {
  QStringList parts;
  if (!entry.unitName.isEmpty()) parts << entry.unitName;
  if (!entry.topicName.isEmpty()) parts << entry.topicName;
  if (entry.createdAt) parts << QStringLiteral("Saved ") + formats::bookmarkDate(*entry.createdAt);
  return parts.join(QStringLiteral(" · "));
}

QWidget* BookmarksScreen::content(QWidget* body) {
  if (_flow->entries().empty()) {
    auto* scroll = clearScrollArea(body);
    // Both branches use the same object name, so the list is found under it whether or not it has
    // rows.
    scroll->setObjectName(QStringLiteral("bookmarks-list"));
    auto* column = new CentredColumn(kMaxListWidth);
    column->setStyleSheet(theme::fillSheet(theme::kTransparent));
    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(4, 24, 4, 24);
    rows->setSpacing(kRowSpacing);
    rows->addWidget(sectionHeading(column));
    rows->addWidget(
        emptyStateView(QStringLiteral("bookmarks-empty"), QStringLiteral("bookmark_border"),
                       QStringLiteral("No bookmarks yet."),
                       QStringLiteral("Tap the bookmark icon on any lesson to save it for later."), column),
        1);
    scroll->setWidget(column);
    return scroll;
  }
  // Rows made only near the view: a list of any length opens at once.
  LazyGrid::Shape shape;
  shape.margins = QMargins(0, 24, 0, 24);
  shape.maxWidth = kMaxListWidth;
  shape.rowGap = shape.headerGap = kRowSpacing;
  auto* list = new LazyGrid(std::move(shape), body);
  list->setObjectName(QStringLiteral("bookmarks-list"));
  list->setHeader(sectionHeading(nullptr));
  // The count is fixed at this call, but the maker reads the flow's entries each time it runs. If
  // the list was set up for 5 rows and the flow now holds 4, index 4 is out of range and gives no
  // widget, where an unchecked access would read past the end.
  list->reset(_flow->entries().size(), [this](std::size_t index, QWidget* parent) -> QWidget* {
    const auto& entries = _flow->entries();
    if (index >= entries.size()) return nullptr;
    const BookmarkEntry& entry = entries[index];
    // Both callbacks capture the entry by value. A reference into the flow's list could dangle
    // once that list changes, while the row may still be on screen.
    return new BookmarkRow(
        entry, [this, entry] { openInPlayer(entry); }, [this, entry] { onRemove(entry); }, parent);
  });
  return list;
}

// Only asks the flow to remove the entry; the row itself is left alone here.
void BookmarksScreen::onRemove(const BookmarkEntry& entry) { _flow->remove(entry); }

// open() is given a breadcrumb and not a bookmark, so the entry is converted first.
void BookmarksScreen::openInPlayer(const BookmarkEntry& entry) { open(LessonBreadcrumb::of(entry)); }

}  // namespace ovk::student
