#pragma once

#include "core/student/flows/legacy_lessons.h"
#include "ui/student/legacy/legacy_context.h"

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace ovk {
class LazyGrid;
}

namespace ovk::student::legacy {

// One lesson of the grid: a red disc with the icon of its file type and the
// title in at most two lines. Not visited: light grey with navy text;
// visited: white with grey text; under the pointer: mid grey with navy text.
// The colours are taken once, when the tile is made, and again only when the
// pointer leaves it; changes fade over 200 ms.
class LessonTileWidget final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 45;
  static constexpr int kPadding = 7;
  static constexpr int kAnimationMs = 200;

  LessonTileWidget(QString title, std::optional<qint64> fileType, bool visited, std::function<void()> onTap,
                   QWidget* parent = nullptr);

  // New data for the same place in the grid; the colours stay as they are.
  void update(QString title, std::optional<qint64> fileType, bool visited, std::function<void()> onTap);

  QString title() const { return _title; }
  // The icon's name for the file type.
  QString iconName() const;
  QColor backgroundColor() const { return _bg; }
  QColor textColor() const { return _text; }
  // The colours the tile is fading to.
  QColor targetBackground() const { return _targetBg; }
  QColor targetText() const { return _targetText; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void fadeTo(QColor background, QColor text);

  QString _title;
  std::optional<qint64> _fileType;
  bool _visited;
  std::function<void()> _onTap;
  QColor _bg, _text, _targetBg, _targetText, _fromBg, _fromText;
  QVariantAnimation _fade;
};

// The lessons as a scrolling grid of tiles about 300 wide, 8 around each,
// made only near the view, so a topic of any number of lessons shows at
// once. Follows the lesson state: on each change the tiles made take their
// lessons anew in place, so a tile keeps its colours.
class GridWidget final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTileWidth = 300;
  static constexpr int kMargin = 8;

  GridWidget(LessonList lessons, LegacyContext context, QWidget* parent = nullptr);

  // The tiles made now, in the lessons' order.
  QList<LessonTileWidget*> tiles() const;
  LazyGrid* list() const { return _list; }
  static int columnsFor(int width);

 private:
  void build();
  LessonTileWidget* makeTile(std::size_t index, QWidget* parent) const;
  // What the tile of a lesson shows; `open` goes to its viewer.
  struct TileData {
    QString title;
    std::optional<qint64> type;
    bool visited = false;
    std::function<void()> open;
  };
  TileData dataOf(std::size_t index) const;

  LessonList _lessons;
  LegacyContext _context;
  LazyGrid* _list;
};

}  // namespace ovk::student::legacy
