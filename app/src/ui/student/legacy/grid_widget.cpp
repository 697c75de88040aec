/*
 * Shows lessons as clickable tiles in a lazily filled grid. GridWidget gives LazyGrid the cell
 * measures and makeTile() as the maker of its items, and hands build() to a Rebuild that follows
 * the LessonProvider. Both makeTile() and build() draw on dataOf(), so new and refreshed tiles get
 * their contents by the same rules. Each tile paints itself and fades between its resting and
 * hover colours.
 */
#include "ui/student/legacy/grid_widget.h"

#include "core/models/lesson.h"
#include "core/providers/lesson_provider.h"
#include "core/providers/lesson_tracking_provider.h"
#include "ui/shared/components/lazy_grid.h"
#include "ui/shared/components/style/elided_label.h"
#include "ui/shared/components/style/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ovk::student::legacy {

namespace {

constexpr int kDiscRadius = 15;
constexpr int kIconSize = 15;
constexpr int kCornerRadius = 12;

QColor restingBackground(bool visited) { return theme::color(visited ? theme::kWhite : theme::kTileGrey); }
QColor restingText(bool visited) { return theme::color(visited ? theme::kVisitedGrey : theme::kNavy); }

// Blends each channel in a straight line, `t` running from 0 to 1. Adding 0.5 before the cut to
// int rounds to the nearest value: halfway from 0 to 255 is 127.5, which gives 128.
QColor mix(const QColor& from, const QColor& to, double t) {
  const auto at = [t](int a, int b) { return static_cast<int>(a + (b - a) * t + 0.5); };
  return QColor(at(from.red(), to.red()), at(from.green(), to.green()), at(from.blue(), to.blue()),
                at(from.alpha(), to.alpha()));
}

}  // namespace

LessonTileWidget::LessonTileWidget(QString title, std::optional<qint64> fileType, bool visited,
                                   std::function<void()> onTap, QWidget* parent)
    : QWidget(parent),
      _title(std::move(title)),
      _fileType(fileType),
      _visited(visited),
      _onTap(std::move(onTap)),
      _bg(restingBackground(visited)),
      _text(restingText(visited)),
      _targetBg(_bg),
      _targetText(_text) {
  setObjectName(QStringLiteral("lesson-tile"));
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  _fade.setDuration(kAnimationMs);
  _fade.setStartValue(0.0);
  _fade.setEndValue(1.0);
  // The animation carries only the fraction from 0 to 1; both colours are worked out from it here,
  // so background and text stay in step.
  connect(&_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    const double t = v.toDouble();
    _bg = mix(_fromBg, _targetBg, t);
    _text = mix(_fromText, _targetText, t);
    // Named with its class because the tile's own update(), which takes four arguments, hides the
    // repaint call.
    QWidget::update();
  });
}

void LessonTileWidget::update(QString title, std::optional<qint64> fileType, bool visited,
                              std::function<void()> onTap) {
  _title = std::move(title);
  _fileType = fileType;
  _visited = visited;
  _onTap = std::move(onTap);
  QWidget::update();
}

// A tile without a file type matches none of the three and gets the last icon, as does one of an
// unlisted type.
QString LessonTileWidget::iconName() const {
  if (_fileType == kReadNotesType) return QStringLiteral("notes");
  if (_fileType == kAudioType) return QStringLiteral("graphic_eq");
  if (_fileType == kVideoType) return QStringLiteral("videocam");
  return QStringLiteral("description");
}

QSize LessonTileWidget::sizeHint() const { return {GridWidget::kTileWidth, kRowHeight + 2 * kPadding}; }

// Starts from the colours on screen, not the resting ones, so a pointer that leaves 40% into a
// fade turns it back from that point without a jump. The stop is needed because start() does
// nothing on an animation already running.
void LessonTileWidget::fadeTo(QColor background, QColor text) {
  _fade.stop();
  _fromBg = _bg;
  _fromText = _text;
  _targetBg = std::move(background);
  _targetText = std::move(text);
  _fade.start();
}

void LessonTileWidget::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  fadeTo(theme::color(theme::kTrackGrey), theme::color(theme::kNavy));
}

void LessonTileWidget::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  // Reads `_visited` at this moment, so a state that update() brought while the pointer was over
  // the tile decides the colour it fades to.
  fadeTo(restingBackground(_visited), restingText(_visited));
}

void LessonTileWidget::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  // Counts as a tap only if the left button is released inside the tile; dragging off before
  // letting go cancels it.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
}

void LessonTileWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  p.fillPath(shape, _bg);

  const QRect inner = rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
  // The icon takes one part of the width, the title seven.
  const int iconPart = inner.width() / 8;
  // With 240 pixels inside the padding the icon's part is 30 wide, so the disc's centre lies 15
  // from the left and its radius of 15 just fills that part.
  const QPoint centre(inner.left() + iconPart / 2, inner.center().y());
  p.setPen(Qt::NoPen);
  p.setBrush(theme::color(theme::kDarkRed));
  p.drawEllipse(centre, kDiscRadius, kDiscRadius);
  const QPixmap glyph =
      theme::iconPixmap(iconName(), theme::color(theme::kWhite), kIconSize, devicePixelRatioF());
  // Whole division makes the offset 7, so the 15-pixel glyph reaches 7 pixels to either side of
  // the centre one.
  p.drawPixmap(centre - QPoint(kIconSize / 2, kIconSize / 2), glyph);

  const QRect textBox(inner.left() + iconPart, inner.top(), inner.width() - iconPart, inner.height());
  const QFont font = theme::textFont(16);
  p.setFont(font);
  p.setPen(_text);
  // At most two lines, the second cut with an ellipsis.
  const QStringList lines = ElidedLabel::fitted(_title, font, textBox.width(), 2).split(QLatin1Char('\n'));
  const QFontMetrics metrics(font);
  const int height = metrics.height() * static_cast<int>(lines.size());
  // Centres the lines as one block: two lines of 20 in a box 60 high start 10 below its top.
  int y = textBox.top() + (textBox.height() - height) / 2;
  for (const QString& line : lines) {
    p.drawText(QRect(textBox.left(), y, textBox.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               line);
    y += metrics.height();
  }
}

GridWidget::GridWidget(LessonList lessons, LegacyContext context, QWidget* parent)
    : QWidget(parent), _lessons(std::move(lessons)), _context(std::move(context)) {
  setObjectName(QStringLiteral("lesson-grid"));
  // Each tile is a cell of the width less 8 on either side, 8 above and below.
  LazyGrid::Shape shape;
  // Side by side, two cells' margins of 8 make one gap of 16, while the outer margins stay at 8.
  shape.margins = QMargins(kMargin, kMargin, kMargin, kMargin);
  shape.columnGap = 2 * kMargin;
  shape.rowGap = 2 * kMargin;
  // The same sum as the height in LessonTileWidget::sizeHint(); change both together.
  shape.rowHeight = LessonTileWidget::kRowHeight + 2 * LessonTileWidget::kPadding;
  shape.columns = [](int width) { return columnsFor(width + 2 * kMargin); };
  _list = new LazyGrid(std::move(shape), this);
  _list->setObjectName(QStringLiteral("lesson-tiles"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_list);
  // The number of tiles is fixed here from `_lessons`; build() refreshes tiles but does not reset
  // the list, so an index keeps meaning the same lesson.
  _list->reset(_lessons.size(),
               [this](std::size_t index, QWidget* parent) { return makeTile(index, parent); });
  auto* rebuild = new Rebuild(this, [this] { build(); });
  rebuild->follow(_context.find<LessonProvider>());
}

// The casts here and in build() rely on makeTile() being the maker of all the list's items.
QList<LessonTileWidget*> GridWidget::tiles() const {
  QList<LessonTileWidget*> made;
  for (const auto& [index, widget] : _list->madeItems())
    made.push_back(static_cast<LessonTileWidget*>(widget));
  return made;
}

// Copes with gaps in the data: a missing lesson or title gives an empty title, and without
// tracking or a lesson the tile counts as not visited. A lesson without an id is looked up as 0.
GridWidget::TileData GridWidget::dataOf(std::size_t index) const {
  auto* tracking = _context.find<LessonTrackingProvider>();
  const auto& lesson = _lessons[index];
  TileData data;
  data.title = lesson && lesson->title ? *lesson->title : QString();
  data.type = lesson ? fileTypeOf(*lesson) : std::nullopt;
  data.visited = tracking && lesson && tracking->lessonHistoryExists(lesson->id.value_or(0));
  // Captures copies of the context and the lesson, so a tap needs neither the grid nor the index.
  data.open = [context = _context, lesson] {
    context.pushNamed(QStringLiteral("lesson-show-page"), {}, lesson);
  };
  return data;
}

LessonTileWidget* GridWidget::makeTile(std::size_t index, QWidget* parent) const {
  if (index >= _lessons.size()) return nullptr;
  TileData data = dataOf(index);
  return new LessonTileWidget(std::move(data.title), data.type, data.visited, std::move(data.open), parent);
}

void GridWidget::build() {
  // The tiles made take their lessons anew; the others are made from them as they come into view.
  for (const auto& [index, widget] : _list->madeItems()) {
    // Updating in place keeps the widget, and with it any hover fade under way.
    TileData data = dataOf(index);
    static_cast<LessonTileWidget*>(widget)->update(std::move(data.title), data.type, data.visited,
                                                   std::move(data.open));
  }
}

// Counts the whole tiles that fit, so room for two and a half gives 2; the lower bound keeps one
// column when the width is less than a tile.
int GridWidget::columnsFor(int width) { return std::max(1, width / kTileWidth); }

}  // namespace ovk::student::legacy
