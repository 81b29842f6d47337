/*
 * Builds the main window's menu, controls and chart at fixed pixel positions, each with an object
 * name, and passes user actions on as signals or to the chart. The constructor builds everything,
 * and FormCreate is the separate step that sets the window flags and creates the default log. The
 * Show methods only change what is displayed. EnableCommands works out which commands are open
 * from the shown run phase and the busy flag, and runs again whenever either changes. A close
 * asked for while busy is held in closeWhenIdle_ until ShowBusy(false) repeats it.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>

#include "acquisition/period.h"
#include "files/log_file.h"
#include "frame/edition.h"
#include "frame/logger_state.h"
#include "frame/marker_state.h"
#include "frame/texts.h"
#include "ui/chart/chart.h"
#include "ui/dialogs.h"
#include "ui/settings_window.h"
#include "ui/text_room.h"
#include "ui/widgets.h"

namespace {

// Side of a colour swatch in pixels, and also the icon size given to the colour boxes, so swatches
// are shown unscaled.
constexpr int kSwatch = 12;

// Fills the pixmap with the colour and outlines it in black; a 1-pixel pen's rectangle covers one
// pixel more than its size, so kSwatch - 1 keeps the outline on the pixmap's edge.
QIcon Swatch(TColor c) {
  QPixmap pixmap(kSwatch, kSwatch);
  pixmap.fill(ToQColor(c));
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  p.drawRect(0, 0, kSwatch - 1, kSwatch - 1);
  p.end();
  QIcon icon(pixmap);
  // A hidden channel's box is disabled; it still shows which colour its line has.
  icon.addPixmap(pixmap, QIcon::Disabled);
  return icon;
}

}  // namespace

// The client area's fixed size matches the far edges of the placed controls: the chart ends at 128
// + 369 = 497 and the run panel at 640 + 97 = 737.
TForm1::TForm1(TLogFiles& files, TDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), files_(files), dialogs_(dialogs) {
  setObjectName(QStringLiteral("Form1"));
  // Default font of the window; controls given their own font below override it.
  setFont(QFont(QStringLiteral("Arial"), 8));
  BuildMenu();
  auto* client = new QWidget(this);
  client->setFixedSize(737, 497);
  setCentralWidget(client);
  BuildControls(client);
  statusBar()->setSizeGripEnabled(false);  // shows the Connect scan's progress and log trouble
  // The window's size follows its content; the user cannot resize it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// Open and Save as are passed on as signals for others to handle, while Print, Finish, Settings
// and About are handled in this class.
void TForm1::BuildMenu() {
  fileMenu_ = menuBar()->addMenu(QStringLiteral("File"));
  fileMenu_->setObjectName(QStringLiteral("Plik1"));
  openAction_ = Named(fileMenu_->addAction(QStringLiteral("Open")), "Otwrz1");
  saveAsAction_ = Named(fileMenu_->addAction(QStringLiteral("Save as")), "Zapisz1");
  printAction_ = Named(fileMenu_->addAction(QStringLiteral("Print")), "Drukuj1");
  finishAction_ = Named(fileMenu_->addAction(QStringLiteral("Finish")), "Zakocz1");
  settingsMenu_ = menuBar()->addMenu(QStringLiteral("Settings"));
  settingsMenu_->setObjectName(QStringLiteral("Personalizacja1"));
  settingsAction_ = Named(settingsMenu_->addAction(QStringLiteral("Settings")), "rdladanychpomiarowych1");
  helpMenu_ = menuBar()->addMenu(QStringLiteral("Help"));
  helpMenu_->setObjectName(QStringLiteral("Pomoc1"));
  aboutAction_ = Named(helpMenu_->addAction(QStringLiteral("About...")), "Oprogramie1");

  connect(openAction_, &QAction::triggered, this, &TForm1::OpenClicked);
  connect(saveAsAction_, &QAction::triggered, this, &TForm1::SaveAsClicked);
  connect(printAction_, &QAction::triggered, this, &TForm1::PrintClicked);
  connect(finishAction_, &QAction::triggered, this, &TForm1::FinishClicked);
  connect(settingsAction_, &QAction::triggered, this, &TForm1::SettingsClicked);
  connect(aboutAction_, &QAction::triggered, this, &TForm1::AboutClicked);
}

void TForm1::BuildControls(QWidget* client) {
  const QFont bold12(QStringLiteral("Arial"), 12, QFont::Bold);
  const QFont bold10(QStringLiteral("Arial"), 10, QFont::Bold);
  const QFont bold8(QStringLiteral("Arial"), 8, QFont::Bold);

  temperatureGroup_ =
      Place(new QGroupBox(QString::fromUtf8("Temperature [°C]"), client), "GroupBox1", 0, 0, 521, 129);
  temperatureGroup_->setFont(bold12);
  static const char* kInitialNames[10] = {"",          "Channel 1", "Channel 2",   "Channel 3", "123456789AB",
                                          "Channel 5", "Channel 6", "123456789AB", "Channel 8", "Channel 9"};
  for (int k = 1; k <= 9; ++k) {
    // Channels fill three columns of three; for k = 5 the column is 1 and the row 1, so its label
    // sits at x = 8 + 176 = 184, y = 64 and its field at x = 272. Index 0 of every per-channel
    // array is never filled.
    const int column = (k - 1) / 3, row = (k - 1) % 3;
    nameLabels_[k] = Place(new QLabel(QString::fromUtf8(kInitialNames[k]), temperatureGroup_),
                           QStringLiteral("Label%1").arg(k + 6), 8 + 176 * column, 32 + 32 * row, 88, 24);
    nameLabels_[k]->setFont(bold10);
    valueFields_[k] = Place(new QLineEdit(temperatureGroup_), QStringLiteral("Edit%1").arg(k + 2),
                            96 + 176 * column, 32 + 32 * row, 65, 27);
    valueFields_[k]->setFont(bold12);
    MakeValueField(valueFields_[k]);
    // Fields start in the same colours ShowAlarmLevel gives for Inside.
    SetFieldColours(valueFields_[k], kFieldInside, std::nullopt);
  }

  periodPanel_ = Place(new QFrame(client), "Panel3", 528, 8, 105, 113);
  periodPanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  periodTitle_ = Place(new QLabel(QStringLiteral("Mesuring period"), periodPanel_), "Label1", 4, 2, 100, 14);
  periodTitle_->setFont(bold8);
  periodMinutesEdit_ = Place(new QLineEdit(periodPanel_), "Edit1", 4, 18, 41, 21);
  periodMinutesEdit_->setFont(bold8);
  minutesUnit_ = Place(new QLabel(QStringLiteral("min"), periodPanel_), "Label4", 12, 40, 30, 13);
  periodSecondsEdit_ = Place(new QLineEdit(periodPanel_), "Edit2", 56, 18, 41, 21);
  periodSecondsEdit_->setFont(bold8);
  secondsUnit_ = Place(new QLabel(QStringLiteral("sec"), periodPanel_), "Label2", 64, 40, 30, 13);
  delayTitle_ =
      Place(new QLabel(QStringLiteral("  Measuring delay"), periodPanel_), "Label17", 4, 56, 100, 14);
  delaySlider_ = Place(new QSlider(Qt::Horizontal, periodPanel_), "TrackBar1", 4, 76, 73, 28);
  // Twenty-seven positions, 0..26, one per page step; the range has to be set before the loop
  // below, which makes one delay text per position.
  delaySlider_->setRange(0, 26);
  delaySlider_->setPageStep(1);
  delaySlider_->setTickPosition(QSlider::TicksBelow);
  delayLabel_ = Place(new QLabel(QStringLiteral("s"), periodPanel_), "Label18", 80, 80, 24, 14);
  QStringList delays;
  for (int position = delaySlider_->minimum(); position <= delaySlider_->maximum(); ++position)
    delays << DelayText(position, Edition().AddressedMeters);
  SetLaterTexts(delayLabel_, delays);

  runPanel_ = Place(new QFrame(client), "Panel2", 640, 8, 97, 73);
  runPanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  runButton_ = Place(new QPushButton(QStringLiteral("&Connect"), runPanel_), "OpenComm", 8, 8, 81, 57);
  runButton_->setFont(QFont(QStringLiteral("Arial"), 10));
  SetLaterTexts(runButton_, {RunPhaseCaption(TRunPhase::Idle), RunPhaseCaption(TRunPhase::Connected),
                             RunPhaseCaption(TRunPhase::Measuring), RunPhaseCaption(TRunPhase::Suspended)});

  // The alarm banner starts hidden and is shown through ShowAlarm.
  alarmLabel_ = Place(new QLabel(QString::fromLatin1(kAlarmText), client), "Label6", 640, 88, 97, 26);
  alarmLabel_->setFont(QFont(QStringLiteral("Arial"), 15));
  // A label does not paint its Window colour unless autoFillBackground is on, so without this the
  // red background would not appear.
  alarmLabel_->setAutoFillBackground(true);
  QPalette alarm = alarmLabel_->palette();
  alarm.setColor(QPalette::Window, Qt::red);
  alarm.setColor(QPalette::WindowText, Qt::black);
  alarmLabel_->setPalette(alarm);
  alarmLabel_->hide();

  chart_ = Place(new TChart(client), "Chart1", 0, 128, 641, 369);

  for (int k = 1; k <= 9; ++k) {
    lineBoxes_[k] = Place(new QCheckBox(QStringLiteral("Channel %1").arg(k), client),
                          QStringLiteral("CheckBox%1").arg(k + 2), 648, 152 + 32 * (k - 1), 89, 17);
    // Each colour box sits 16 pixels below its check box: for k = 9 the check box is at y = 408
    // and the box at y = 424, within the 497-pixel client.
    colourBoxes_[k] =
        Place(new QComboBox(client), QStringLiteral("ColorBox%1").arg(k), 648, 168 + 32 * (k - 1), 81, 18);
    colourBoxes_[k]->setFont(bold8);
    colourBoxes_[k]->setIconSize(QSize(kSwatch, kSwatch));
    // Each entry keeps its colour value as item data, which SelectColour looks up with findData
    // and SelectedColour reads back.
    for (const TNamedColour& c : kStandardColours)
      colourBoxes_[k]->addItem(Swatch(c.Value), QString::fromLatin1(c.Name), QVariant(int(c.Value)));
    // Selected before the signals are connected, and disabled until the line's check box is
    // checked (LineBoxClicked).
    SelectColour(k, kStartColours[k - 1]);
    colourBoxes_[k]->setEnabled(false);
    // toggled also fires on setChecked from the program, so SetLineShown runs LineBoxClicked as
    // well.
    connect(lineBoxes_[k], &QCheckBox::toggled, this, [this, k] { LineBoxClicked(k); });
    // `activated` comes only from the user's choice, never from setCurrentIndex.
    connect(colourBoxes_[k], &QComboBox::activated, this, [this, k] { ColourBoxChanged(k); });
  }

  activeChannelTitle_ =
      Place(new QLabel(QStringLiteral("Active channel:"), client), "Label3", 648, 446, 78, 14);
  activeChannelLabel_ = Place(new QLabel(QStringLiteral("0"), client), "Label16", 726, 446, 11, 14);
  SetLaterTexts(activeChannelLabel_,
                {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                 QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                 QStringLiteral("8"), QStringLiteral("9")});
  markersButton_ = Place(new QPushButton(QStringLiteral("Markers ON"), client), "Button1", 648, 472, 81, 17);
  SetLaterTexts(markersButton_, {MarkersCaption(false), MarkersCaption(true)});

  connect(runButton_, &QPushButton::clicked, this, &TForm1::RunButtonClicked);
  connect(markersButton_, &QPushButton::clicked, this, &TForm1::MarkersClicked);
  // Each period and delay control emits its own signal and SettingsChanged. Qt calls slots in
  // connection order, so the specific signal comes first.
  connect(periodMinutesEdit_, &QLineEdit::textChanged, this, &TForm1::PeriodMinutesChanged);
  connect(periodSecondsEdit_, &QLineEdit::textChanged, this, &TForm1::PeriodSecondsChanged);
  connect(delaySlider_, &QSlider::valueChanged, this, &TForm1::DelayChanged);
  connect(periodMinutesEdit_, &QLineEdit::textChanged, this, &TForm1::SettingsChanged);
  connect(periodSecondsEdit_, &QLineEdit::textChanged, this, &TForm1::SettingsChanged);
  connect(delaySlider_, &QSlider::valueChanged, this, &TForm1::SettingsChanged);
}

void TForm1::FormCreate() {
  runButton_->setEnabled(true);
  // Keeps minimise and close and drops maximise. setWindowFlags hides a window that is already
  // visible.
  setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowSystemMenuHint |
                  Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) &
                 ~Qt::WindowMaximizeButtonHint);
  // The default name is set before the log is created, so on failure the name remains set while
  // the title keeps its design text.
  files_.LogFileName.Set(QLatin1String(kDefaultLogName));
  const QString error = CreateLog(files_.LogFileName.Get());
  if (!error.isEmpty()) {
    // The window keeps the caption of its design; start-up goes on.
    Dialogs().Message(this, QCoreApplication::applicationName(), error);
    return;
  }
  SetShownTitle(this, StartupTitle() + files_.LogFileName.Get());
}

// currentIndex is -1 only when SelectColour found no entry, and then the kept colour is returned.
// After the user picks an entry, the stored unlisted colour is no longer read.
TColor TForm1::SelectedColour(int channel) const {
  const QComboBox* box = colourBoxes_[channel];
  return box->currentIndex() < 0 ? unlistedColour_[channel] : TColor(box->currentData().toInt());
}

void TForm1::SelectColour(int channel, TColor colour) {
  // findData gives -1 when no entry holds that value, and setCurrentIndex(-1) clears the
  // selection.
  const int index = colourBoxes_[channel]->findData(QVariant(int(colour)));
  // A colour outside the list (a hand-edited configuration file) leaves no entry selected; the box
  // keeps the colour itself, so the next Save settings writes it back unchanged.
  unlistedColour_[channel] = colour;
  colourBoxes_[channel]->setCurrentIndex(index);
}

void TForm1::LineBoxClicked(int channel) {
  // The colour is applied here as well as visibility, so a line shown again takes the box's
  // present colour; the box is enabled only while its line is shown.
  chart_->SetLineColour(channel, SelectedColour(channel));
  chart_->SetLineVisible(channel, lineBoxes_[channel]->isChecked());
  colourBoxes_[channel]->setEnabled(lineBoxes_[channel]->isChecked());
  emit SettingsChanged();
}

void TForm1::ColourBoxChanged(int channel) {
  chart_->SetLineColour(channel, SelectedColour(channel));
  emit SettingsChanged();
}

void TForm1::PrintClicked() {
  // A cancelled printer dialog returns before the chart is touched.
  QPrinter printer(QPrinter::HighResolution);
  if (!Dialogs().ChoosePrinter(this, printer)) return;
  // The legend is on only for the print itself and is turned off again whether PrintLandscape
  // reports an error or not.
  chart_->SetLegendVisible(true);
  const QString error = chart_->PrintLandscape(printer);
  chart_->SetLegendVisible(false);
  if (!error.isEmpty()) Dialogs().Message(this, QCoreApplication::applicationName(), error);
}

void TForm1::SettingsClicked() {
  // Does nothing until SetSettingsWindow has supplied a window; raise and activateWindow bring one
  // already open to the front.
  if (!form3_) return;
  form3_->show();
  form3_->raise();
  form3_->activateWindow();
}

void TForm1::AboutClicked() { Dialogs().Message(this, AboutCaption(), AboutText()); }

void TForm1::FinishClicked() {
  // ShutdownRequested goes out before exit is called; exit only asks the event loop to return, so
  // the loop ends after this handler finishes.
  if (!Dialogs().Confirm(this, CloseQuestion())) return;
  emit ShutdownRequested();
  QCoreApplication::exit(0);
}

bool TForm1::CloseQuery() {
  // Shares the question and the signal with FinishClicked but leaves ending the loop to
  // closeEvent.
  if (!Dialogs().Confirm(this, CloseQuestion())) return false;
  emit ShutdownRequested();
  return true;
}

void TForm1::closeEvent(QCloseEvent* event) {
  // A copy or a Connect under way cannot be cut short: the window closes once it has ended, so
  // that meanwhile it keeps answering instead of waiting for the work to end.
  if (busy_) {
    // ShowBusy(false) later calls close again, which comes back here once busy_ is false.
    closeWhenIdle_ = true;
    event->ignore();
    return;
  }
  // thermolog-pl asks before its window closes; thermolog-en ends at once.
  if (!Edition().EnglishTexts) {
    if (!CloseQuery()) {
      event->ignore();
      return;
    }
  } else {
    emit ShutdownRequested();
  }
  // Both editions' paths reach here only when the close goes ahead, and both end the event loop
  // with code 0.
  event->accept();
  QCoreApplication::exit(0);
}

void TForm1::ShowRunPhase(TRunPhase phase) {
  shownPhase_ = phase;
  const QString caption = RunPhaseCaption(phase);
  // An empty caption keeps the button's previous text; the phase is stored either way for
  // EnableCommands.
  if (!caption.isEmpty()) runButton_->setText(caption);
  EnableCommands();
}

void TForm1::ShowBusy(bool busy) {
  // Returning on an unchanged value keeps the override cursor calls paired: Qt stacks override
  // cursors, so a second set without a restore would leave the wait cursor showing.
  if (busy == busy_) return;
  busy_ = busy;
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
  EnableCommands();
  if (!busy_ && closeWhenIdle_) {
    // Cleared before the deferred close, so closeEvent, now not busy, takes its normal path
    // instead of setting the flag again.
    closeWhenIdle_ = false;
    QTimer::singleShot(0, this, &QWidget::close);  // after the work's own ending has been shown
  }
}

void TForm1::EnableCommands() {
  const TRunPhase phase = shownPhase_;
  // For example, while Measuring and not busy the run button is open and the File menu closed; in
  // Replayed the run button and its whole panel are closed while the File menu and Open are open.
  runButton_->setEnabled(!busy_ && phase != TRunPhase::Scanning && phase != TRunPhase::Replayed);
  runPanel_->setEnabled(phase != TRunPhase::Replayed);
  fileMenu_->setEnabled(!busy_ && phase != TRunPhase::Measuring);
  // A log opened during a scan would receive the header; once measuring has begun, the log of the
  // run is the one measured into.
  openAction_->setEnabled(phase == TRunPhase::Idle || phase == TRunPhase::Connected ||
                          phase == TRunPhase::Replayed);
}

void TForm1::ShowMarkersShown(bool shown) { markersButton_->setText(MarkersCaption(shown)); }

void TForm1::ShowChannelName(int channel, const QString& name) {
  nameLabels_[channel]->setText(name);
  lineBoxes_[channel]->setText(name);
  chart_->SetLineTitle(channel, name);
}

void TForm1::ShowActiveChannel(int channel) { activeChannelLabel_->setText(QString::number(channel)); }

void TForm1::ClearActiveChannel() { activeChannelLabel_->setText(QString()); }

void TForm1::ShowDelay() {
  delayLabel_->setText(DelayText(delaySlider_->value(), Edition().AddressedMeters));
}

void TForm1::ShowReading(int channel, const QString& text) { ShowWholeValue(valueFields_[channel], text); }

void TForm1::ShowAlarmLevel(int channel, TAlarmLevel level) {
  // High and Low share the alarm text colour; Inside returns to the starting colours, passing no
  // text colour.
  QLineEdit* field = valueFields_[channel];
  switch (level) {
    case TAlarmLevel::High:
      SetFieldColours(field, kFieldHigh, kFieldAlarmText);
      break;
    case TAlarmLevel::Low:
      SetFieldColours(field, kFieldLow, kFieldAlarmText);
      break;
    case TAlarmLevel::Inside:
      SetFieldColours(field, kFieldInside, std::nullopt);
      break;
  }
}

void TForm1::ShowAlarm(bool shown) { alarmLabel_->setVisible(shown); }

void TForm1::ShowStatus(const QString& text) { statusBar()->showMessage(text); }

void TForm1::ClearStatus() { statusBar()->clearMessage(); }

QString TForm1::PeriodMinutesText() const { return periodMinutesEdit_->text(); }

QString TForm1::PeriodSecondsText() const { return periodSecondsEdit_->text(); }

void TForm1::SetPeriodMinutesText(const QString& text) { periodMinutesEdit_->setText(text); }

int TForm1::DelayPosition() const { return delaySlider_->value(); }

bool TForm1::LineShown(int channel) const { return lineBoxes_[channel]->isChecked(); }

// setChecked emits toggled when the state changes, so this also updates the chart line and emits
// SettingsChanged.
void TForm1::SetLineShown(int channel, bool shown) { lineBoxes_[channel]->setChecked(shown); }
