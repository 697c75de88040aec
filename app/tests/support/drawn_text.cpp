/*
 * Captures the text a widget paints by rendering it into a paint device that has no pixels. The
 * painter opened on TextRecorder gets its TextRecordingEngine, reports transform and clip changes
 * through updateState and hands over text runs through drawTextItem. A run is stored with the
 * state in force at that moment, already mapped to device coordinates, so later changes do not
 * affect it. drawnTexts returns a copy of the list before the recorder goes.
 */
#include "support/drawn_text.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QTextItem>
#include <QWidget>

namespace ovk::test {
namespace {

// Records the text runs a painter draws and ignores the rest. It claims every
// feature, so the painter hands it text as text, never as paths.
class TextRecordingEngine final : public QPaintEngine {
 public:
  TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  Type type() const override { return QPaintEngine::User; }

  // The state carries only what changed, so the rest is kept from earlier calls. The transform is
  // taken first because the clip arrives in logical coordinates and is mapped with it. A clip is
  // kept as its bounding box, so a rounded one counts as its full rectangle.
  void updateState(const QPaintEngineState& state) override {
    const QPaintEngine::DirtyFlags dirty = state.state();
    if (dirty & DirtyTransform) _transform = state.transform();
    if (dirty & DirtyClipEnabled) _clipOn = state.isClipEnabled();
    if (dirty & (DirtyClipRegion | DirtyClipPath)) {
      const QRectF area =
          _transform.mapRect(dirty & DirtyClipPath ? state.clipPath().boundingRect()
                                                   : QRectF(state.clipRegion().boundingRect()));
      switch (state.clipOperation()) {
        case Qt::NoClip:
          _clipOn = false;
          break;
        case Qt::ReplaceClip:
          _clip = area;
          _clipOn = true;
          break;
        case Qt::IntersectClip:
          // With no clip on, the stored one is stale and must not narrow the new one. With one on,
          // x 0 to 100 met by x 50 to 150 leaves 50 to 100.
          _clip = _clipOn ? _clip.intersected(area) : area;
          _clipOn = true;
          break;
      }
    }
  }

  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    // The point lies on the baseline: at y 20 with ascent 12 and descent 4 the run covers y 8 to
    // 24.
    const QRectF run(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
    drawn.append({item.text(), _transform.mapRect(run), _clipOn ? std::optional(_clip) : std::nullopt});
  }

  using QPaintEngine::drawEllipse;
  using QPaintEngine::drawLines;
  using QPaintEngine::drawPoints;
  using QPaintEngine::drawPolygon;
  using QPaintEngine::drawRects;
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawRects(const QRectF*, int) override {}
  void drawLines(const QLineF*, int) override {}
  void drawEllipse(const QRectF&) override {}
  void drawPoints(const QPointF*, int) override {}

  QList<DrawnText> drawn;

 private:
  QTransform _transform;
  bool _clipOn = false;
  QRectF _clip;
};

// A device of the widget's size and resolution that paints into the recorder.
class TextRecorder final : public QPaintDevice {
 public:
  explicit TextRecorder(const QWidget* like)
      : _size(like->size()), _dpiX(like->logicalDpiX()), _dpiY(like->logicalDpiY()) {}
  ~TextRecorder() override = default;
  Q_DISABLE_COPY_MOVE(TextRecorder)

  QPaintEngine* paintEngine() const override { return &_engine; }
  QList<DrawnText> drawn() const { return _engine.drawn; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return _size.width();
      case PdmHeight:
        return _size.height();
      case PdmWidthMM:
        // An inch is 25.4 mm, kept in whole numbers: 960 pixels at 96 dpi give 254 mm.
        return _size.width() * 254 / (10 * _dpiX);
      case PdmHeightMM:
        return _size.height() * 254 / (10 * _dpiY);
      case PdmNumColors:
        return 0x7fffffff;
      case PdmDepth:
        return 32;
      case PdmDpiX:
      case PdmPhysicalDpiX:
        return _dpiX;
      case PdmDpiY:
      case PdmPhysicalDpiY:
        return _dpiY;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
    }
    return 0;
  }

 private:
  QSize _size;
  int _dpiX;
  int _dpiY;
  // Mutable because paintEngine() is const but must hand out an engine that records.
  mutable TextRecordingEngine _engine;
};

}  // namespace

QList<DrawnText> drawnTexts(QWidget* w) {
  TextRecorder recorder(w);
  w->render(&recorder, QPoint(), QRegion(), QWidget::RenderFlags());
  return recorder.drawn();
}

}  // namespace ovk::test
