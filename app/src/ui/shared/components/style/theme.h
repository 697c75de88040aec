#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <optional>

// The one home of the application's look: the palette, the sizes and text
// styles, and one style sheet per shared look. Widgets take colours, sizes
// and looks from here and write no colour literal of their own.
namespace ovk::theme {

// ---- Palette (32-bit ARGB) ----

// The colours that carry a meaning on every page.
inline constexpr QRgb kNavy = 0xFF223462;   // primary actions, selection, progress, bars, cards
inline constexpr QRgb kRed = 0xFF912020;    // the accent red: errors, expired marks, AI marks, few days left
inline constexpr QRgb kGreen = 0xFF116D5A;  // success, renewal, the go-ahead buttons
inline constexpr QRgb kDarkRed = 0xFF95011B;  // the legacy pages' buttons, tiles and media controls
inline constexpr QRgb kWhite = 0xFFFFFFFF;
inline constexpr QRgb kBlack = 0xFF000000;
inline constexpr QRgb kTransparent = 0x00000000;

// The feedback kinds (snack bars and alerts).
inline constexpr QRgb kDanger = kRed;
inline constexpr QRgb kSuccess = kGreen;
inline constexpr QRgb kHelp = kNavy;

// Field messages: a light red on the navy cards, a deep red on white.
inline constexpr QRgb kErrorOnDark = 0xFFFF8A80;
inline constexpr QRgb kErrorOnLight = 0xFFB3261E;

// Reds and ambers of states and warnings.
inline constexpr QRgb kLightRedHighlight = 0xFFF9CBCB;  // a red text button's press; import error cards
inline constexpr QRgb kPaleRed = 0xFFFDECEC;            // the offline banner
inline constexpr QRgb kPaleRedChip = 0xFFFCE7E8;        // the chosen filter chip
inline constexpr QRgb kBrightRed = 0xFFE30000;          // a download item's error
inline constexpr QRgb kAmber = 0xFFFCA652;              // download feedback, "pending", the forbidden page
inline constexpr QRgb kProgressAmber = 0xFFB45309;      // "In progress" text and bar
inline constexpr QRgb kPaleAmber = 0xFFFFF3DD;          // the "In progress" pill

// Greens of states.
inline constexpr QRgb kActiveGreen = 0xFF22C55E;     // an "active" status mark
inline constexpr QRgb kPaidGreen = 0xFF1F8A4C;       // "active" and "Paid" in the billing history
inline constexpr QRgb kCompletedGreen = 0xFF1A7F40;  // the "Completed" pill's text
inline constexpr QRgb kPaleGreen = 0xFFE5F4EC;       // the "Completed" pill
inline constexpr QRgb kDisabledGreen = 0xFF7BAD9A;   // a green pill button while disabled

// Blues of the student pages.
inline constexpr QRgb kPickerAccent = 0xFF2A3F73;   // the next catalogue picker to fill
inline constexpr QRgb kSidebarHover = 0xFF545E8B;   // a sidebar row under the pointer
inline constexpr QRgb kSidebarActive = 0xFF656F9E;  // the active topic's sidebar row
inline constexpr QRgb kPaleBlue = 0xFFEEF1F8;       // the selected level's row

// Greys.
inline constexpr QRgb kWindowGrey = 0xFF707070;    // the window's background, the drawer, time texts
inline constexpr QRgb kDarkGrey = 0xFF4A4A4A;      // the media body behind non-audio files
inline constexpr QRgb kSlateGrey = 0xFF4B5563;     // the notes panel while loading
inline constexpr QRgb kTrackGrey = 0xFFB7B7B7;     // progress tracks; a lesson tile under the pointer
inline constexpr QRgb kSelectedGrey = 0xFFB9B9BF;  // the selected topic's row
inline constexpr QRgb kVisitedGrey = 0xFFA8AAAE;   // a visited lesson tile's text
inline constexpr QRgb kLabelGrey = 0xFFB0B7C7;     // the labels of the account details box
inline constexpr QRgb kChipGrey = 0xFFD1D5DB;      // a chip without a medium
inline constexpr QRgb kBorderGrey = 0xFFD0D5DD;    // resting borders of PIN boxes and outlined fields
inline constexpr QRgb kCardBorder = 0xFFE5E7EB;    // card shells, drop-down boxes, thin tracks
inline constexpr QRgb kBarTrack = 0xFFE0E0E0;      // a progress bar's track on white
inline constexpr QRgb kTileGrey = 0xFFE4E4E4;      // a lesson tile not yet visited
inline constexpr QRgb kDivider = 0xFFEEEEEE;       // thin lines between rows
inline constexpr QRgb kPanelGrey = 0xFFF5F5F7;     // the light sidebars and headers
inline constexpr QRgb kAdminBarGrey = 0xFFF5F5F5;  // the admin bar's account menu; an absent status

// `argb` with its alpha replaced (0 to 255).
constexpr QRgb withAlpha(QRgb argb, int alpha) { return (argb & 0x00FFFFFFu) | (QRgb(alpha & 0xFF) << 24); }

// White and black at the opacities the pages use.
inline constexpr QRgb kWhiteDimmed = withAlpha(kWhite, 179);   // 70 %: secondary text on navy
inline constexpr QRgb kWhiteLine = withAlpha(kWhite, 120);     // thin lines and outlines on navy
inline constexpr QRgb kWhiteFaint = withAlpha(kWhite, 150);    // a step not reached yet
inline constexpr QRgb kWhiteHalo = withAlpha(kWhite, 200);     // the help mark's disc
inline constexpr QRgb kWhitePress = withAlpha(kWhite, 30);     // a press or the selected row on navy
inline constexpr QRgb kBlackMedium = withAlpha(kBlack, 138);   // 54 %: secondary text on white
inline constexpr QRgb kNavyPress = withAlpha(kNavy, 30);       // a navy text button's press
inline constexpr QRgb kWhiteTint = withAlpha(kWhite, 25);      // a field's fill on navy
inline constexpr QRgb kWhiteSelected = withAlpha(kWhite, 40);  // the chosen row of a list on navy
inline constexpr QRgb kWhiteHint = withAlpha(kWhite, 190);     // a hint on navy
inline constexpr QRgb kScrim = withAlpha(kBlack, 90);          // the layer that dims a window under a sheet
inline constexpr QRgb kNavyFaded = withAlpha(kNavy, 115);  // 45 %: a navy button that cannot be pressed yet
inline constexpr QRgb kWhiteOnFaded = withAlpha(kWhite, 217);  // 85 %: its label

// A control that does nothing for now, drawn at this opacity.
inline constexpr double kInertOpacity = 0.38;

inline QColor color(QRgb argb) { return QColor::fromRgba(argb); }
// The CSS form for style sheets: rgba(r, g, b, a).
QString css(QRgb argb);
QString css(const QColor& c);

// ---- Sizes ----

// The action buttons: the sign-in pages' large ones and the dialogs' ones.
inline constexpr int kActionButtonHeight = 50;
inline constexpr int kActionButtonFontSize = 20;
inline constexpr int kDialogButtonHeight = 40;
inline constexpr int kDialogButtonFontSize = 17;
// The text fields' outlined box (the floating label sits above it).
inline constexpr int kInputBoxHeight = 54;
// Corner radii.
inline constexpr int kButtonRadius = 5;
inline constexpr int kCardRadius = 10;
// Spacing between side-by-side action buttons.
inline constexpr int kButtonSpacing = 15;
// The room around a text button's label, across and down.
inline constexpr int kTextButtonPaddingX = 12;
inline constexpr int kTextButtonPaddingY = 8;

// ---- Text ----

// Registers the embedded text font (one fixed font, so screenshots repeat)
// and makes it the application's; its bold face and the icon font follow
// with the first bold text font and the first icon. Call once after
// QApplication exists; repeated calls do nothing.
void loadAppFonts();

// A text size (logical pixels) and weight.
struct TextStyle {
  int pixelSize;
  QFont::Weight weight = QFont::Normal;
};

// The named text styles.
namespace text {
inline constexpr TextStyle kPageTitle{30};                      // a sign-in page's title
inline constexpr TextStyle kPageTitleLight{30, QFont::Light};   // the password-reset page's title
inline constexpr TextStyle kHeadline{25};                       // the welcome headline
inline constexpr TextStyle kLead{20};                           // a large paragraph under a headline
inline constexpr TextStyle kDialogTitle{24};                    // a popup form's title
inline constexpr TextStyle kConfirmTitle{22};                   // a confirmation's title
inline constexpr TextStyle kDialogBody{15};                     // a confirmation's text
inline constexpr TextStyle kAlert{18};                          // an alert box's text
inline constexpr TextStyle kErrorHeading{18, QFont::Bold};      // the error page's heading
inline constexpr TextStyle kErrorText{16, QFont::Medium};       // the error page's text
inline constexpr TextStyle kPanelHeading{15, QFont::DemiBold};  // a white panel's heading
inline constexpr TextStyle kFieldText{18};                      // typed text and hints of the form fields
inline constexpr TextStyle kFieldChoice{18, QFont::Medium};     // a drop-down's entries
inline constexpr TextStyle kFieldLabel{12};                     // a field's floating label
inline constexpr TextStyle kFieldMessage{12};                   // a field's message under it
inline constexpr TextStyle kFieldNote{11};                  // a note under a field; a table cell's message
inline constexpr TextStyle kList{16};                       // list and picker rows
inline constexpr TextStyle kMenu{15};                       // menu rows and menu buttons
inline constexpr TextStyle kButton{15};                     // the labels of push buttons and links
inline constexpr TextStyle kTextButton{15, QFont::Medium};  // a dialog's text buttons
inline constexpr TextStyle kBody{14};                       // body text, the application's default
inline constexpr TextStyle kCaption{12};                    // small text under headings; step numbers
}  // namespace text

// The text font at a pixel size and weight.
QFont textFont(int pixelSize, QFont::Weight weight = QFont::Normal);
// The text font of a named style.
QFont font(const TextStyle& style);

// ---- Style sheets of the shared looks ----

// A label's text colour on a transparent background.
QString textSheet(QRgb color);
// A field's message under it: `color`, indented to the field's text.
QString fieldMessageSheet(QRgb color);
// A card or panel: the frame named `objectName` filled with `background` and
// rounded by `radius`; labels inside it in `textColor` when one is given.
QString panelSheet(const QString& objectName, QRgb background, int radius = kCardRadius,
                   std::optional<QRgb> textColor = std::nullopt);
// A dialog's plain background.
QString dialogSheet(QRgb background = kWhite);
// A push button filled with `fill` in every state, label in `text`.
// `padding` is CSS ("0 18px").
QString filledButtonSheet(QRgb fill, QRgb text, const QString& padding);
// A flat push button: label in `text`, `pressed` behind it while pressed.
QString textButtonSheet(QRgb text, QRgb pressed);
// Link text: a borderless push button in `text`.
QString linkSheet(QRgb text);
// A bare icon button: no border, `padding` pixels around; a disc of
// `background` rounded by `radius` when one is given.
QString iconButtonSheet(int padding = 0, std::optional<QRgb> background = std::nullopt, int radius = 0);
// A tool button that shows only its text, in `text`.
QString textToolButtonSheet(QRgb text);
// A line edit drawn by its field: no frame, no background, text in `text`
// (the palette's when none is given).
QString bareInputSheet(std::optional<QRgb> text = std::nullopt);
// A boxed line edit: `text` on `fill`, framed in `border`.
QString boxedInputSheet(QRgb text, QRgb fill, QRgb border);
// A drop-down menu over `background` with `text`, rows `rowHeight` high,
// the row under the pointer lit by `selected` and dividers a faint `text`.
QString menuSheet(QRgb background, QRgb text, QRgb selected, int rowHeight = 48);
// A list of picker rows in `text` on `background`, framed in `border`
// (none when absent), each row padded by `rowPadding` (CSS).
QString listSheet(QRgb background, QRgb text, std::optional<QRgb> border, const QString& rowPadding,
                  std::optional<QRgb> selected = std::nullopt);
// A table framed by a thin line of `border`. The style's own frame loses its
// right and bottom edges at fractional scales (150 %) under the scroll bars.
QString tableFrameSheet(QRgb border);
// A round mark: `text` on `background`, rounded by `radius`.
QString badgeSheet(QRgb text, QRgb background, int radius);
// A plain fill (a line, a scrim).
QString fillSheet(QRgb background);

// ---- Icons and images ----

// The icon font at a pixel size.
QFont iconFont(int pixelSize);
// The glyph of a named icon ("report", "check_circle", ...); a "_outlined"
// suffix falls back to the plain icon. Empty when the name is unknown.
QString iconGlyph(const QString& name);
// The icon drawn into a pixmap / icon of `size` logical pixels.
QPixmap iconPixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 1.0);
QIcon icon(const QString& name, const QColor& color, int size);

// An embedded image by file name (e.g. "ovk.svg") drawn whole into a
// transparent box of `size` logical pixels: its aspect ratio kept, centred,
// so a picture of another shape leaves empty bands on two sides. Rendered
// at `devicePixelRatio` so it stays sharp on a scaled screen.
QPixmap image(const QString& fileName, const QSize& size, qreal devicePixelRatio = 1.0);
// The resource path of an embedded image.
QString imagePath(const QString& fileName);

}  // namespace ovk::theme
