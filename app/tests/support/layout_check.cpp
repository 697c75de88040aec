#include "support/layout_check.h"

#include "shared/components/style/elided_label.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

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
  if (qobject_cast<const ElidedLabel*>(label)) return false;  // cuts with an ellipsis by design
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

// Typed text longer than this is long input, which a one-line field
// scrolls by design; a name, an e-mail or a number shows whole.
constexpr int kLongInput = 30;

bool lineEditCut(const QLineEdit* edit) {
  const QString text = edit->text().isEmpty() ? edit->placeholderText() : edit->displayText();
  if (text.isEmpty() || (!edit->text().isEmpty() && edit->text().size() > kLongInput)) return false;
  QStyleOptionFrame option;
  option.initFrom(edit);
  option.rect = edit->rect();
  option.lineWidth =
      edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
  QRect box = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
  const QMargins margins = edit->textMargins();
  box = box.marginsRemoved(margins).adjusted(2, 0, -2, 0);  // the edit's own horizontal margin
  const QFontMetrics metrics(edit->font());
  // Typed text scrolls as soon as the cursor after it would pass the edge:
  // its first letters go out of view.
  const int needed = metrics.horizontalAdvance(text) + (edit->text().isEmpty() ? 0 : 1);
  return needed > box.width() + kSlack || metrics.height() > box.height() + kLineSlack;
}

bool comboCut(const QComboBox* combo) {
  if (combo->property("elidesText").toBool()) return false;  // cuts with an ellipsis by design
  const QString text = combo->currentIndex() < 0 ? combo->placeholderText() : combo->currentText();
  if (text.isEmpty()) return false;
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.rect = combo->rect();
  option.editable = combo->isEditable();
  const QRect field =
      combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
  int needed = QFontMetrics(combo->font()).horizontalAdvance(text);
  if (!combo->itemIcon(combo->currentIndex()).isNull()) needed += combo->iconSize().width() + 4;
  return needed > field.width() + kSlack;
}

bool textCut(const QWidget* w) {
  if (const auto* label = qobject_cast<const QLabel*>(w)) return labelCut(label);
  if (const auto* button = qobject_cast<const QAbstractButton*>(w)) return buttonCut(button);
  if (const auto* edit = qobject_cast<const QLineEdit*>(w)) return lineEditCut(edit);
  if (const auto* combo = qobject_cast<const QComboBox*>(w)) return comboCut(combo);
  return false;
}

const QAbstractScrollArea* scrollAreaOf(const QWidget* viewport) {
  const auto* area = qobject_cast<const QAbstractScrollArea*>(viewport->parentWidget());
  return area && area->viewport() == viewport ? area : nullptr;
}

// The first ancestor the control does not fit in, up to the window. Inside a
// scroll area a control may lie past the visible part where the area can
// scroll to it, not where it cannot; the part that shows must fit in the
// area's own ancestors (a list cut short by the popup it sits in).
const QWidget* clippedBy(const QWidget* w, const QWidget* window) {
  QRect own(w->mapTo(window, QPoint(0, 0)), w->size());
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    const QRect area(p->mapTo(window, QPoint(0, 0)), p->size());
    if (const QAbstractScrollArea* scroll = scrollAreaOf(p)) {
      const bool pastSides = own.left() < area.left() - kSlack || own.right() > area.right() + kSlack;
      const bool pastEnds = own.top() < area.top() - kSlack || own.bottom() > area.bottom() + kSlack;
      if ((pastSides && scroll->horizontalScrollBar()->maximum() == 0) ||
          (pastEnds && scroll->verticalScrollBar()->maximum() == 0)) {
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

}  // namespace

QList<LayoutProblem> checkLayout(QWidget* window) {
  QList<LayoutProblem> problems;
  QList<QWidget*> controls;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window || !w->isVisibleTo(window) || !isControl(w) || isPartOfQtWidget(w)) continue;
    controls.append(w);
  }
  for (QWidget* w : controls) {
    if (const QWidget* by = clippedBy(w, window)) {
      problems.append({by == window ? QStringLiteral("outside the window")
                                    : QStringLiteral("outside ") + name(by) + where(by, window),
                       name(w) + where(w, window)});
    }
    if (textCut(w)) problems.append({QStringLiteral("text cut"), name(w) + where(w, window)});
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
