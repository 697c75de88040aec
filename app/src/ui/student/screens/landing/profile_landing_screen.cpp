/*
 * Shows the learner's profiles as a page of tiles and leads from a tap to the chosen profile's
 * home page. ProfileLandingFlow holds the state: its stateChanged signal makes rebuildBody() swap
 * in a spinner, an error, an empty notice or the grid, and offlineChanged toggles the banner. A
 * tap opens a PIN dialog, whose result goes to pinDone(), which selects the profile on the server
 * and navigates; adding a profile runs through a name dialog, creation, a reload and then the
 * payment page. Both paths start with beginSelection(), and each way out while the page lives has
 * to reach endSelection().
 */
#include "ui/student/screens/landing/profile_landing_screen.h"

#include "core/session/sign_out.h"
#include "ui/shared/components/app_reload_button.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/inputs/form_input.h"
#include "ui/shared/components/lazy_grid.h"
#include "ui/shared/components/loaders/spinning_ring.h"
#include "ui/shared/components/page_parts.h"
#include "ui/shared/components/progress_bar.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/shared/components/style/icon_label.h"
#include "ui/shared/components/style/theme.h"
#include "ui/shared/components/style/window_shape.h"
#include "ui/shared/components/tiled_background.h"
#include "ui/student/screens/landing/components/pin_dialogs.h"
#include "ui/student/shared/components/account_menu_button.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace ovk::student {

namespace {

constexpr std::chrono::seconds kSnackDefault{6};
constexpr std::chrono::seconds kCreatedSnack{3};
constexpr int kTileWidth = 230;
constexpr int kTileGap = 24;
constexpr int kAddGap = 32;  // above "Add Profile"
constexpr int kErrorTextWidth = 520;

// Plain text format keeps names and server messages from being read as markup.
QLabel* label(const QString& text, const theme::TextStyle& style, QRgb color, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setFont(theme::font(style));
  l->setStyleSheet(theme::textSheet(color));
  l->setTextFormat(Qt::PlainText);
  return l;
}

// One learner profile: the avatar over a red block, and the white section
// with the programme, units, progress and days.
class ProfileCardTile : public QWidget {
 public:
  static constexpr int kAvatar = 112;
  // Half of kAvatar, so the circle's centre lies on the upper edge of the red block.
  static constexpr int kBlockTop = 56;
  static constexpr int kBlockHeight = 200;
  static constexpr int kInfoHeight = 96;

  // The view is computed once from the card; a changed card needs a new tile, which the grid's
  // rebuild provides.
  ProfileCardTile(const ProfileCard& card, std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), _card(card), _view(CardView::of(card)), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("profile-card-tile"));
    setProperty("profileId", card.profile.id);
    // 56 + 200 + 10 + 96 + 4 = 366 high. The last 4 leave room for the info section's shadow,
    // which is drawn 2 lower than the section.
    setFixedSize(kTileWidth, kBlockTop + kBlockHeight + 10 + kInfoHeight + 4);
    setCursor(Qt::PointingHandCursor);
    const QRect info = infoRect().toRect().adjusted(14, 0, -14, 0);
    auto* bar =
        new ProgressBar(theme::color(theme::kBarTrack), theme::color(theme::kNavy), _view.progress, 4, this);
    // The bar is a child widget placed by hand between the painted texts: the info section starts
    // at 266, so the bar covers 324 to 328, below the units line (300 to 320) and above the days
    // line (from 330). Moving one of these means checking the others.
    bar->setGeometry(info.x(), info.y() + 58, info.width(), 4);
  }
  const CardView& view() const { return _view; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A press that is dragged off the tile before release does not count as a tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
  }
  // Painted back to front: the avatar comes last because its lower half lies over the red block.
  // The progress bar, being a child, is drawn after all of this.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    raised(p, QRectF(0, kBlockTop, width(), kBlockHeight), theme::kRed);
    raised(p, infoRect(), theme::kWhite);
    // The info section's texts.
    const QRect info = infoRect().toRect().adjusted(14, 10, -14, -10);
    p.setPen(theme::color(theme::kBlack));
    p.setFont(theme::textFont(15, QFont::Bold));
    // Only this line is elided, since its length is not bounded by the tile. The painter's font
    // has to be set first, as fontMetrics() measures with it.
    p.drawText(QRect(info.x(), info.y(), info.width(), 22), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(_view.programLabel, Qt::ElideRight, info.width()));
    p.setFont(theme::font(theme::text::kBody));
    p.setPen(theme::color(theme::kBlackMedium));
    p.drawText(QRect(info.x(), info.y() + 24, info.width(), 20), Qt::AlignLeft | Qt::AlignVCenter,
               _view.unitsText);
    p.drawText(QRect(info.x(), info.y() + 54, info.width(), 22), Qt::AlignRight | Qt::AlignVCenter,
               _view.daysText);
    paintAvatar(p);
  }

 private:
  QRectF infoRect() const { return QRectF(0, kBlockTop + kBlockHeight + 10, width(), kInfoHeight); }

  // The shadow is the same rounded shape, shifted down by 2 in faint black, and must be filled
  // before the shape that covers it.
  static void raised(QPainter& p, const QRectF& r, QRgb fill) {
    QPainterPath shadow;
    shadow.addRoundedRect(r.translated(0, 2), 12, 12);
    p.fillPath(shadow, theme::color(theme::withAlpha(theme::kBlack, 30)));
    QPainterPath path;
    path.addRoundedRect(r, 12, 12);
    p.fillPath(path, theme::color(fill));
  }

  void paintAvatar(QPainter& p) {
    // In a tile 230 wide the circle starts at (230 - 112) / 2 = 59 and ends at 171.
    const QRectF circle((width() - kAvatar) / 2.0, 0, kAvatar, kAvatar);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::color(theme::withAlpha(theme::kBlack, 40)));
    p.drawEllipse(circle.translated(0, 3));
    p.setBrush(theme::color(theme::kWhite));
    p.drawEllipse(circle);
    const QRectF picture = circle.adjusted(20, 20, -20, -20);
    // The device's pixel ratio is passed along so the picture can be rendered for the screen's
    // real resolution.
    p.drawPixmap(picture.toRect(), theme::image(QStringLiteral("avatar.svg"), picture.size().toSize(),
                                                p.device()->devicePixelRatioF()));
    // The name on a small white label near the circle's bottom.
    p.setFont(theme::textFont(13, QFont::DemiBold));
    // The name is cut to the circle's width before the label is measured, so even a long name
    // gives a label of about 112 + 16 = 128, well inside the tile.
    const QString name = p.fontMetrics().elidedText(_card.profile.name, Qt::ElideRight, kAvatar);
    const int w = p.fontMetrics().horizontalAdvance(name) + 16;
    // Spans 86 to 106 vertically, ending 6 above the circle's bottom edge.
    const QRectF tag(circle.center().x() - w / 2.0, circle.bottom() - 6 - 20, w, 20);
    p.setBrush(theme::color(theme::kWhite));
    p.setPen(QPen(theme::color(theme::kCardBorder), 1));
    p.drawRoundedRect(tag, 10, 10);
    p.setPen(theme::color(theme::kNavy));
    p.drawText(tag, Qt::AlignCenter, name);
    // Everything below belongs to the badge of an expired profile.
    if (!_view.expired) return;
    p.setFont(theme::textFont(10, QFont::Bold));
    const int tw = p.fontMetrics().horizontalAdvance(QStringLiteral("EXPIRED")) + 12;
    // The badge's width cancels out on the right: it ends 14 past the circle, at 185, whatever the
    // font makes of the text, and grows to the left.
    const QRectF expired(circle.right() - tw + 14, circle.top() + 4, tw, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::color(theme::kRed));
    p.drawRoundedRect(expired, 9, 9);
    p.setPen(theme::color(theme::kWhite));
    p.drawText(expired, Qt::AlignCenter, QStringLiteral("EXPIRED"));
  }

  ProfileCard _card;
  CardView _view;
  std::function<void()> _onTap;
};

QWidget* addProfileButton(std::function<void()> onAdd, QWidget* parent) {
  auto* add = new ActionButton(QStringLiteral("Add Profile"), theme::kNavy, theme::kWhite,
                               theme::kDialogButtonHeight, 15, parent);
  add->setObjectName(QStringLiteral("add-profile"));
  add->setFixedWidth(160);
  // The button is also the connection's context, so the callback goes away with it.
  QObject::connect(add, &BusyButton::triggered, add, std::move(onAdd));
  return add;
}

// The header is built once and survives every change of the body, so reload and the account menu
// stay reachable while loading or after an error.
QWidget* dashboardHeader(const StudentContext& context, const AccountMenuCards* cards,
                         std::function<void()> onReload, QWidget* parent) {
  auto* bar = new QFrame(parent);
  bar->setObjectName(QStringLiteral("dashboard-header"));
  bar->setFixedHeight(48);
  bar->setStyleSheet(theme::panelSheet(bar->objectName(), theme::kNavy, 0));
  auto* row = new QGridLayout(bar);
  row->setContentsMargins(16, 0, 12, 0);
  row->addWidget(new LogoBadge(28, 22, 14, bar), 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
  row->addWidget(label(QStringLiteral("Dashboard"), {18, QFont::DemiBold}, theme::kWhite, bar), 0, 1,
                 Qt::AlignCenter);
  auto* actions = new QHBoxLayout;
  actions->setSpacing(4);
  actions->addWidget(new AppReloadButton(theme::color(theme::kWhite), std::move(onReload), 22,
                                         QStringLiteral("Reload page"), bar));
  actions->addWidget(
      new AccountMenuButton(context, std::nullopt, cards, theme::color(theme::kWhite), 30, bar));
  row->addLayout(actions, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
  // Three columns of equal stretch keep the title near the middle although the logo and the
  // actions differ in width.
  row->setColumnStretch(0, 1);
  row->setColumnStretch(1, 1);
  row->setColumnStretch(2, 1);
  return bar;
}

QWidget* offlineBanner(QWidget* parent) {
  auto* banner = new QFrame(parent);
  banner->setObjectName(QStringLiteral("offline-banner"));
  banner->setStyleSheet(theme::panelSheet(banner->objectName(), theme::kPaleRed, 0));
  auto* row = new QHBoxLayout(banner);
  row->setContentsMargins(16, 10, 16, 10);
  row->addWidget(new IconLabel(QStringLiteral("cloud_off"), theme::color(theme::kRed), 20, banner));
  // Stretch 1 gives the text the rest of the row and keeps the icon at the left.
  row->addWidget(label(QStringLiteral("You're offline — only profiles with downloaded material are shown."),
                       theme::text::kBody, theme::kRed, banner),
                 1);
  return banner;
}

// "Try again", and "Log out" beside it once the session has expired; centred.
QHBoxLayout* errorButtons(bool expired, std::function<void()> onRetry, std::function<void()> onLogout,
                          QWidget* body) {
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(theme::kButtonSpacing);
  buttons->addStretch();
  auto* retry = new ActionButton(QStringLiteral("Try again"), theme::kNavy, theme::kWhite,
                                 theme::kDialogButtonHeight, theme::kDialogButtonFontSize, body);
  retry->setObjectName(QStringLiteral("try-again"));
  retry->setLeadingIcon(QStringLiteral("refresh"), 20);
  retry->setFixedWidth(160);
  QObject::connect(retry, &BusyButton::triggered, body, std::move(onRetry));
  buttons->addWidget(retry);
  // Without an expired session `onLogout` is simply dropped and "Try again" stands alone.
  if (expired) {
    auto* out = new OutlinedActionButton(QStringLiteral("Log out"), theme::kNavy, 1, theme::kNavy,
                                         theme::kDialogButtonHeight, theme::kDialogButtonFontSize, body);
    out->setObjectName(QStringLiteral("log-out"));
    out->setLeadingIcon(QStringLiteral("logout"), 20);
    out->setFixedWidth(160);
    QObject::connect(out, &BusyButton::triggered, body, std::move(onLogout));
    buttons->addWidget(out);
  }
  buttons->addStretch();
  return buttons;
}

// Either callback may lead to this very body being replaced; rebuildBody() defers the deletion for
// that reason.
QWidget* errorBody(const ErrorModel& error, std::function<void()> onRetry, std::function<void()> onLogout,
                   QWidget* parent) {
  auto* body = new QWidget(parent);
  body->setObjectName(QStringLiteral("error-body"));
  auto* column = new QVBoxLayout(body);
  column->setAlignment(Qt::AlignCenter);
  column->setSpacing(10);
  // 401 is the HTTP status for missing or invalid authentication. The reply's own texts are then
  // replaced by fixed ones; for other codes a missing title or message leaves its line empty.
  const bool expired = error.code == 401;
  column->addWidget(new IconLabel(QStringLiteral("error"), theme::color(theme::kRed), 48, body), 0,
                    Qt::AlignHCenter);
  const QString heading =
      expired ? QStringLiteral("Your session has expired.") : error.title.value_or(QString());
  const QString message =
      expired ? QStringLiteral("Please sign in again to continue.") : error.message.value_or(QString());
  for (auto [text, style] :
       {std::pair{heading, theme::text::kErrorHeading}, std::pair{message, theme::text::kErrorText}}) {
    auto* l = label(text, style, theme::kRed, body);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    // A fixed width makes the wrapped text compute its height reliably inside the centred column.
    l->setFixedWidth(kErrorTextWidth);
    column->addWidget(l, 0, Qt::AlignHCenter);
  }
  column->addSpacing(8);
  column->addLayout(errorButtons(expired, std::move(onRetry), std::move(onLogout), body));
  return body;
}

// Asks for a new profile's name; accepted with the trimmed name in `name`.
class AddProfileDialog : public QDialog {
 public:
  explicit AddProfileDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("add-profile-dialog"));
    setWindowTitle(QStringLiteral("Add profile"));
    setModal(true);
    frameDialog(this, 12);
    setMaximumWidth(460);
    setMinimumWidth(460);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(14);
    auto* head = new QHBoxLayout;
    auto* tile = new QFrame(this);
    tile->setObjectName(QStringLiteral("add-profile-icon"));
    tile->setFixedSize(44, 44);
    tile->setStyleSheet(theme::panelSheet(tile->objectName(), theme::kPaleBlue, 8));
    auto* tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(new IconLabel(QStringLiteral("person_add"), theme::color(theme::kNavy), 24, tile),
                          0, Qt::AlignCenter);
    head->addWidget(tile);
    auto* titles = new QVBoxLayout;
    titles->addWidget(label(QStringLiteral("Add profile"), {18, QFont::Bold}, theme::kBlack, this));
    titles->addWidget(
        label(QStringLiteral("Give the new profile a name."), theme::text::kBody, theme::kBlackMedium, this));
    head->addLayout(titles, 1);
    column->addLayout(head);
    FormInput::Options options;
    options.label = QStringLiteral("Profile name");
    options.hint = QStringLiteral("e.g. Brian");
    _field = new FormInput(options, this);
    // No error appears while typing; the validator is run by submit().
    _field->setValidateOnInteraction(false);
    _field->setValidator([](const QString& v) { return profileNameError(v); });
    column->addWidget(_field);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Enter submits (keyPressEvent); no button of the dialog takes it.
    cancel->setAutoDefault(false);
    cancel->setStyleSheet(theme::textButtonSheet(theme::kNavy, theme::kNavyPress));
    cancel->setFont(theme::font(theme::text::kTextButton));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* create = new ActionButton(QStringLiteral("Create"), theme::kNavy, theme::kWhite,
                                    theme::kDialogButtonHeight, 15, this);
    create->setObjectName(QStringLiteral("create-profile"));
    create->setFixedWidth(110);
    connect(create, &BusyButton::triggered, this, &AddProfileDialog::submit);
    actions->addWidget(cancel);
    actions->addWidget(create);
    column->addLayout(actions);
  }
  // Focus goes to the field on each show, so the user can type at once.
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    _field->lineEdit()->setFocus();
  }
  FormInput* field() const { return _field; }
  QString name;

 protected:
  // Enter anywhere in the dialog submits, as "Create" does.
  void keyPressEvent(QKeyEvent* event) override {
    // The line edit passes Enter on after handling it, so the key also arrives here while the
    // field has focus.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      submit();
      return;
    }
    QDialog::keyPressEvent(event);
  }

 private:
  // An invalid name keeps the dialog open. `name` is written only on the way to accept(), so it
  // stays empty after a cancel.
  void submit() {
    if (!_field->validate()) return;
    name = _field->text().trimmed();
    accept();
  }
  FormInput* _field;
};

}  // namespace

// The header, the banner and the tiled ground are fixed; only the pages of `_body` change. The
// flow is a child of the screen and is destroyed with it.
ProfileLandingScreen::ProfileLandingScreen(StudentContext context, QWidget* parent)
    : QWidget(parent), _context(std::move(context)), _flow(new ProfileLandingFlow(this)) {
  setObjectName(QStringLiteral("home"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(dashboardHeader(
      _context, _flow->menuCards(), [this] { reload(); }, this));
  _banner = offlineBanner(this);
  _banner->hide();
  column->addWidget(_banner);
  auto* ground = new TiledBackground(TiledBackground::kPageOpacity, this);
  auto* groundLayout = new QVBoxLayout(ground);
  groundLayout->setContentsMargins(0, 0, 0, 0);
  _body = new QStackedWidget(ground);
  auto* loading = new QWidget(_body);
  auto* centre = new QVBoxLayout(loading);
  centre->addWidget(new SpinningRing(theme::color(theme::kNavy), 40, 4, loading), 0, Qt::AlignCenter);
  // The spinner is the stack's first page and is never removed, so rebuildBody() can reach it as
  // index 0.
  _body->addWidget(loading);
  groundLayout->addWidget(_body);
  column->addWidget(ground, 1);

  // Connected before start(), so a change signalled during the start is not missed. The two direct
  // calls after it show the state the flow has by then, even if it signalled nothing.
  connect(_flow, &ProfileLandingFlow::stateChanged, this, &ProfileLandingScreen::rebuildBody);
  connect(_flow, &ProfileLandingFlow::offlineChanged, this, &ProfileLandingScreen::showOffline);
  _flow->start();
  showOffline(_flow->offline());
  rebuildBody();
  // After the first frame: a profile made at sign-up goes on to its programme.
  QTimer::singleShot(0, this, [this] {
    if (!_context.auth) return;
    // With nothing pending, or an empty id, the user stays on this page. Having `this` as the
    // timer's context keeps the callback from running on a destroyed screen.
    const std::optional<QString> pending = _context.auth->consumePendingProfileRedirect();
    if (pending && !pending->isEmpty()) _context.pushNamed(QStringLiteral("payment"), *pending);
  });
}

void ProfileLandingScreen::showOffline(bool offline) { _banner->setVisible(offline); }

QWidget* ProfileLandingScreen::body() const { return _body->currentWidget(); }

// Asks for isHidden() because isVisible() would also be false for a banner that is switched on
// while the screen itself is not shown yet.
bool ProfileLandingScreen::offlineBannerShown() const { return !_banner->isHidden(); }

// Only a known user with a school is refused; with no auth object or no user the button is
// offered.
bool ProfileLandingScreen::canAddProfile() const {
  const std::optional<User> user = _context.auth ? _context.auth->user() : std::nullopt;
  return !user || !user->school;
}

// Runs on each stateChanged and builds the content anew each time, so nothing kept inside the old
// body, such as its scroll position, survives.
void ProfileLandingScreen::rebuildBody() {
  const CardsState& state = _flow->state();
  if (_content) {
    _body->removeWidget(_content);
    // deleteLater() and not delete: the rebuild can be set off by a button inside this very
    // widget, whose handler is still running. The pointer is reset at once so that a second
    // rebuild does not remove it again.
    _content->deleteLater();
    _content = nullptr;
  }
  if (state.loading) {
    _body->setCurrentIndex(0);
    return;
  }
  // The error is tested before the cards, and `cards` is dereferenced without a check: a state
  // that is neither loading nor failed is expected to hold them, even if the list is empty.
  if (state.error) {
    _content = errorBody(
        *state.error, [this] { reload(); }, [this] { signOutThen(_context.auth); }, _body);
  } else if (state.cards->empty()) {
    _content = noProfilesBody();
  } else {
    _content = cardsGrid();
  }
  _body->addWidget(_content);
  _body->setCurrentWidget(_content);
}

// No profile yet: says so, with "Add profile" where the account may add one.
QWidget* ProfileLandingScreen::noProfilesBody() {
  auto* scroll = new QScrollArea(_body);
  scroll->setObjectName(QStringLiteral("cards-body"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The page's tiled ground shows through the list.
  scroll->setStyleSheet(theme::fillSheet(theme::kTransparent));
  auto* list = new QWidget(scroll);
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(24, 32, 24, 32);
  // Asked once, so that the text inviting the user to add a profile and the button for it appear
  // together or not at all.
  const bool canAdd = canAddProfile();
  auto* empty =
      label(canAdd ? QStringLiteral("No profiles yet. Add one to get started.")
                   : QStringLiteral("No profile is set up for this account yet. Ask your school admin to "
                                    "enrol you."),
            theme::text::kList, theme::kBlackMedium, list);
  empty->setObjectName(QStringLiteral("no-profiles"));
  empty->setAlignment(Qt::AlignCenter);
  empty->setWordWrap(true);
  column->addWidget(empty);
  if (canAdd) {
    column->addSpacing(kAddGap);
    column->addWidget(addProfileButton([this] { addProfile(); }, list), 0, Qt::AlignHCenter);
  }
  column->addStretch();
  scroll->setWidget(list);
  return scroll;
}

// Centred rows of tiles made only near the view: any number of profiles shows at once.
QWidget* ProfileLandingScreen::cardsGrid() {
  LazyGrid::Shape shape;
  shape.margins = QMargins(24, 32, 24, 32);
  shape.itemWidth = kTileWidth;
  // One gap for both directions: tiles of 230 with 24 between them put three tiles on 3 x 230 + 2
  // x 24 = 738.
  shape.columnGap = shape.rowGap = kTileGap;
  // The column's own spacing came before the gap above the button.
  shape.footerGap = kAddGap + style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing);
  auto* grid = new LazyGrid(std::move(shape), _body);
  grid->setObjectName(QStringLiteral("cards-body"));
  // For accounts that may not add profiles the grid gets no footer at all.
  if (canAddProfile()) {
    auto* footer = new QWidget;
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(addProfileButton([this] { addProfile(); }, footer), 0, Qt::AlignHCenter);
    grid->setFooter(footer);
  }
  // The grid calls this later, whenever it needs a tile, so the cards are read from the flow at
  // that moment and not captured here.
  grid->reset(_flow->state().cards->size(), [this](std::size_t index, QWidget* parent) -> QWidget* {
    const std::vector<ProfileCard>& cards = *_flow->state().cards;
    // The list may have become shorter since reset() was given its size.
    if (index >= cards.size()) return nullptr;
    const ProfileCard& card = cards[index];
    // The card is captured by value: the reference points into the flow's list, which a reload may
    // replace while the tile still exists.
    return new ProfileCardTile(
        card, [this, card] { selectCard(card); }, parent);
  });
  return grid;
}

// Shared by the header's reload button and "Try again". Nobody awaits the task; the result comes
// back through stateChanged. The QPointer is passed as a parameter because a capture would not
// outlive this statement.
void ProfileLandingScreen::reload() {
  [](QPointer<ProfileLandingFlow> flow) -> QCoro::Task<void> {
    if (flow) co_await flow->reload();
  }(_flow);
}

// The id is checked first, so a card that cannot be opened never begins a selection that would
// need ending. When beginSelection() refuses, the tap is ignored.
void ProfileLandingScreen::selectCard(const ProfileCard& card) {
  // A card without an id names no profile to open.
  if (card.profile.id.isEmpty() || !_flow->beginSelection()) return;
  // hasPin comes from the loaded list and may be out of date; the enter dialog corrects a wrong
  // "yes" through its NoPin result.
  if (card.profile.hasPin) {
    enterPin(card);
  } else {
    createPin(card);
  }
}

void ProfileLandingScreen::enterPin(const ProfileCard& card) {
  auto* dialog = new EnterPinDialog(card.profile.id, card.profile.name, _flow->profiles(), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The card is copied because the caller's reference may be gone by the time the dialog finishes.
  connect(dialog, &QDialog::finished, this, [this, card](int result) {
    if (result == PinDialogShell::NoPin) {
      // The selection begun by the tap stays open across the change of dialogs; pinDone() ends it
      // after the second one.
      createPin(card);
    } else {
      pinDone(card, result == PinDialogShell::Accepted);
    }
  });
  // open() returns at once, so the flow of control continues in the finished handler above.
  dialog->open();
}

// Reached from selectCard() and from enterPin(), both with a selection already begun, so none is
// begun here.
void ProfileLandingScreen::createPin(const ProfileCard& card) {
  auto* dialog = new CreatePinDialog(card.profile.id, card.profile.name, _flow->profiles(), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::finished, this,
          [this, card](int result) { pinDone(card, result == PinDialogShell::Accepted); });
  dialog->open();
}

// The end of both PIN paths. Anything but an accepted PIN just ends the selection; an accepted one
// still needs the server to select the profile before the page changes.
void ProfileLandingScreen::pinDone(const ProfileCard& card, bool accepted) {
  if (!accepted) {
    _flow->endSelection();
    return;
  }
  [](QPointer<ProfileLandingScreen> page, std::shared_ptr<ProfileService> profiles,
     ProfileCard card) -> QCoro::Task<void> {
    const auto result = co_await profiles->selectProfile(card.profile.id);
    // The flow is the page's child, so once the page is gone there is no selection left to end.
    if (!page) co_return;
    // Ended before the outcome is looked at, so success and failure both release it, and before
    // navigating, so tiles work again when the user returns.
    page->_flow->endSelection();
    if (result.succeeded()) {
      page->_context.pushNamed(QStringLiteral("student-home"), card);
    } else {
      page->snackError(result.error());
    }
  }(this, _flow->profiles(), card);
}

// Uses the same selection as the tiles, so adding a profile and opening one exclude each other for
// as long as beginSelection() refuses a second start.
void ProfileLandingScreen::addProfile() {
  if (!_flow->beginSelection()) return;
  auto* dialog = new AddProfileDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Reading `dialog->name` is fine here: WA_DeleteOnClose deletes through the event loop, after
  // this handler has returned.
  connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
    const QString name = result == QDialog::Accepted ? dialog->name : QString();
    // An empty name stands for a cancel. Otherwise the selection stays open and createProfile()
    // takes over the duty to end it.
    if (name.isEmpty()) {
      _flow->endSelection();
      return;
    }
    createProfile(name);
  });
  dialog->open();
}

// Three waits' worth of state hang on the selection begun in addProfile(): it is held through the
// creation and the reload, and released on failure or just before the payment page opens.
void ProfileLandingScreen::createProfile(const QString& name) {
  [](QPointer<ProfileLandingScreen> page, std::shared_ptr<ProfileService> profiles,
     QString name) -> QCoro::Task<void> {
    const auto created = co_await profiles->createProfile(std::move(name));
    if (!page) co_return;
    if (!created.succeeded()) {
      page->_flow->endSelection();
      page->snackError(created.error());
      co_return;
    }
    // The id is kept for the navigation at the end; the reload in between replaces the list of
    // cards but not this copy.
    const QString profileId = created.value().id;
    // The message comes before the reload, so the user sees the success without waiting for the
    // list.
    SnackBar::hideCurrent(page);
    SnackBar::show(page, QString(), QStringLiteral("Profile created"), CustomSnackBarType::success(),
                   kCreatedSnack);
    QPointer<ProfileLandingFlow> flow = page->_flow;
    co_await flow->reload();
    // Checked again, because the page may have been closed during the reload as well as during the
    // creation.
    if (!page) co_return;
    page->_flow->endSelection();
    // Runs whether or not the reload succeeded, since its result is not examined: the profile
    // exists by then, and the payment page needs only its id.
    page->_context.pushNamed(QStringLiteral("payment"), profileId);
  }(this, _flow->profiles(), name);
}

// Any bar still on screen is hidden first, so the error does not wait behind an older message.
void ProfileLandingScreen::snackError(const ErrorModel& error) {
  SnackBar::hideCurrent(this);
  // A refused creation or selection says why in the reply.
  SnackBar::showError(this, error.withReplyMessage(), kSnackDefault);
}

}  // namespace ovk::student
