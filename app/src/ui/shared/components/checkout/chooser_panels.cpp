/*
 * Builds the two panels of a purchase chooser and brings the left one's pickers into line with the
 * walk. Control runs in a ring: a pick hands the matching item to ProgramSteps, and a later sync
 * writes the walk's lists, choices and loads back into the pickers. The builders do not call sync
 * themselves, so the caller must do it after building and again whenever the walk changes; until
 * then the pickers have no rows. The right panel keeps no state beyond the close action held by
 * its button's connection.
 */
#include "ui/shared/components/checkout/chooser_panels.h"

#include "core/shared/flows/program_steps.h"
#include "ui/shared/components/checkout/picker_kit.h"
#include "ui/shared/components/page_parts.h"
#include "ui/shared/components/style/theme.h"
#include "ui/shared/components/tiled_background.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ovk {

namespace {

const theme::TextStyle kCardHeading{17, QFont::DemiBold};

PickerDropdown* picker(const QString& name, const QString& hint, QWidget* parent) {
  auto* p = new PickerDropdown(hint, parent);
  p->setObjectName(name);
  return p;
}

}  // namespace

QToolButton* chooserIconButton(const QString& name, const QString& icon, const QString& tip, QRgb color,
                               QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setToolTip(tip);
  b->setIcon(theme::icon(icon, theme::color(color), 22));
  b->setIconSize(QSize(22, 22));
  b->setStyleSheet(theme::iconButtonSheet(4));
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

void CataloguePickers::sync(const ProgramSteps& s, const QString& levelHint,
                            const QString& programHint) const {
  // With no choice pickerIndex gives -1, which leaves the picker without a current row, so its
  // hint shows.
  track->setItems(pickerNames(s.tracks()), pickerIndex(s.tracks(), s.track()));
  track->setEnabled(!s.loadingTracks());
  // The highlight marks the next choice to make. With a track chosen but no certification, the
  // track picker goes plain, the certification picker lights up, and the program picker stays
  // plain and disabled outside level mode.
  track->setHighlighted(!s.track());
  certification->setItems(pickerNames(s.certifications()),
                          pickerIndex(s.certifications(), s.certification()));
  certification->setEnabled(s.track() && !s.loadingCertifications());
  certification->setHighlighted(s.track() && !s.certification());
  // Level mode implies a chosen certification, so only the load decides there.
  if (s.usesLevelPicker()) {
    // The third picker serves two lists, so its hint is set again at each sync, as the mode can
    // change with the certification.
    program->setHint(levelHint);
    program->setItems(pickerNames(s.levels()), pickerIndex(s.levels(), s.level()));
    program->setEnabled(!s.loadingLevels());
    program->setHighlighted(!s.level());
  } else {
    program->setHint(programHint);
    program->setItems(pickerNames(s.programs()), pickerIndex(s.programs(), s.program()));
    program->setEnabled(s.certification() && !s.loadingPrograms());
    program->setHighlighted(s.certification() && !s.program());
  }
}

ChooserLeftPanel chooserLeftPanel(ProgramSteps* steps) {
  // Made without a parent: the caller owns the panel until it places it in another widget.
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("left-panel"));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(10);
  CataloguePickers p;
  p.track = picker(QStringLiteral("track-picker"), QStringLiteral("Choose Level"), panel);
  p.certification =
      picker(QStringLiteral("certification-picker"), QStringLiteral("Choose Certification"), panel);
  p.program = picker(QStringLiteral("program-picker"), QString(), panel);
  for (auto* each : {p.track, p.certification, p.program}) column->addWidget(each);
  // The handlers hold a guarded pointer, so a pick made after the walk is destroyed does nothing.
  const QPointer<ProgramSteps> s = steps;
  QObject::connect(p.track, &PickerDropdown::picked, p.track, [s](int i) {
    // The row number comes from the last sync while the list is read now, so a row past the end of
    // a list that has since become shorter is dropped.
    if (s && i >= 0 && i < static_cast<int>(s->tracks().size())) s->selectTrack(s->tracks()[i]);
  });
  QObject::connect(p.certification, &PickerDropdown::picked, p.certification, [s](int i) {
    if (s && i >= 0 && i < static_cast<int>(s->certifications().size()))
      s->selectCertification(s->certifications()[i]);
  });
  QObject::connect(p.program, &PickerDropdown::picked, p.program, [s](int i) {
    if (!s) return;
    // The mode is asked at the pick, by the same test as in sync, so the row is looked up in the
    // list the mode calls for.
    if (s->usesLevelPicker()) {
      if (i >= 0 && i < static_cast<int>(s->levels().size())) s->selectLevel(s->levels()[i]);
    } else if (i >= 0 && i < static_cast<int>(s->programs().size())) {
      s->selectProgram(s->programs()[i]);
    }
  });
  return {panel, column, p};
}

// `leading` runs once, during the build, and must return a widget. `onClose` must hold a function;
// it is kept and called at each press, so whatever it captures has to live as long as the button.
ChooserRightPanel chooserRightPanel(const std::function<QWidget*(QWidget* panel)>& leading,
                                    std::function<void()> onClose) {
  auto* panel = new TiledBackground(TiledBackground::kLightOpacity);
  panel->setObjectName(QStringLiteral("right-panel"));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(16, 16, 16, 16);
  auto* top = new QHBoxLayout;
  top->addStretch(1);
  top->addWidget(leading(panel));
  auto* close = chooserIconButton(QStringLiteral("close"), QStringLiteral("close"), QStringLiteral("Close"),
                                  theme::kNavy, panel);
  QObject::connect(close, &QToolButton::clicked, close, [onClose = std::move(onClose)] { onClose(); });
  top->addWidget(close);
  column->addLayout(top);

  auto* logo = new QLabel(panel);
  logo->setPixmap(theme::image(QStringLiteral("ovk.svg"), QSize(96, 96), logo->devicePixelRatioF()));
  logo->setFixedSize(96, 96);
  column->addWidget(logo, 0, Qt::AlignHCenter);
  // One share of the spare height goes above the card and two below it: of 300 spare pixels, 100
  // lie between logo and card and 200 under the card.
  column->addStretch(1);

  auto* card = new QFrame(panel);
  card->setObjectName(QStringLiteral("plan-card"));
  card->setStyleSheet(theme::panelSheet(QStringLiteral("plan-card"), theme::kWhite, 14));
  auto* shadow = new QGraphicsDropShadowEffect(card);
  shadow->setBlurRadius(24);
  shadow->setOffset(0, 4);
  shadow->setColor(theme::color(theme::withAlpha(theme::kBlack, 50)));
  card->setGraphicsEffect(shadow);
  auto* cardColumn = new QVBoxLayout(card);
  cardColumn->setContentsMargins(24, 24, 24, 24);
  cardColumn->setSpacing(16);
  cardColumn->addWidget(pageText(QStringLiteral("Choose subscription plan"), kCardHeading, kBlack87, card));
  column->addWidget(card, 0, Qt::AlignHCenter);
  column->addStretch(2);
  return {panel, card, cardColumn};
}

}  // namespace ovk
