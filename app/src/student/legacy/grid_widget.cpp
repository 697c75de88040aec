/*
 * Shows lessons as a grid of tappable tiles that fade between colours on hover. build() matches
 * tiles to lessons by position, reusing the tiles it has, and runs once in the constructor and
 * again, through Rebuild, after the LessonProvider changes. place() then sets the tile positions,
 * also on each resize. heightForWidth() and place() share the same column and row arithmetic and
 * must be changed together, or the grid would ask for a height its rows don't fill.
 */
#include "student/legacy/grid_widget.h"

#include "models/lesson.h"
#include "providers/lesson_provider.h"
#include "providers/lesson_tracking_provider.h"
#include "shared/components/style/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace ovk::student::legacy {

namespace {

constexpr int kDiscRadius = 15;
constexpr int kIconSize = 15;
constexpr int kCornerRadius = 12;

QColor restingBackground(bool visited) { return theme::color(visited ? theme::kWhite : theme::kTileGrey); }
QColor restingText(bool visited) { return theme::color(visited ? theme::kVisitedGrey : theme::kNavy); }

QColor mix(const QColor& from, const QColor& to, double t) {
  // Adding 0.5 makes the truncating cast round to the nearest value: from 10 to 13 at t = 0.5
  // gives 11.5, stored as 12.
  const auto at = [t](int a, int b) { return static_cast<int>(a + (b - a) * t + 0.5); };
  return QColor(at(from.red(), to.red()), at(from.green(), to.green()), at(from.blue(), to.blue()),
                at(from.alpha(), to.alpha()));
}

// At most two lines of `text` in `width`, the second cut with an ellipsis.
QStringList twoLines(const QString& text, const QFont& font, int width) {
  QStringList lines;
  QTextLayout layout(text, font);
  layout.beginLayout();
  for (int n = 0; n < 2; ++n) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    if (n == 1) {
      // The second line is given all the remaining text, not just the part that fits, so that
      // elidedText() sees the overflow and adds the ellipsis.
      lines << QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
    } else {
      lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
  }
  layout.endLayout();
  return lines;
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
  connect(&_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    const double t = v.toDouble();
    _bg = mix(_fromBg, _targetBg, t);
    _text = mix(_fromText, _targetText, t);
    // The class has its own four-argument update(), which hides the repaint slot, so the base must
    // be named.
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

QString LessonTileWidget::iconName() const {
  // An empty type equals none of the constants and falls through to the "description" icon.
  if (_fileType == kReadNotesType) return QStringLiteral("notes");
  if (_fileType == kAudioType) return QStringLiteral("graphic_eq");
  if (_fileType == kVideoType) return QStringLiteral("videocam");
  return QStringLiteral("description");
}

QSize LessonTileWidget::sizeHint() const { return {GridWidget::kTileWidth, kRowHeight + 2 * kPadding}; }

void LessonTileWidget::fadeTo(QColor background, QColor text) {
  // The fade starts from the colours on screen now, so a pointer that leaves halfway causes no
  // jump. The start colours must be set before start(), because the blend reads them from the
  // first step on.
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
  fadeTo(restingBackground(_visited), restingText(_visited));
}

void LessonTileWidget::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  // The release must land inside the tile, so dragging off it before letting go cancels the tap.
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
  const QPoint centre(inner.left() + iconPart / 2, inner.center().y());
  p.setPen(Qt::NoPen);
  p.setBrush(theme::color(theme::kDarkRed));
  p.drawEllipse(centre, kDiscRadius, kDiscRadius);
  const QPixmap glyph =
      theme::iconPixmap(iconName(), theme::color(theme::kWhite), kIconSize, devicePixelRatioF());
  p.drawPixmap(centre - QPoint(kIconSize / 2, kIconSize / 2), glyph);

  // An inner width of 245 gives the icon 30 and the title the other 215, so the remainder of the
  // division goes to the title.
  const QRect textBox(inner.left() + iconPart, inner.top(), inner.width() - iconPart, inner.height());
  const QFont font = theme::textFont(16);
  p.setFont(font);
  p.setPen(_text);
  const QStringList lines = twoLines(_title, font, textBox.width());
  const QFontMetrics metrics(font);
  // Centres the lines actually produced: in a box 60 high with lines of 20, one line starts 20
  // down and two lines start 10 down.
  const int height = metrics.height() * static_cast<int>(lines.size());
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
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Without this flag a parent layout would not ask heightForWidth(), and the height would not
  // follow the number of columns.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  auto* rebuild = new Rebuild(this, [this] { build(); });
  // Without a LessonProvider follow() connects nothing, and the grid keeps what the first build()
  // made.
  rebuild->follow(_context.find<LessonProvider>());
  build();
}

// Tile i shows lesson i. Surplus tiles are deleted from the end, the remaining ones are updated in
// place, and new ones are made only for lessons beyond them.
void GridWidget::build() {
  auto* tracking = _context.find<LessonTrackingProvider>();
  while (_tiles.size() > static_cast<qsizetype>(_lessons.size())) delete _tiles.takeLast();
  for (std::size_t i = 0; i < _lessons.size(); ++i) {
    const auto& lesson = _lessons[i];
    // A null lesson still takes a tile, with an empty title, no type and the unvisited look.
    const QString title = lesson && lesson->title ? *lesson->title : QString();
    const std::optional<qint64> type = lesson ? fileTypeOf(*lesson) : std::nullopt;
    const bool visited = tracking && lesson && tracking->lessonHistoryExists(lesson->id.value_or(0));
    const LegacyContext context = _context;
    // The tap handler holds its own copies of the context and the lesson, so it doesn't refer back
    // to the list.
    auto open = [context, lesson] { context.pushNamed(QStringLiteral("lesson-show-page"), {}, lesson); };
    if (static_cast<qsizetype>(i) < _tiles.size()) {
      _tiles[static_cast<qsizetype>(i)]->update(title, type, visited, std::move(open));
    } else {
      auto* tile = new LessonTileWidget(title, type, visited, std::move(open), this);
      // A child added to a parent that is already visible stays hidden until it is shown.
      tile->show();
      _tiles.push_back(tile);
    }
  }
  // The tile count decides the height, so the parent layout is told to ask again. place() is still
  // called directly, since no resize event comes if the size stays the same.
  updateGeometry();
  place();
}

// At least one column, so a grid narrower than a tile never leads to a division by zero.
int GridWidget::columnsFor(int width) const { return std::max(1, width / kTileWidth); }

int GridWidget::heightForWidth(int width) const {
  const int columns = columnsFor(width);
  // Rounds up: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows, and no tiles give 0.
  const int rows = (static_cast<int>(_tiles.size()) + columns - 1) / columns;
  const int tileHeight = LessonTileWidget::kRowHeight + 2 * LessonTileWidget::kPadding;
  return rows * (tileHeight + 2 * kMargin);
}

QSize GridWidget::sizeHint() const { return {3 * kTileWidth, heightForWidth(3 * kTileWidth)}; }

void GridWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void GridWidget::place() {
  const int columns = columnsFor(width());
  // Cells share the full width, less the remainder: 1000 in 3 columns gives 333 each and leaves
  // one pixel at the right.
  const int cellWidth = width() / columns;
  const int tileHeight = LessonTileWidget::kRowHeight + 2 * LessonTileWidget::kPadding;
  for (qsizetype i = 0; i < _tiles.size(); ++i) {
    // Fills row by row: with 3 columns, tile 4 lands in column 1 of row 1, both counted from 0.
    const int column = static_cast<int>(i) % columns;
    const int row = static_cast<int>(i) / columns;
    _tiles[i]->setGeometry(column * cellWidth + kMargin, row * (tileHeight + 2 * kMargin) + kMargin,
                           cellWidth - 2 * kMargin, tileHeight);
  }
}

}  // namespace ovk::student::legacy
