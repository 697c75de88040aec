#include "support/layout_check.h"

#include "support/drawn_text.h"
#include "ui/shared/components/style/elided_label.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace ovk::test {
namespace {

// Rounding in layouts and fractional scale factors move edges by a pixel;
// a line's height includes some room below its descenders.
constexpr int kSlack = 1;
constexpr int kLineSlack = 2;

// A flat button without text or icon draws nothing: a hit area over a row.
bool drawsNothing(const QWidget* w) {
  const auto* button = qobject_cast<const QPushButton*>(w);
  return button && button->isFlat() && button->text().isEmpty() && button->icon().isNull();
}

bool isControl(const QWidget* w) {
  if (drawsNothing(w)) return false;
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
         qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QAbstractSpinBox*>(w);
}

// The parts Qt's own composite widgets are made of (a combo box's editor, a
// spin box's field, a tab bar's scroll arrows) are laid out by Qt.
bool isPartOfQtWidget(const QWidget* w) {
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)) return true;
    if (p->inherits("QTabBar") || p->inherits("QScrollBar") || p->inherits("QCalendarWidget")) return true;
    if (p->isWindow()) break;
  }
  return false;
}

bool isOverlay(const QWidget* w, const QWidget* window) {
  for (const QWidget* p = w; p && p != window; p = p->parentWidget()) {
    if (p->property("layoutOverlay").toBool()) return true;
  }
  return false;
}

QString shownText(const QWidget* w) {
  if (const auto* label = qobject_cast<const QLabel*>(w)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
  if (const auto* edit = qobject_cast<const QLineEdit*>(w))
    return edit->text().isEmpty() ? edit->placeholderText() : edit->text();
  if (const auto* combo = qobject_cast<const QComboBox*>(w)) return combo->currentText();
  return {};
}

QString name(const QWidget* w) {
  QString text = shownText(w).simplified();
  if (text.size() > 48) text = text.left(47) + QChar(0x2026);
  QString out = QString::fromLatin1(w->metaObject()->className());
  if (!w->objectName().isEmpty()) out += QLatin1Char('#') + w->objectName();
  if (!text.isEmpty()) out += QStringLiteral(" \"") + text + QLatin1Char('"');
  return out;
}

QString where(const QWidget* w, const QWidget* window) {
  const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
  return QStringLiteral(" at %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool inside(const QRect& inner, const QRect& outer) {
  return inner.left() >= outer.left() - kSlack && inner.top() >= outer.top() - kSlack &&
         inner.right() <= outer.right() + kSlack && inner.bottom() <= outer.bottom() + kSlack;
}

QString withoutMnemonic(QString text) {
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return text;
}

bool labelCut(const QLabel* label) {
  const QString text = label->text();
  if (text.isEmpty()) return false;
  const QRect box =
      label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
  const bool rich = label->textFormat() == Qt::RichText ||
                    (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
  if (rich) {
    QTextDocument doc;
    doc.setDocumentMargin(0);
    doc.setDefaultFont(label->font());
    doc.setHtml(text);
    if (label->wordWrap()) {
      doc.setTextWidth(box.width());
      return doc.size().height() > box.height() + kLineSlack;
    }
    return doc.idealWidth() > box.width() + kSlack || doc.size().height() > box.height() + kLineSlack;
  }
  const QFontMetrics metrics(label->font());
  if (label->wordWrap()) {
    const QRect needed =
        metrics.boundingRect(QRect(0, 0, box.width(), 1 << 20), Qt::TextWordWrap | Qt::AlignLeft, text);
    return needed.height() > box.height() + kLineSlack || needed.width() > box.width() + kSlack;
  }
  const QStringList lines = text.split(QLatin1Char('\n'));
  int widest = 0;
  for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest > box.width() + kSlack || int(lines.size()) * metrics.height() > box.height() + kLineSlack;
}

bool buttonCut(const QAbstractButton* button) {
  const QString text = withoutMnemonic(button->text());
  if (text.isEmpty()) return false;
  const QFontMetrics metrics(button->font());
  const bool icon = !button->icon().isNull();
  const auto* tool = qobject_cast<const QToolButton*>(button);
  if (tool && icon && tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
    return metrics.horizontalAdvance(text) > button->width() + kSlack ||
           tool->iconSize().height() + metrics.height() > button->height() + kLineSlack;
  }
  if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && icon) return false;
  int needed = metrics.horizontalAdvance(text);
  if (icon) needed += button->iconSize().width() + 4;
  if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button)) needed += 16;
  return needed > button->width() + kSlack || metrics.height() > button->height() + kLineSlack;
}

// Typed text longer than this is long input, which a one-line field may cut
// at its end by design; a name, an e-mail or a number shows whole.
constexpr int kLongInput = 30;

// What of a field's text does not show: its start scrolled out of view (the
// field keeps its cursor, at the end of a text set by the program, in view),
// or the end of a short text, or its placeholder.
std::optional<QString> lineEditCut(const QLineEdit* edit) {
  const bool typed = !edit->text().isEmpty();
  const QString text = typed ? edit->displayText() : edit->placeholderText();
  if (text.isEmpty()) return std::nullopt;
  QStyleOptionFrame option;
  option.initFrom(edit);
  option.rect = edit->rect();
  option.lineWidth =
      edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
  QRect box = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
  const QMargins margins = edit->textMargins();
  box = box.marginsRemoved(margins).adjusted(2, 0, -2, 0);  // the edit's own horizontal margin
  const QFontMetrics metrics(edit->font());
  if (metrics.height() > box.height() + kLineSlack) return QStringLiteral("text cut");
  // Typed text scrolls as soon as the cursor after it would pass the edge.
  const int needed = metrics.horizontalAdvance(text) + (typed ? 1 : 0);
  if (needed <= box.width() + kSlack) return std::nullopt;
  if (!typed) return QStringLiteral("text cut");
  const int cursorAt = metrics.horizontalAdvance(text.left(edit->cursorPosition())) + 1;
  if (cursorAt > box.width() + kSlack) return QStringLiteral("text scrolled, its start hidden");
  if (edit->text().size() <= kLongInput) return QStringLiteral("text cut");
  return std::nullopt;
}

// A combo box's hint is the app's own and shows whole, on the lines the combo
// says it wraps it onto ("hintLines"); an item's name may be cut with an
// ellipsis where the combo says it paints one ("elidesText").
std::optional<QString> comboCut(const QComboBox* combo, int room) {
  const bool hint = combo->currentIndex() < 0;
  const QString text = hint ? combo->placeholderText() : combo->currentText();
  if (text.isEmpty()) return std::nullopt;
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.rect = combo->rect();
  option.editable = combo->isEditable();
  const QRect field =
      combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
  int width = field.width();
  if (!combo->itemIcon(combo->currentIndex()).isNull()) width -= combo->iconSize().width() + 4;
  if (hint) {
    // On as many lines as the combo says it wraps its hint onto.
    const int lines = std::max(1, combo->property("hintLines").toInt());
    const QFontMetrics metrics(combo->font());
    const QRect needed = metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text);
    const bool fits = needed.width() <= width + kSlack && needed.height() <= lines * metrics.lineSpacing() &&
                      needed.height() <= field.height() + kLineSlack;
    return fits ? std::nullopt : std::optional(QStringLiteral("text cut"));
  }
  const int missing = QFontMetrics(combo->font()).horizontalAdvance(text) - width;
  if (missing <= kSlack) return std::nullopt;
  if (!combo->property("elidesText").toBool()) return QStringLiteral("text cut");
  if (missing <= room) return QStringLiteral("text cut while the window has room");
  return std::nullopt;
}

// The shared elided label cuts with an ellipsis by design, where there is no
// room to show its text whole.
std::optional<QString> elidedLabelCut(const ElidedLabel* label, int room) {
  if (room <= 0 || label->text() == label->fullText()) return std::nullopt;
  const int lines = static_cast<int>(label->text().count(QLatin1Char('\n'))) + 1;
  const QString wider =
      ElidedLabel::fitted(label->fullText(), label->font(), label->contentsRect().width() + room, lines);
  if (wider == label->fullText()) return QStringLiteral("text cut while the window has room");
  return std::nullopt;
}

std::optional<QString> textCut(const QWidget* w, int room) {
  if (const auto* elided = qobject_cast<const ElidedLabel*>(w)) return elidedLabelCut(elided, room);
  const auto cut = [](bool is) { return is ? std::optional(QStringLiteral("text cut")) : std::nullopt; };
  if (const auto* label = qobject_cast<const QLabel*>(w)) return cut(labelCut(label));
  if (const auto* button = qobject_cast<const QAbstractButton*>(w)) return cut(buttonCut(button));
  if (const auto* edit = qobject_cast<const QLineEdit*>(w)) return lineEditCut(edit);
  if (const auto* combo = qobject_cast<const QComboBox*>(w)) return comboCut(combo, room);
  return std::nullopt;
}

const QAbstractScrollArea* scrollAreaOf(const QWidget* viewport) {
  const auto* area = qobject_cast<const QAbstractScrollArea*>(viewport->parentWidget());
  return area && area->viewport() == viewport ? area : nullptr;
}

// Whether a person can scroll `bar`'s area: it has a range and shows.
bool scrolls(const QScrollBar* bar, Qt::ScrollBarPolicy policy) {
  return bar->maximum() > 0 && policy != Qt::ScrollBarAlwaysOff;
}

// The first ancestor the control does not fit in, up to the window. Inside a
// scroll area a control may lie past the visible part where a person can
// scroll to it, not where they cannot; the part that shows must fit in the
// area's own ancestors (a list cut short by the popup it sits in).
const QWidget* clippedBy(const QWidget* w, const QWidget* window) {
  QRect own(w->mapTo(window, QPoint(0, 0)), w->size());
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    const QRect area(p->mapTo(window, QPoint(0, 0)), p->size());
    if (const QAbstractScrollArea* scroll = scrollAreaOf(p)) {
      const bool pastSides = own.left() < area.left() - kSlack || own.right() > area.right() + kSlack;
      const bool pastEnds = own.top() < area.top() - kSlack || own.bottom() > area.bottom() + kSlack;
      if ((pastSides && !scrolls(scroll->horizontalScrollBar(), scroll->horizontalScrollBarPolicy())) ||
          (pastEnds && !scrolls(scroll->verticalScrollBar(), scroll->verticalScrollBarPolicy()))) {
        return p;
      }
      own = own.intersected(area);
      if (own.isEmpty()) return nullptr;  // scrolled out of view
      continue;
    }
    if (!inside(own, area)) return p;
    if (p == window) break;
  }
  return nullptr;
}

void addClipped(const QWidget* w, const QWidget* window, QList<LayoutProblem>& problems) {
  if (const QWidget* by = clippedBy(w, window)) {
    problems.append({by == window ? QStringLiteral("outside the window")
                                  : QStringLiteral("outside ") + name(by) + where(by, window),
                     name(w) + where(w, window)});
  }
}

// ---- Item views: the texts a view paints in its cells and header sections ----

constexpr QChar kEllipsis(0x2026);
// Rows a table's column widths are measured over, from the first in view.
constexpr int kMeasuredRows = 100;

// Whether a run of text lies inside `area` and the clip it was drawn under.
bool runFits(const DrawnText& run, QRectF area) {
  if (run.clip) area = area.intersected(*run.clip);
  return run.rect.left() >= area.left() - kSlack && run.rect.right() <= area.right() + kSlack &&
         run.rect.top() >= area.top() - kLineSlack && run.rect.bottom() <= area.bottom() + kLineSlack;
}

// A view's texts that are cut (with no ellipsis, or running past their cell)
// and those cut with an ellipsis, by column, with the whole text.
struct ViewTexts {
  QMap<int, QString> cut;
  QMap<int, QString> elided;

  void add(int column, const DrawnText& run, const QRectF& area, const QString& whole) {
    if (!runFits(run, area)) {
      cut.insert(column, whole.isEmpty() ? run.text : whole);
    } else if (run.text.contains(kEllipsis) && !whole.contains(kEllipsis)) {
      elided.insert(column, whole);
    }
  }
};

ViewTexts cellTexts(QAbstractItemView* view) {
  ViewTexts out;
  for (const DrawnText& run : drawnTexts(view->viewport())) {
    const QModelIndex index = view->indexAt(run.rect.center().toPoint());
    if (index.isValid())
      out.add(index.column(), run, view->visualRect(index), index.data(Qt::DisplayRole).toString());
  }
  return out;
}

ViewTexts headerTexts(QHeaderView* header) {
  ViewTexts out;
  if (!header->isVisible() || !header->model()) return out;
  const bool across = header->orientation() == Qt::Horizontal;
  for (const DrawnText& run : drawnTexts(header->viewport())) {
    const QPoint at = run.rect.center().toPoint();
    const int section = header->logicalIndexAt(across ? at.x() : at.y());
    if (section < 0) continue;
    const int start = header->sectionViewportPosition(section);
    const int size = header->sectionSize(section);
    const QRectF area = across ? QRectF(start, 0, size, header->viewport()->height())
                               : QRectF(0, start, header->viewport()->width(), size);
    out.add(section, run, area, header->model()->headerData(section, header->orientation()).toString());
  }
  return out;
}

// The width a table's columns need to show their header and the texts of
// the rows in view whole, as the header and the cells' delegates measure
// them; a fixed column keeps its width.
int columnsNeed(const QTableView* table) {
  const QHeaderView* header = table->horizontalHeader();
  const QAbstractItemModel* model = table->model();
  const int rows = model->rowCount(table->rootIndex());
  const int first = std::max(0, table->rowAt(0));
  int last = table->rowAt(table->viewport()->height() - 1);
  if (last < 0) last = rows - 1;
  last = std::min(last, first + kMeasuredRows);
  int total = 0;
  for (int column = 0; column < header->count(); ++column) {
    if (header->isSectionHidden(column)) continue;
    int need = header->isVisible() ? header->sectionSizeHint(column) : 0;
    for (int row = first; row <= last; ++row)
      need = std::max(need, table->sizeHintForIndex(model->index(row, column, table->rootIndex())).width());
    if (header->sectionResizeMode(column) == QHeaderView::Fixed)
      need = std::max(need, header->sectionSize(column));
    total += need + (table->showGrid() ? 1 : 0);
  }
  return total;
}

QString headerOf(const QAbstractItemView* view, int column) {
  const QString text = view->model()->headerData(column, Qt::Horizontal).toString();
  return text.isEmpty() ? QStringLiteral("%1").arg(column + 1) : text;
}

// Cut texts of a view; ellipses too where the columns could all show whole
// in the view's width and the room its window could still give.
void checkView(QAbstractItemView* view, const QWidget* window, int room, QList<LayoutProblem>& problems) {
  if (!view->model()) return;
  const QString who = name(view) + where(view, window);
  const ViewTexts cells = cellTexts(view);
  ViewTexts heads;
  if (auto* table = qobject_cast<QTableView*>(view)) {
    heads = headerTexts(table->horizontalHeader());
    for (const QString& text : headerTexts(table->verticalHeader()).cut)
      problems.append({QStringLiteral("row header \"%1\" cut").arg(text), who});
  } else if (auto* tree = qobject_cast<QTreeView*>(view)) {
    heads = headerTexts(tree->header());
  }
  for (auto it = heads.cut.cbegin(); it != heads.cut.cend(); ++it)
    problems.append({QStringLiteral("header \"%1\" cut").arg(it.value()), who});
  for (auto it = cells.cut.cbegin(); it != cells.cut.cend(); ++it)
    problems.append(
        {QStringLiteral("cell \"%1\" under \"%2\" cut").arg(it.value(), headerOf(view, it.key())), who});
  const auto* table = qobject_cast<QTableView*>(view);
  if (!table || (cells.elided.isEmpty() && heads.elided.isEmpty())) return;
  const int need = columnsNeed(table);
  const int has = table->viewport()->width() + room;
  if (need > has + kSlack) return;
  const QString roomy =
      QStringLiteral(" while the table has room (its columns need %1 of %2 px)").arg(need).arg(has);
  for (auto it = heads.elided.cbegin(); it != heads.elided.cend(); ++it)
    problems.append({QStringLiteral("header \"%1\" cut").arg(it.value()) + roomy, who});
  for (auto it = cells.elided.cbegin(); it != cells.elided.cend(); ++it)
    problems.append(
        {QStringLiteral("cell \"%1\" under \"%2\" cut").arg(it.value(), headerOf(view, it.key())) + roomy,
         who});
}

}  // namespace

QList<LayoutProblem> checkLayout(QWidget* window, int room) {
  QList<LayoutProblem> problems;
  QList<QWidget*> controls;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window || !w->isVisibleTo(window) || isPartOfQtWidget(w)) continue;
    if (auto* view = qobject_cast<QAbstractItemView*>(w); view && !qobject_cast<QHeaderView*>(w)) {
      checkView(view, window, room, problems);
      addClipped(view, window, problems);
    }
    if (isControl(w)) controls.append(w);
  }
  for (QWidget* w : controls) {
    addClipped(w, window, problems);
    if (const auto cut = textCut(w, room)) problems.append({*cut, name(w) + where(w, window)});
  }
  for (qsizetype i = 0; i < controls.size(); ++i) {
    QWidget* a = controls[i];
    if (isOverlay(a, window)) continue;
    for (qsizetype j = i + 1; j < controls.size(); ++j) {
      QWidget* b = controls[j];
      if (b->parentWidget() != a->parentWidget() || isOverlay(b, window)) continue;
      const QRect overlap = a->geometry().intersected(b->geometry());
      if (overlap.width() > kSlack && overlap.height() > kSlack) {
        problems.append(
            {QStringLiteral("overlaps ") + name(b) + where(b, window), name(a) + where(a, window)});
      }
    }
  }
  return problems;
}

QString describe(const QList<LayoutProblem>& problems) {
  QStringList lines;
  for (const auto& p : problems) lines << p.widget + QStringLiteral(": ") + p.what;
  return lines.join(QLatin1Char('\n'));
}

}  // namespace ovk::test
