/*
 * Implements a coloured message box whose look follows from its type string. The constructor
 * creates an empty icon and label and leaves the rest to set(), so first use and later changes
 * take the same path through lookOf().
 */
#include "ui/shared/components/alert/alert.h"

#include "ui/shared/components/alert/components/icon.h"
#include "ui/shared/components/alert/components/text.h"
#include "ui/shared/components/style/theme.h"

#include <QHBoxLayout>

namespace ovk {
namespace {

struct Look {
  QRgb color;
  QString icon;
};

// Matching is exact and case-sensitive; an unknown or empty type falls through to the help colour
// and an empty icon name.
Look lookOf(const QString& type) {
  if (type == QLatin1String("danger")) return {theme::kDanger, QStringLiteral("error_outline")};
  if (type == QLatin1String("success")) return {theme::kSuccess, QStringLiteral("check_circle_outline")};
  return {theme::kHelp, QString()};
}

}  // namespace

Alert::Alert(const QString& text, const QString& type, QWidget* parent) : QFrame(parent) {
  // set() builds its style sheet from this object name, so the name has to be assigned before that
  // call.
  setObjectName(QStringLiteral("alert"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(8);
  _icon = new AlertIcon(QString(), theme::color(theme::kWhite), this);
  _label = new AlertText(QString(), theme::color(theme::kWhite), this);
  row->addWidget(_icon, 0, Qt::AlignVCenter);
  row->addWidget(_label, 1);
  set(text, type);
}

void Alert::set(const QString& text, const QString& type) {
  _text = text;
  _type = type;
  const Look look = lookOf(type);
  setStyleSheet(theme::panelSheet(objectName(), look.color, theme::kButtonRadius));
  _icon->setIcon(look.icon);
  _icon->setVisible(!look.icon.isEmpty());
  _label->setAlertText(text);
}

// isHidden() reflects the explicit setVisible() in set(), so the answer is right even while the
// alert's window is not yet on screen.
QString Alert::iconName() const { return _icon->isHidden() ? QString() : _icon->iconName(); }

QRgb Alert::color() const { return lookOf(_type).color; }

}  // namespace ovk
