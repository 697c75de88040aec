/*
 * Lays a searchable country list over a window as two sibling children of it: the dimming layer
 * and the sheet. The sheet filters the events of the window, the dimming layer and its own handle,
 * and so follows resizes, closes on an outside press and turns drags into a new share of the
 * height. place() derives both geometries from the window's size and that share.
 */
#include "ui/shared/components/inputs/country_sheet.h"

#include "core/platform/phone/phone_numbers.h"
#include "ui/shared/components/style/theme.h"

#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ovk {

CountrySheet* CountrySheet::open(QWidget* anyWidget, std::function<void(const PhoneCountry&)> onChosen) {
  auto* sheet = new CountrySheet(anyWidget->window(), std::move(onChosen));
  sheet->show();
  // The dimming layer was created after the sheet and so lies above it among the window's
  // children; without this it would cover the sheet.
  sheet->raise();
  sheet->_search->setFocus();
  return sheet;
}

CountrySheet::CountrySheet(QWidget* window, std::function<void(const PhoneCountry&)> onChosen)
    : QWidget(window), _onChosen(std::move(onChosen)) {
  setObjectName(QStringLiteral("countrySheet"));
  setAttribute(Qt::WA_TranslucentBackground);
  // A dimmed layer over the rest of the window; a press on it closes the sheet.
  _scrim = new QWidget(window);
  _scrim->setStyleSheet(theme::fillSheet(theme::kScrim));
  _scrim->installEventFilter(this);
  _scrim->show();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 8, 16, 8);
  column->setSpacing(8);
  _handle = new QWidget(this);
  _handle->setFixedHeight(22);
  _handle->setCursor(Qt::SizeVerCursor);
  _handle->installEventFilter(this);
  column->addWidget(_handle);
  _search = new QLineEdit(this);
  _search->setPlaceholderText(QStringLiteral("Search country"));
  _search->setFont(theme::font(theme::text::kList));
  _search->setStyleSheet(theme::boxedInputSheet(theme::kWhite, theme::kWhiteTint, theme::kWhiteLine));
  column->addWidget(_search);
  _list = new QListWidget(this);
  _list->setFont(theme::font(theme::text::kList));
  _list->setStyleSheet(theme::listSheet(theme::kTransparent, theme::kWhite, std::nullopt,
                                        QStringLiteral("8px 4px"), theme::kWhiteSelected));
  for (const PhoneCountry& c : PhoneNumbers::countries()) {
    auto* item = new QListWidgetItem(
        c.name % QStringLiteral("  (+") % QString::number(c.dialCode) % QLatin1Char(')'), _list);
    item->setData(Qt::UserRole, c.region);
  }
  column->addWidget(_list, 1);
  connect(_search, &QLineEdit::textChanged, this, &CountrySheet::filter);
  connect(_list, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { choose(item->data(Qt::UserRole).toString()); });
  connect(_list, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { choose(item->data(Qt::UserRole).toString()); });
  window->installEventFilter(this);
  place();
}

bool CountrySheet::choose(const QString& region) {
  const auto country = PhoneNumbers::country(region);
  // An unknown region leaves the sheet open and the callback uncalled.
  if (!country) return false;
  if (_onChosen) _onChosen(*country);
  // The dimming layer is no child of the sheet, so it needs its own deletion. deleteLater() waits
  // for the event loop, because this can run inside a signal of the list, which the sheet owns.
  _scrim->deleteLater();
  deleteLater();
  hide();
  return true;
}

void CountrySheet::filter(const QString& text) {
  for (int i = 0; i < _list->count(); ++i) {
    QListWidgetItem* item = _list->item(i);
    // The item text includes the dial code, so "+4" finds the codes that start with 4. Items are
    // hidden, not removed, so clearing the search brings them all back.
    item->setHidden(!text.isEmpty() && !item->text().contains(text, Qt::CaseInsensitive));
  }
}

void CountrySheet::setShare(double share) {
  _share = std::clamp(share, kMinShare, kMaxShare);
  place();
}

void CountrySheet::place() {
  const QSize window = parentWidget()->size();
  const int height = int(window.height() * _share);
  _scrim->setGeometry(0, 0, window.width(), window.height());
  setGeometry(0, window.height() - height, window.width(), height);
}

bool CountrySheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  if (watched == _scrim && event->type() == QEvent::MouseButtonPress) {
    _scrim->deleteLater();
    deleteLater();
    hide();
    return true;
  }
  if (watched == _handle) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Global coordinates, because the handle moves with the sheet during a drag and a position
    // relative to it would shift along. The filter sees other event types too, so the mouse
    // pointer is read for these two alone.
    const int y = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
                      ? int(mouse->globalPosition().y())
                      : 0;
    if (event->type() == QEvent::MouseButtonPress) {
      _dragStartY = y;
      _dragStartShare = _share;
    } else if (event->type() == QEvent::MouseMove && _dragStartY >= 0) {
      // Measured from where the drag began, so overshooting a limit adds up no error. In a window
      // 800 pixels high, dragging up by 200 from 0.70 gives 0.95, which setShare() clamps to 0.85,
      // or 680 pixels.
      setShare(_dragStartShare + double(_dragStartY - y) / std::max(1, parentWidget()->height()));
    } else if (event->type() == QEvent::MouseButtonRelease) {
      _dragStartY = -1;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void CountrySheet::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // The rectangle reaches 20 pixels below the widget, so its bottom corners are clipped away and
  // just the top two look rounded.
  path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 20), 20, 20);
  painter.fillPath(path, theme::color(theme::kNavy));
  painter.setPen(Qt::NoPen);
  painter.setBrush(theme::color(theme::kWhiteLine));
  painter.drawRoundedRect(QRectF(width() / 2.0 - 20, 14, 40, 4), 2, 2);
}

}  // namespace ovk
