#include "ui/shared/components/checkout/checkout_widgets.h"

#include "ui/platform/webview/web_surface.h"
#include "ui/shared/components/loaders/spinning_ring.h"
#include "ui/shared/components/page_parts.h"
#include "ui/shared/components/style/theme.h"
#include "ui/shared/components/tiled_background.h"

#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace ovk {

namespace {

constexpr QRgb kInk = theme::withAlpha(theme::kBlack, 222);
constexpr QRgb kGreyText = theme::kBlackMedium;
constexpr int kButtonHeight = 46;
constexpr int kFieldRadius = 8;
const theme::TextStyle kHeading{16, QFont::Bold};
const theme::TextStyle kErrorTitle{15, QFont::Bold};

QLabel* plainText(const QString& text, const theme::TextStyle& style, QRgb color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(theme::font(style));
  label->setStyleSheet(theme::textSheet(color));
  label->setTextFormat(Qt::PlainText);
  return label;
}

QWidget* thinLine(QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setFixedHeight(1);
  line->setAttribute(Qt::WA_StyledBackground);
  line->setStyleSheet(theme::fillSheet(theme::kCardBorder));
  return line;
}

QLabel* iconLabel(const QString& icon, QRgb color, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(theme::iconPixmap(icon, theme::color(color), size));
  label->setFixedSize(size, size);
  return label;
}

// A spinner centred above a line of text.
QWidget* spinnerWithText(const QString& text, QWidget* parent) {
  auto* face = new QWidget(parent);
  auto* column = new QVBoxLayout(face);
  column->addStretch(1);
  auto* ring = new SpinningRing(theme::color(theme::kGreen), 32, 3, face);
  ring->setMargin(0.5);
  column->addWidget(ring, 0, Qt::AlignHCenter);
  column->addSpacing(12);
  column->addWidget(plainText(text, theme::text::kBody, kGreyText, face), 0, Qt::AlignHCenter);
  column->addStretch(1);
  return face;
}

}  // namespace

// ---- CheckoutTabs -----------------------------------------------------------

CheckoutTabs::CheckoutTabs(QWidget* mpesaPage, QWidget* cardPage, QWidget* parent)
    : QWidget(parent), _bar(new QTabBar(this)), _pages(new QStackedWidget(this)) {
  setObjectName(QStringLiteral("checkout-tabs"));
  _bar->addTab(QStringLiteral("M-pesa"));
  _bar->addTab(QStringLiteral("Card && others"));  // "&&": a plain "&", not a shortcut
  _bar->setExpanding(true);
  _bar->setDrawBase(false);
  _bar->setDocumentMode(true);
  _bar->setFont(theme::font(theme::text::kButton));
  _bar->setCursor(Qt::PointingHandCursor);
  _bar->setStyleSheet(QStringLiteral("QTabBar::tab { color: %1; background: transparent; padding: 10px 0; "
                                     "border: none; border-bottom: 1px solid %4; }"
                                     "QTabBar::tab:selected { color: %2; font-weight: 600; "
                                     "border-bottom: 3px solid %3; }")
                          .arg(theme::css(kGreyText), theme::css(theme::kNavy), theme::css(theme::kNavy),
                               theme::css(theme::kCardBorder)));
  _pages->addWidget(mpesaPage);
  _pages->addWidget(cardPage);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(_bar);
  column->addWidget(_pages, 1);
  connect(_bar, &QTabBar::currentChanged, this, [this](int index) {
    _pages->setCurrentIndex(index);
    Q_EMIT currentChanged(index);
  });
}

int CheckoutTabs::currentIndex() const { return _bar->currentIndex(); }
void CheckoutTabs::setCurrentIndex(int index) { _bar->setCurrentIndex(index); }

// ---- CheckoutPhoneField -----------------------------------------------------

CheckoutPhoneField::CheckoutPhoneField(QWidget* parent) : QFrame(parent), _input(new QLineEdit(this)) {
  setObjectName(QStringLiteral("phone-field"));
  setFixedHeight(48);
  setStyleSheet(QStringLiteral("QFrame#phone-field { border: 1px solid %1; border-radius: %2px; "
                               "background: %3; }")
                    .arg(theme::css(theme::kBorderGrey))
                    .arg(kFieldRadius)
                    .arg(theme::css(theme::kWhite)));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(1, 1, 8, 1);
  row->setSpacing(8);
  auto* prefix = plainText(QStringLiteral("+254"), theme::text::kList, kInk, this);
  prefix->setObjectName(QStringLiteral("phone-prefix"));
  prefix->setAlignment(Qt::AlignCenter);
  prefix->setFixedWidth(64);
  prefix->setAttribute(Qt::WA_StyledBackground);
  prefix->setStyleSheet(QStringLiteral("background: %1; color: %2; border-top-left-radius: %3px; "
                                       "border-bottom-left-radius: %3px;")
                            .arg(theme::css(theme::kPanelGrey), theme::css(kInk))
                            .arg(kFieldRadius - 1));
  row->addWidget(prefix);
  _input->setObjectName(QStringLiteral("phone"));
  _input->setPlaceholderText(QStringLiteral("712345678"));
  _input->setFont(theme::font(theme::text::kList));
  _input->setStyleSheet(theme::bareInputSheet(kInk));
  _input->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  _input->setMaxLength(kMaxLength);
  // Digits and the marks people write a number with; the payment checks it.
  _input->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\+?[0-9 ()\\-]*")), _input));
  row->addWidget(_input, 1);
}

QString CheckoutPhoneField::typed() const { return _input->text().trimmed(); }

// ---- Buttons ----------------------------------------------------------------

CheckoutPrimaryGreenButton::CheckoutPrimaryGreenButton(const QString& label, QWidget* parent)
    : BusyButton({label, theme::text::kButton.pixelSize, theme::color(theme::kGreen),
                  theme::color(theme::kWhite), Qt::transparent, 0, kButtonHeight, QString(), 0},
                 parent),
      _label(label) {
  setPressDisabled(true);
  connect(this, &BusyButton::triggered, this, [this] {
    if (_action) _action();
  });
}

void CheckoutPrimaryGreenButton::setBusy(bool busy) {
  // The spinner stands alone in place of the label.
  setLabel(busy ? QString() : _label);
  setLoading(busy);
}

void CheckoutPrimaryGreenButton::setAction(std::function<void()> action) {
  _action = std::move(action);
  setPressDisabled(!_action);
}

void CheckoutPrimaryGreenButton::paintEvent(QPaintEvent* event) {
  BusyButton::paintEvent(event);
  if (isLoading() || !isPressDisabled()) return;
  // Without an action (and no spinner to say why) the button looks pale.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), theme::kButtonRadius, theme::kButtonRadius);
  painter.fillPath(path, theme::color(theme::withAlpha(theme::kWhite, 110)));
}

CheckoutSecondaryOutlinedButton::CheckoutSecondaryOutlinedButton(const QString& label, QWidget* parent)
    : BusyButton({label, theme::text::kButton.pixelSize, Qt::transparent, theme::color(theme::kNavy),
                  theme::color(theme::kNavy), 1, kButtonHeight, QString(), 0},
                 parent) {
  setObjectName(QStringLiteral("change-plan"));
}

// ---- Divider, confirming row, instructions ----------------------------------

CheckoutOrDivider::CheckoutOrDivider(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 4, 0, 4);
  row->setSpacing(12);
  row->addWidget(thinLine(this), 1, Qt::AlignVCenter);
  row->addWidget(plainText(QStringLiteral("OR"), theme::text::kCaption, kGreyText, this));
  row->addWidget(thinLine(this), 1, Qt::AlignVCenter);
}

CheckoutConfirmingRow::CheckoutConfirmingRow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("confirming"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 4, 0, 4);
  row->setSpacing(10);
  row->addStretch(1);
  auto* ring = new SpinningRing(theme::color(theme::kGreen), 18, 2, this);
  ring->setMargin(0.5);
  row->addWidget(ring);
  row->addWidget(plainText(QStringLiteral("Confirming your payment…"), theme::text::kBody, kInk, this));
  row->addStretch(1);
}

CheckoutInstructions::CheckoutInstructions(const QString& businessNumber, const QString& amount,
                                           QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("instructions"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  const QStringList texts{
      QStringLiteral("Go to M-pesa menu."),
      QStringLiteral("Select <b>Lipa Na M-pesa.</b>"),
      QStringLiteral("Select the Paybill option."),
      QStringLiteral("Enter business number ") + businessNumber.toHtmlEscaped(),
      QString(),  // the account number, set below
      QStringLiteral("Enter amount ") + amount.toHtmlEscaped(),
      QStringLiteral("Enter your M-pesa pin."),
  };
  for (int i = 0; i < texts.size(); ++i) {
    auto* line = new QLabel(this);
    line->setObjectName(QStringLiteral("step-%1").arg(i + 1));
    line->setTextFormat(Qt::RichText);
    line->setFont(theme::font(theme::text::kBody));
    line->setStyleSheet(theme::textSheet(kInk));
    line->setWordWrap(true);
    line->setProperty("body", texts[i]);
    column->addWidget(line);
    _lines << line;
  }
  setAccountNumber(std::nullopt);
  for (int i = 0; i < _lines.size(); ++i) {
    if (i == 4) continue;
    _lines[i]->setText(QStringLiteral("<b>%1. </b>").arg(i + 1) + _lines[i]->property("body").toString());
  }
}

void CheckoutInstructions::setAccountNumber(const std::optional<QString>& accountNumber) {
  const QString shown =
      accountNumber && !accountNumber->isEmpty() ? accountNumber->toHtmlEscaped() : QStringLiteral("—");
  _lines[4]->setText(QStringLiteral("<b>5. </b>Enter account number ") + shown);
}

QStringList CheckoutInstructions::lines() const {
  QStringList out;
  for (const QLabel* line : _lines) {
    QString text = line->text();
    text.remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>"));
    out << text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
  }
  return out;
}

// ---- CheckoutErrorBlock -----------------------------------------------------

CheckoutErrorBlock::CheckoutErrorBlock(QWidget* parent)
    : QFrame(parent), _title(nullptr), _message(nullptr), _footer(nullptr) {
  setObjectName(QStringLiteral("error-block"));
  setStyleSheet(QStringLiteral("QFrame#error-block { background: %1; border: 1px solid %2; "
                               "border-radius: %3px; }")
                    .arg(theme::css(theme::kPaleRed), theme::css(theme::kRed))
                    .arg(kFieldRadius));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 12, 12, 12);
  row->setSpacing(10);
  row->addWidget(iconLabel(QStringLiteral("error_outline"), theme::kRed, 22, this), 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  _title = plainText(QString(), kErrorTitle, theme::kRed, this);
  _title->setObjectName(QStringLiteral("error-title"));
  _title->setWordWrap(true);
  _message = plainText(QString(), theme::text::kBody, kInk, this);
  _message->setObjectName(QStringLiteral("error-message"));
  _message->setWordWrap(true);
  column->addWidget(_title);
  column->addWidget(_message);
  _footer = new QVBoxLayout;
  _footer->setContentsMargins(0, 0, 0, 0);
  column->addLayout(_footer);
  row->addLayout(column, 1);
}

void CheckoutErrorBlock::setError(const ErrorModel& error) {
  _title->setText(error.title.value_or(QString()));
  const QString message = error.message.value_or(QString());
  _message->setText(message);
  _message->setVisible(!message.isEmpty());
}

// ---- CheckoutMpesaTab -------------------------------------------------------

CheckoutMpesaTab::CheckoutMpesaTab(const QString& businessNumber, const QString& amount, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("mpesa-tab"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Only the area itself is clear; its scroll bar keeps the platform's look.
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  scroll->viewport()->setAutoFillBackground(false);
  outer->addWidget(scroll);
  auto* body = new QWidget(scroll);
  body->setObjectName(QStringLiteral("mpesa-body"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(4, 0, 4, 4);
  column->setSpacing(10);
  column->addWidget(plainText(QStringLiteral("M-pesa express"), kHeading, kInk, body));
  column->addWidget(plainText(QStringLiteral("e.g 712345678"), theme::text::kCaption, kGreyText, body));
  _phone = new CheckoutPhoneField(body);
  column->addWidget(_phone);
  _phoneError = plainText(QString(), theme::text::kCaption, theme::kRed, body);
  _phoneError->setObjectName(QStringLiteral("phone-error"));
  _phoneError->setWordWrap(true);
  column->addWidget(_phoneError);
  _pay = new CheckoutPrimaryGreenButton(QStringLiteral("Pay now"), body);
  _pay->setObjectName(QStringLiteral("pay-now"));
  column->addWidget(_pay);
  column->addWidget(new CheckoutOrDivider(body));
  _instructions = new CheckoutInstructions(businessNumber, amount, body);
  column->addWidget(_instructions);
  _confirming = new CheckoutConfirmingRow(body);
  column->addWidget(_confirming);
  _error = new CheckoutErrorBlock(body);
  auto* recheckRow = new QHBoxLayout;
  recheckRow->setContentsMargins(0, 4, 0, 0);
  recheckRow->setSpacing(6);
  auto* recheckRing = new SpinningRing(theme::color(theme::kRed), 14, 2, _error);
  recheckRing->setMargin(0.5);
  _recheckSpinner = recheckRing;
  recheckRow->addWidget(_recheckSpinner);
  _recheck = new QPushButton(_error);
  _recheck->setObjectName(QStringLiteral("recheck"));
  _recheck->setCursor(Qt::PointingHandCursor);
  _recheck->setFont(theme::font(theme::text::kTextButton));
  _recheck->setStyleSheet(theme::textButtonSheet(theme::kRed, theme::kLightRedHighlight));
  connect(_recheck, &QPushButton::clicked, this, &CheckoutMpesaTab::recheck);
  recheckRow->addWidget(_recheck);
  recheckRow->addStretch(1);
  _error->footer()->addLayout(recheckRow);
  column->addWidget(_error);
  auto* changePlanButton =
      new CheckoutSecondaryOutlinedButton(QStringLiteral("Change subscription plan"), body);
  connect(changePlanButton, &BusyButton::triggered, this, &CheckoutMpesaTab::changePlan);
  column->addWidget(changePlanButton);
  column->addStretch(1);
  scroll->setWidget(body);
  setState(State{});
}

void CheckoutMpesaTab::setState(const State& state) {
  const bool busy = state.busy || state.confirming;
  _pay->setBusy(busy);
  if (busy || state.blocked) {
    _pay->setAction({});
  } else {
    _pay->setAction([this] { Q_EMIT payNow(); });
  }
  _instructions->setAccountNumber(state.accountNumber);
  _phoneError->setText(state.phoneError.value_or(QString()));
  _phoneError->setVisible(state.phoneError.has_value());
  _confirming->setVisible(state.confirming);
  if (state.error) _error->setError(*state.error);
  _error->setVisible(state.error.has_value());
  _recheck->setVisible(state.canRecheck);
  _recheck->setEnabled(!state.rechecking);
  _recheck->setText(state.rechecking ? QStringLiteral("Checking…") : QStringLiteral("Recheck payment"));
  _recheck->setIcon(state.rechecking ? QIcon()
                                     : theme::icon(QStringLiteral("refresh"), theme::color(theme::kRed), 18));
  _recheckSpinner->setVisible(state.canRecheck && state.rechecking);
}

// ---- CheckoutPesapalTab -----------------------------------------------------

const QString CheckoutPesapalTab::kViewErrorTitle = QStringLiteral("Could not start the card payment view");

CheckoutPesapalTab::CheckoutPesapalTab(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("card-tab"));
  _faces = new QStackedLayout(this);
  _faces->addWidget(errorFace());
  _loadingFace = spinnerWithText(QStringLiteral("Setting up secure card checkout…"), this);
  _loadingFace->setObjectName(QStringLiteral("card-loading"));
  _faces->addWidget(_loadingFace);
  _faces->addWidget(pageFace());
  render();
}

// The panel's error or the view's own, with "Try again" and "Change subscription plan".
QWidget* CheckoutPesapalTab::errorFace() {
  _errorFace = new QWidget(this);
  _errorFace->setObjectName(QStringLiteral("card-error"));
  auto* errorColumn = new QVBoxLayout(_errorFace);
  errorColumn->setSpacing(12);
  errorColumn->addStretch(1);
  errorColumn->addWidget(iconLabel(QStringLiteral("error_outline"), theme::kRed, 56, _errorFace), 0,
                         Qt::AlignHCenter);
  _errorTitle = plainText(QString(), kErrorTitle, theme::kRed, _errorFace);
  _errorTitle->setObjectName(QStringLiteral("error-title"));
  _errorTitle->setAlignment(Qt::AlignCenter);
  _errorTitle->setWordWrap(true);
  errorColumn->addWidget(_errorTitle);
  _errorMessage = plainText(QString(), theme::text::kBody, kGreyText, _errorFace);
  _errorMessage->setObjectName(QStringLiteral("error-message"));
  _errorMessage->setAlignment(Qt::AlignCenter);
  _errorMessage->setWordWrap(true);
  _errorMessage->setMaximumWidth(380);
  // Centred by stretches, not by an alignment flag: an aligned label gets
  // the height its text needs at the column's full width, too short for its own.
  auto* messageRow = new QHBoxLayout;
  messageRow->addStretch(1);
  messageRow->addWidget(_errorMessage, 100);
  messageRow->addStretch(1);
  errorColumn->addLayout(messageRow);
  auto* tryAgain = new CheckoutPrimaryGreenButton(QStringLiteral("Try again"), _errorFace);
  tryAgain->setObjectName(QStringLiteral("try-again"));
  tryAgain->setAction([this] {
    // A view failure is cleared first, so the new address is shown.
    _loadError.reset();
    Q_EMIT retry();
  });
  errorColumn->addWidget(tryAgain);
  auto* errorChangePlan =
      new CheckoutSecondaryOutlinedButton(QStringLiteral("Change subscription plan"), _errorFace);
  connect(errorChangePlan, &BusyButton::triggered, this, &CheckoutPesapalTab::changePlan);
  errorColumn->addWidget(errorChangePlan);
  errorColumn->addStretch(1);
  return _errorFace;
}

// The checkout page's area (a ring until the page is there) over "Change subscription plan".
QWidget* CheckoutPesapalTab::pageFace() {
  _pageFace = new QWidget(this);
  _pageFace->setObjectName(QStringLiteral("card-page"));
  auto* pageColumn = new QVBoxLayout(_pageFace);
  pageColumn->setContentsMargins(0, 0, 0, 0);
  pageColumn->setSpacing(12);
  auto* area = new QFrame(_pageFace);
  area->setObjectName(QStringLiteral("card-page-area"));
  area->setStyleSheet(QStringLiteral("QFrame#card-page-area { background: %1; border-radius: 6px; }")
                          .arg(theme::css(theme::kWhite)));
  _pageArea = new QStackedLayout(area);
  _pageSpinner = new QWidget(area);
  auto* spinnerBox = new QVBoxLayout(_pageSpinner);
  auto* pageRing = new SpinningRing(theme::color(theme::kNavy), 22, 2, _pageSpinner);
  pageRing->setMargin(0.5);
  spinnerBox->addWidget(pageRing, 0, Qt::AlignCenter);
  _pageArea->addWidget(_pageSpinner);
  pageColumn->addWidget(area, 1);
  auto* pageChangePlan =
      new CheckoutSecondaryOutlinedButton(QStringLiteral("Change subscription plan"), _pageFace);
  connect(pageChangePlan, &BusyButton::triggered, this, &CheckoutPesapalTab::changePlan);
  pageColumn->addWidget(pageChangePlan);
  return _pageFace;
}

bool CheckoutPesapalTab::isLoadableAddress(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https")) return true;
  if (scheme != QLatin1String("http")) return false;
  const QString host = url.host();
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

std::optional<ErrorModel> CheckoutPesapalTab::shownError() const {
  if (_state.error) return _state.error;
  if (_loadError) return ErrorModel::titled(kViewErrorTitle, *_loadError);
  return std::nullopt;
}

void CheckoutPesapalTab::setState(const State& state) {
  _state = state;
  if (_state.redirectUrl && !_state.redirectUrl->isEmpty() && _state.redirectUrl != _requestedUrl)
    loadInWebview(*_state.redirectUrl);
  render();
}

void CheckoutPesapalTab::loadInWebview(const QString& url) {
  const QUrl address(url);
  if (!isLoadableAddress(address)) {
    _loadError = QStringLiteral("The checkout address is not a secure web address.");
    return;
  }
  if (!_initialised) {
    WebSurface* surface = WebSurface::create(WebSurface::Kind::Remote, this);
    if (!surface) {
      _loadError = QStringLiteral("The web view cannot be started on this computer.");
      return;
    }
    surface->initialize();
    surface->setBackgroundColor(Qt::transparent);
    _surface = surface;
    _pageArea->addWidget(surface);
    _initialised = true;
  }
  _requestedUrl = url;
  _loadedUrl.reset();
  auto task = _surface->loadUrl(address);
  [](QPointer<CheckoutPesapalTab> self, QString url, decltype(task) pending) -> QCoro::Task<void> {
    const bool ok = co_await std::move(pending);
    if (self) self->onLoaded(url, ok);
  }(this, url, std::move(task));
}

void CheckoutPesapalTab::onLoaded(const QString& url, bool ok) {
  if (url != _requestedUrl) return;  // a newer address replaced it
  if (ok) {
    _loadedUrl = url;
  } else {
    _requestedUrl.reset();  // the same address may be tried again
    _loadError = QStringLiteral("The card payment page could not be loaded.");
  }
  render();
}

void CheckoutPesapalTab::render() {
  if (const std::optional<ErrorModel> error = shownError()) {
    _errorTitle->setText(error->title.value_or(QString()));
    _errorMessage->setText(error->message.value_or(QString()));
    _errorMessage->setVisible(!error->message.value_or(QString()).isEmpty());
    _faces->setCurrentWidget(_errorFace);
  } else if (_state.loading || !_state.redirectUrl || _state.redirectUrl->isEmpty()) {
    _faces->setCurrentWidget(_loadingFace);
  } else {
    _faces->setCurrentWidget(_pageFace);
    if (_initialised && _surface) {
      _pageArea->setCurrentWidget(_surface);
    } else {
      _pageArea->setCurrentWidget(_pageSpinner);
    }
  }
}

CheckoutCard placeCheckoutCard(QBoxLayout* page, int maxWidth) {
  auto* ground = new TiledBackground(TiledBackground::kLightOpacity, page->parentWidget());
  page->addWidget(ground, 1);
  auto* groundLayout = new QVBoxLayout(ground);
  groundLayout->setContentsMargins(0, 0, 0, 0);
  auto* scroll = clearScrollArea(ground);
  groundLayout->addWidget(scroll);
  auto* centre = new QWidget(scroll);
  auto* centreLayout = new QHBoxLayout(centre);
  centreLayout->setContentsMargins(16, 24, 16, 24);
  auto* card = new QFrame(centre);
  card->setObjectName(QStringLiteral("checkout-card"));
  card->setMaximumWidth(maxWidth);
  card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  card->setStyleSheet(theme::panelSheet(QStringLiteral("checkout-card"), theme::kWhite, 12));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(14);
  centreLayout->addStretch(1);
  centreLayout->addWidget(card, 100, Qt::AlignTop);
  centreLayout->addStretch(1);
  scroll->setWidget(centre);
  return {card, column};
}

}  // namespace ovk
