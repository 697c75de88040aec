/*
 * Shows promotions in a modal dialog that dims the window it opens from, with a centred card
 * holding either a filterable grid or a viewer for one item. The PromotionsFlow holds the filters,
 * the loaded items and the open item. Clicks on pills, categories and tiles only call the flow,
 * and its changed signal runs rebuild(), which replaces the card's content with widgets made from
 * the flow's current state. Text items are shown directly, while video and audio play in a web
 * view that stays behind a loading ring until its page has loaded.
 */
#include "ui/student/screens/payment/components/about_us_dialog.h"

#include "core/student/flows/medium_page.h"
#include "core/student/flows/promotions_flow.h"
#include "ui/platform/webview/web_surface.h"
#include "ui/shared/components/lazy_grid.h"
#include "ui/shared/components/page_parts.h"
#include "ui/shared/components/style/elided_label.h"
#include "ui/shared/components/style/theme.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ovk::student {

namespace {

constexpr int kSidebarWidth = 200;
// Used for the tile's fixed height and for the grid's row height, which have to agree or tiles
// would not fit their rows.
constexpr int kTileHeight = 56;
constexpr int kAboutTileGap = 14;
constexpr int kCardRadius = 16;
const theme::TextStyle kDialogHeading{26, QFont::Bold};
const theme::TextStyle kItemTitle{22, QFont::Bold};
const theme::TextStyle kTileTitle{14, QFont::DemiBold};

// One segment of a filter pill. An empty code stands for no filter and is what the "All" segments
// carry.
struct Choice {
  QString label;
  std::optional<QString> code;
};

// The list is made on the first call and kept for the rest of the program, so the returned
// reference stays valid.
const std::vector<Choice>& trackChoices() {
  static const std::vector<Choice> choices{
      {QStringLiteral("All"), std::nullopt},
      {QStringLiteral("Post-Secondary"), QStringLiteral("POST_SECONDARY")},
      {QStringLiteral("Secondary"), QStringLiteral("SECONDARY")}};
  return choices;
}

const std::vector<Choice>& mediaChoices() {
  static const std::vector<Choice> choices{{QStringLiteral("All"), std::nullopt},
                                           {QStringLiteral("Video"), QStringLiteral("VIDEO")},
                                           {QStringLiteral("Audio"), QStringLiteral("AUDIO")},
                                           {QStringLiteral("Text"), QStringLiteral("TEXT")}};
  return choices;
}

// A white rounded pill of segments; the chosen one bold on a pale fill.
QWidget* segmentedPill(const QString& name, const std::vector<Choice>& choices,
                       const std::optional<QString>& chosen,
                       std::function<void(std::optional<QString>)> onSelected, QWidget* parent) {
  auto* pill = new QFrame(parent);
  pill->setObjectName(name);
  pill->setAttribute(Qt::WA_StyledBackground);
  pill->setStyleSheet(theme::panelSheet(name, theme::kWhite, 18));
  auto* row = new QHBoxLayout(pill);
  row->setContentsMargins(4, 4, 4, 4);
  row->setSpacing(0);
  // A divider goes before each segment but the first, so three choices get two lines and four get
  // three.
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (i > 0) {
      auto* line = new QWidget(pill);
      line->setFixedSize(1, 20);
      line->setAttribute(Qt::WA_StyledBackground);
      line->setStyleSheet(theme::fillSheet(theme::kCardBorder));
      row->addWidget(line);
    }
    const Choice& choice = choices[i];
    // Two empty optionals compare equal, so "All" is the bold segment while no filter is set. A
    // chosen code that is not in the list leaves no segment bold.
    const bool selected = choice.code == chosen;
    auto* chip = new QPushButton(choice.label, pill);
    chip->setObjectName(choice.label);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFont(theme::textFont(14, selected ? QFont::Bold : QFont::Medium));
    chip->setStyleSheet(
        selected ? theme::filledButtonSheet(theme::kPaleRedChip, theme::kNavy, QStringLiteral("6px 14px"))
                 : theme::textButtonSheet(theme::kNavy, theme::kPaleRedChip));
    // The handler keeps its own copy and does not depend on the list outliving the pill. It
    // restyles nothing itself: the new choice shows when rebuild() makes a fresh pill.
    const std::optional<QString> code = choice.code;
    QObject::connect(chip, &QPushButton::clicked, pill, [onSelected, code] { onSelected(code); });
    row->addWidget(chip);
  }
  return pill;
}

// A red disc holding the item's media icon.
QPixmap mediaBadge(const Promotion& promotion) {
  // Anything that is neither video nor audio gets the document icon, not only text items.
  const QString icon = promotion.isVideo()   ? QStringLiteral("videocam")
                       : promotion.isAudio() ? QStringLiteral("music_note")
                                             : QStringLiteral("description");
  QPixmap badge(36, 36);
  // A new pixmap's content is undefined, so it is cleared first; otherwise the corners outside the
  // disc could show garbage.
  badge.fill(Qt::transparent);
  QPainter painter(&badge);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(theme::color(theme::kRed));
  painter.drawEllipse(badge.rect());
  // The 20 px icon is centred in the 36 px disc: (36 - 20) / 2 = 8 on each side.
  painter.drawPixmap(8, 8, theme::iconPixmap(icon, theme::color(theme::kWhite), 20));
  return badge;
}

// The equal stretches above and below keep the message in the middle at any height. With a null
// parent the caller has to put the box into a layout, which then takes it over.
QWidget* centredMessage(const QString& name, const QString& text, bool withErrorIcon, QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName(name);
  auto* column = new QVBoxLayout(box);
  column->addStretch(1);
  if (withErrorIcon) {
    auto* icon = new QLabel(box);
    icon->setPixmap(theme::iconPixmap(QStringLiteral("error_outline"), theme::color(theme::kRed), 40));
    column->addWidget(icon, 0, Qt::AlignHCenter);
  }
  auto* label = pageText(text, theme::text::kBody, kBlack87, box);
  label->setObjectName(QStringLiteral("message"));
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  column->addWidget(label);
  column->addStretch(1);
  return box;
}

}  // namespace

// For the case where no web view can be created; a page that fails to load has its own text in
// startPlayer().
const QString AboutUsDialog::kCannotPlay =
    QStringLiteral("This item cannot be played in this version of the app.");

AboutUsDialog::AboutUsDialog(QWidget* parent) : QDialog(parent), _flow(new PromotionsFlow(this)) {
  setObjectName(QStringLiteral("about-us-dialog"));
  setModal(true);
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  // Lets the half-transparent fill of paintEvent() show the window behind instead of an opaque
  // background.
  setAttribute(Qt::WA_TranslucentBackground);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(kInset, kInset, kInset, kInset);
  // The dialog takes the window's size (showEvent) and the card follows it
  // (resizeEvent); the card's size must not hold the dialog larger.
  outer->setSizeConstraint(QLayout::SetNoConstraint);
  _card = new QFrame(this);
  _card->setObjectName(QStringLiteral("about-us-card"));
  _card->setAttribute(Qt::WA_StyledBackground);
  _card->setStyleSheet(theme::panelSheet(QStringLiteral("about-us-card"), theme::kNavy, kCardRadius));
  _card->setMaximumSize(kMaxWidth, kMaxHeight);
  outer->addWidget(_card, 0, Qt::AlignCenter);
  _cardLayout = new QVBoxLayout(_card);
  _cardLayout->setContentsMargins(20, 16, 20, 20);
  _cardLayout->setSpacing(14);
  // A size to lay out with before the dialog is shown; showEvent() replaces it when there is a
  // parent.
  resize(1280, 800);
  fitCard();  // a hidden dialog gets no resize event
  // Connected before start(), so that no change is missed, and after _card and _cardLayout exist,
  // since rebuild() puts its content into them.
  connect(_flow, &PromotionsFlow::changed, this, &AboutUsDialog::rebuild);
  _flow->start();
}

// Without a parent the dialog keeps the size it already has. The geometry is read again at each
// show, so a window moved or resized in between is still covered.
void AboutUsDialog::showEvent(QShowEvent* event) {
  // Over the whole window it opens from, so the dimming covers it.
  if (QWidget* window = parentWidget() ? parentWidget()->window() : nullptr) setGeometry(window->geometry());
  QDialog::showEvent(event);
}

void AboutUsDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  fitCard();
}

// The card fills the dialog less kInset on each side, up to its maximum size. The lower bound of 0
// matters for a dialog smaller than two insets, where the subtraction would give a negative size.
void AboutUsDialog::fitCard() {
  _card->setFixedSize(std::clamp(width() - 2 * kInset, 0, kMaxWidth),
                      std::clamp(height() - 2 * kInset, 0, kMaxHeight));
}

// Fills the whole dialog; the card is a child widget and is painted on top, so it is not dimmed.
void AboutUsDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), theme::color(theme::withAlpha(theme::kBlack, kScrimAlpha)));
}

// Makes the card's content anew from the flow: the viewer when an item is open, else the header,
// sidebar and grid. Nothing is updated in place, so a widget pointer from before a change must not
// be kept.
void AboutUsDialog::rebuild() {
  const auto& open = _flow->open();
  const bool viewerShown = _shown && _shown->objectName() == QStringLiteral("viewer");
  // An open viewer keeps its player while the grid's data changes behind it.
  if (open && viewerShown && _shown->property("promotion").toString() == open->id) return;
  // The old content is handed to _replaced instead of being deleted here, because a change may be
  // reported from within the click of a button that sits inside it.
  _replaced.retire(_shown);
  if (open) {
    _shown = viewer(*open);
  } else {
    // _shown has to be set before header() is called, since the header takes it as its parent.
    _shown = new QWidget(_card);
    _shown->setObjectName(QStringLiteral("browser"));
    auto* column = new QVBoxLayout(_shown);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(header());
    auto* body = new QFrame(_shown);
    body->setObjectName(QStringLiteral("about-us-body"));
    body->setAttribute(Qt::WA_StyledBackground);
    body->setStyleSheet(theme::panelSheet(QStringLiteral("about-us-body"), theme::kPanelGrey, 12));
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // sidebar() and grid() return widgets without a parent; adding them to this row gives them to
    // the body. The grid's stretch of 1 hands it all the width the sidebar leaves.
    row->addWidget(sidebar());
    row->addWidget(grid(), 1);
    column->addWidget(body, 1);
  }
  _cardLayout->addWidget(_shown);
}

QWidget* AboutUsDialog::header() {
  auto* bar = new QWidget(_shown);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(pageText(QStringLiteral("About Us"), kDialogHeading, theme::kWhite, bar));
  // This stretch and the one after the track pill share the spare width equally, which holds that
  // pill between the title and the media pill.
  row->addStretch(1);
  row->addWidget(segmentedPill(
      QStringLiteral("track-pill"), trackChoices(), _flow->track(),
      [this](std::optional<QString> code) { _flow->selectTrack(std::move(code)); }, bar));
  row->addStretch(1);
  row->addWidget(segmentedPill(
      QStringLiteral("media-pill"), mediaChoices(), _flow->media(),
      [this](std::optional<QString> code) { _flow->selectMedia(std::move(code)); }, bar));
  auto* close = new QToolButton(bar);
  close->setObjectName(QStringLiteral("close"));
  close->setToolTip(QStringLiteral("Close"));
  close->setIcon(theme::icon(QStringLiteral("close"), theme::color(theme::kWhite), 24));
  close->setIconSize(QSize(24, 24));
  close->setStyleSheet(theme::iconButtonSheet(6));
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  row->addWidget(close);
  return bar;
}

QWidget* AboutUsDialog::sidebar() {
  auto* side = new QFrame;
  side->setObjectName(QStringLiteral("sidebar"));
  side->setFixedWidth(kSidebarWidth);
  side->setAttribute(Qt::WA_StyledBackground);
  side->setStyleSheet(theme::panelSheet(QStringLiteral("sidebar"), theme::kTileGrey, 12));
  auto* column = new QVBoxLayout(side);
  column->setContentsMargins(8, 12, 8, 12);
  column->setSpacing(4);
  // The selection is compared by id, with an empty optional for "All", so it survives a category
  // list that was loaded again with new objects.
  const auto chosenId = _flow->category() ? std::optional<QString>(_flow->category()->id) : std::nullopt;
  const auto addEntry = [&](const QString& label, std::optional<PromotionCategory> category) {
    const bool selected = (category ? std::optional<QString>(category->id) : std::nullopt) == chosenId;
    auto* entry = new QPushButton(label, side);
    entry->setObjectName(QStringLiteral("category"));
    entry->setCursor(Qt::PointingHandCursor);
    entry->setFont(theme::textFont(14, selected ? QFont::Bold : QFont::Normal));
    entry->setStyleSheet(
        selected ? theme::filledButtonSheet(theme::kChipGrey, kBlack87, QStringLiteral("8px 12px"))
                 : theme::textButtonSheet(kBlack87, theme::kChipGrey));
    // The category is captured by value because the parameter is gone once addEntry returns, long
    // before a click.
    connect(entry, &QPushButton::clicked, this, [this, category] { _flow->selectCategory(category); });
    column->addWidget(entry);
  };
  addEntry(QStringLiteral("All"), std::nullopt);
  for (const auto& category : _flow->categories()) addEntry(category.name, category);
  column->addStretch(1);
  return side;
}

// The order of the checks decides what shows: loading comes before an error, and an error before
// the empty list. A list that is empty only because its reply is still awaited therefore shows the
// ring and not "No items available."
QWidget* AboutUsDialog::grid() {
  if (_flow->loading()) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(loadingRing(QStringLiteral("promotions-loading"), box), 0, Qt::AlignCenter);
    return box;
  }
  if (const auto& error = _flow->error()) {
    return centredMessage(QStringLiteral("promotions-error"),
                          QStringLiteral("Could not load promotions.\n") + error->message.value_or(QString()),
                          false, nullptr);
  }
  if (_flow->promotions().empty()) {
    return centredMessage(QStringLiteral("promotions-empty"), QStringLiteral("No items available."), false,
                          nullptr);
  }
  // Three columns of tiles made only near the view: a reply of any length shows at once.
  LazyGrid::Shape shape;
  shape.margins = QMargins(kAboutTileGap, kAboutTileGap, kAboutTileGap, kAboutTileGap);
  shape.columnGap = shape.rowGap = kAboutTileGap;
  shape.rowHeight = kTileHeight;
  // The width passed in is ignored, so the count stays at three: ten items fill three rows and
  // leave one in a fourth.
  shape.columns = [](int) { return 3; };
  auto* grid = new LazyGrid(std::move(shape));
  grid->setObjectName(QStringLiteral("promotions-grid"));
  // The grid calls this later, when a tile is needed, so it reads the flow's list at that moment
  // instead of holding a reference. The list may have become shorter by then, hence the index
  // check.
  grid->reset(_flow->promotions().size(), [this](std::size_t index, QWidget* parent) -> QWidget* {
    const auto& promotions = _flow->promotions();
    if (index >= promotions.size()) return nullptr;
    return promotionTile(promotions[index], parent);
  });
  return grid;
}

QWidget* AboutUsDialog::promotionTile(const Promotion& promotion, QWidget* parent) {
  auto* tile = new QPushButton(parent);
  tile->setObjectName(QStringLiteral("promotion"));
  tile->setProperty("promotion", promotion.id);
  tile->setFixedHeight(kTileHeight);
  tile->setCursor(Qt::PointingHandCursor);
  // No padding from the sheet, because the tile's own row layout already sets its margins.
  tile->setStyleSheet(theme::filledButtonSheet(theme::kWhite, kBlack87, QStringLiteral("0")));
  auto* row = new QHBoxLayout(tile);
  row->setContentsMargins(10, 0, 10, 0);
  row->setSpacing(10);
  auto* badge = new QLabel(tile);
  badge->setPixmap(mediaBadge(promotion));
  // The badge and the title cover most of the button; passing mouse events through makes a click
  // on them count as a click on the tile.
  badge->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(badge);
  auto* title = new ElidedLabel(promotion.title, 2, tile);
  title->setObjectName(QStringLiteral("title"));
  title->setFont(theme::font(kTileTitle));
  title->setStyleSheet(theme::textSheet(kBlack87));
  title->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(title, 1);
  // Captures a copy of the promotion, as the reference points into the flow's list, which can
  // change while the tile is still there.
  connect(tile, &QPushButton::clicked, this, [this, promotion] { _flow->openPromotion(promotion); });
  return tile;
}

// Returns the view without a layout; rebuild() adds it to the card. The object name and the
// "promotion" property set here are what rebuild() compares to decide whether an open viewer may
// stay, so they must match the names used there.
QWidget* AboutUsDialog::viewer(const Promotion& promotion) {
  auto* view = new QWidget(_card);
  view->setObjectName(QStringLiteral("viewer"));
  view->setProperty("promotion", promotion.id);
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* back = new QPushButton(theme::icon(QStringLiteral("arrow_back"), theme::color(theme::kNavy), 18),
                               QStringLiteral("Back"), view);
  back->setObjectName(QStringLiteral("back"));
  back->setCursor(Qt::PointingHandCursor);
  back->setFont(theme::font(theme::text::kButton));
  back->setStyleSheet(theme::filledButtonSheet(theme::kWhite, theme::kNavy, QStringLiteral("6px 16px")));
  connect(back, &QPushButton::clicked, _flow, &PromotionsFlow::closeViewer);
  column->addWidget(back, 0, Qt::AlignLeft);

  auto* area = new QFrame(view);
  area->setObjectName(QStringLiteral("viewer-area"));
  area->setAttribute(Qt::WA_StyledBackground);
  area->setStyleSheet(theme::panelSheet(QStringLiteral("viewer-area"), theme::kPanelGrey, 12));
  auto* stack = new QStackedLayout(area);
  column->addWidget(area, 1);

  if (promotion.isText()) {
    stack->addWidget(promotionText(promotion, area));
    return view;
  }
  auto* spinnerBox = new QWidget(area);
  auto* spinnerLayout = new QVBoxLayout(spinnerBox);
  spinnerLayout->addWidget(loadingRing(QStringLiteral("viewer-loading"), spinnerBox), 0, Qt::AlignCenter);
  // The first widget added to a stacked layout becomes the current one, so the ring shows at once
  // and stays until another widget is made current.
  stack->addWidget(spinnerBox);
  if (!promotion.isVideo() && !promotion.isAudio()) return view;  // nothing is started for it
  startPlayer(promotion, area, stack);
  return view;
}

// A text item's title and body, scrolling in the viewer's area.
QWidget* AboutUsDialog::promotionText(const Promotion& promotion, QWidget* area) {
  auto* scroll = clearScrollArea(area);
  auto* text = new QWidget;
  auto* textColumn = new QVBoxLayout(text);
  textColumn->setContentsMargins(24, 24, 24, 24);
  auto* title = pageText(promotion.title, kItemTitle, kBlack87, text);
  title->setWordWrap(true);
  textColumn->addWidget(title);
  // A missing body and an empty one are treated alike and both show "(No content)".
  const QString body = promotion.body.value_or(QString());
  // Plain text: a body is never read as markup.
  auto* bodyLabel =
      pageText(body.isEmpty() ? QStringLiteral("(No content)") : body, theme::text::kList, kBlack87, text);
  bodyLabel->setObjectName(QStringLiteral("body"));
  bodyLabel->setWordWrap(true);
  bodyLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  textColumn->addWidget(bodyLabel);
  textColumn->addStretch(1);
  // The scroll area takes ownership of the text widget, which was made without a parent. Its
  // layout has to be in place before this call, or the content would not show.
  scroll->setWidget(text);
  return scroll;
}

// A video or audio item's player over the loading ring in `stack`, shown once
// its page has loaded; an error in its place when it cannot play.
void AboutUsDialog::startPlayer(const Promotion& promotion, QWidget* area, QStackedLayout* stack) {
  const auto url = playableUrl(promotion);
  if (!url) {
    // Adding a widget does not make it current; the index returned by addWidget() is used to bring
    // the message in front of the ring.
    stack->setCurrentIndex(
        stack->addWidget(centredMessage(QStringLiteral("viewer-error"), kNoSignedUrl, true, area)));
    return;
  }
  // The generated page plays in a view that cannot reach local files.
  WebSurface* player = WebSurface::create(WebSurface::Kind::Remote, area);
  if (!player) {
    stack->setCurrentIndex(
        stack->addWidget(centredMessage(QStringLiteral("viewer-error"), kCannotPlay, true, area)));
    return;
  }
  player->setObjectName(QStringLiteral("player"));
  // The player joins the stack behind the ring and is made current only when its page has loaded.
  stack->addWidget(player);
  player->initialize();
  // Black surrounds a video's picture, while an audio player lets the grey panel show through.
  player->setBackgroundColor(promotion.isVideo() ? Qt::black : Qt::transparent);
  QPointer<WebSurface> shown = player;
  // With area as the context the callback is dropped if the viewer is deleted before the page has
  // loaded. That keeps the raw area and stack pointers valid inside it, as the stack is area's own
  // layout.
  QCoro::connect(
      player->loadHtml(promotionPage(QUrl(*url, QUrl::StrictMode), promotion.isVideo())), area,
      [stack, shown, area](bool ok) {
        // The QPointer turns null if the player alone has been destroyed meanwhile; that case
        // takes the same error path as a failed load.
        if (ok && shown) {
          stack->setCurrentWidget(shown);
          return;
        }
        stack->setCurrentIndex(stack->addWidget(centredMessage(
            QStringLiteral("viewer-error"), QStringLiteral("The page could not be loaded."), true, area)));
      });
}

}  // namespace ovk::student
