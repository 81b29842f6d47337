/*
 * Builds and runs the settings window, whose controls sit at fixed pixel positions inside two
 * group boxes. The constructor sets the window's look and then builds every control with its
 * starting text from StartSettings. Ticking the floating and manual-range boxes enables their
 * fields, and any edit, tick or slider move also passes OnSettingsChanged to Call. Close copies
 * the channel names to the main window, the alarm boxes and the chart, refits the texts of both
 * windows and hides the window so it can be shown again. Save writes the configuration file and
 * reports any error in a message box.
 */
#include "ui/settings_window.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "files/config_file.h"
#include "frame/settings.h"
#include "ui/chart/chart.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/settings_io.h"
#include "ui/text_room.h"
#include "ui/widgets.h"

// With Qt::CustomizeWindowHint, only the listed hints take effect: a title, a system menu and a
// close button, with no minimise or maximise button.
TForm3::TForm3(TForm1& form1)
    : QWidget(&form1, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      form1_(form1) {
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(QStringLiteral("Settings"));
  setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
  // A fixed size is needed because the controls are placed at absolute coordinates and there is no
  // layout to follow a resize.
  setFixedSize(413, 425);
  // Closing the settings window never ends the program.
  setAttribute(Qt::WA_QuitOnClose, false);
  BuildControls();
}

void TForm3::BuildControls() {
  const TSettings start = StartSettings();
  Label1 = Place(new QLabel(QStringLiteral("User's labels"), this), "Label1", 8, 0, 200, 14);
  for (int k = 1; k <= 9; ++k) {
    // Fills the name fields column by column, three per column: channel 5 gives column 1 and row
    // 1, so its field sits at x 88, y 48.
    const int column = (k - 1) / 3, row = (k - 1) % 3;
    NameField[k] = Place(new QLineEdit(start.ChannelName[k], this), QStringLiteral("Edit%1").arg(k),
                         88 * column, 16 + 32 * row, 75, 21);
  }
  Label3 = Place(new QLabel(QStringLiteral("Number of channels:"), this), "Label3", 264, 16, 112, 14);
  Label4 = Place(new QLabel(QStringLiteral("4"), this), "Label4", 380, 13, 24, 20);
  Label4->setFont(QFont(QStringLiteral("MS Sans Serif"), 12));
  TrackBar1 = Place(new QSlider(Qt::Horizontal, this), "TrackBar1", 264, 40, 121, 28);
  TrackBar1->setRange(1, 9);
  TrackBar1->setSingleStep(1);
  TrackBar1->setPageStep(1);
  TrackBar1->setTickPosition(QSlider::TicksBelow);
  // This value is set before the valueChanged connections below, so it triggers neither
  // TrackBar1Change nor the change callback.
  TrackBar1->setValue(start.ChannelCount);

  GroupBox1 = Place(new QGroupBox(QStringLiteral("Graph"), this), "GroupBox1", 8, 104, 401, 97);
  CheckBox1 = Place(new QCheckBox(QStringLiteral("Floating"), GroupBox1), "CheckBox1", 8, 16, 120, 17);
  Label2 =
      Place(new QLabel(QStringLiteral("Displayed time interval (min)"), GroupBox1), "Label2", 8, 32, 136, 14);
  Edit10 = Place(new QLineEdit(start.WindowMinutes, GroupBox1), "Edit10", 144, 24, 25, 21);
  Label6 = Place(new QLabel(QStringLiteral("Process interval[min]"), GroupBox1), "Label6", 232, 32, 118, 14);
  Edit30 = Place(new QLineEdit(start.ProcessInterval, GroupBox1), "Edit30", 352, 24, 33, 21);
  CheckBox11 = Place(new QCheckBox(QStringLiteral("Manual temperature range"), GroupBox1), "CheckBox11", 8,
                     48, 200, 17);
  Label7 = Place(new QLabel(QStringLiteral("Min"), GroupBox1), "Label7", 8, 72, 30, 14);
  Edit31 = Place(new QLineEdit(start.RangeLow, GroupBox1), "Edit31", 40, 64, 33, 21);
  Label8 = Place(new QLabel(QStringLiteral("Max"), GroupBox1), "Label8", 104, 72, 30, 14);
  Edit32 = Place(new QLineEdit(start.RangeHigh, GroupBox1), "Edit32", 136, 64, 33, 21);
  Label5 =
      Place(new QLabel(QString::fromUtf8("Process temperature[°C]"), GroupBox1), "Label5", 232, 72, 118, 14);
  // These start disabled to match the unticked floating and manual-range boxes; the toggles of
  // those boxes enable them again.
  for (QWidget* w :
       {static_cast<QWidget*>(Label2), static_cast<QWidget*>(Edit10), static_cast<QWidget*>(Label7),
        static_cast<QWidget*>(Edit31), static_cast<QWidget*>(Label8), static_cast<QWidget*>(Edit32)})
    w->setEnabled(false);
  // The process temperature field belongs to the window, over the group's lower right corner.
  Edit29 = Place(new QLineEdit(start.ProcessTemperature, this), "Edit29", 360, 168, 33, 21);

  GroupBox2 = Place(new QGroupBox(QStringLiteral("Alarms"), this), "GroupBox2", 4, 200, 409, 193);
  for (int bar : {136, 272}) {
    auto* line = Place(new QFrame(GroupBox2), QString(), bar, 16, 3, 169);
    line->setFrameStyle(QFrame::VLine | QFrame::Sunken);
  }
  // The y position of each channel's lower-limit field; index 0 is unused, and channel 4's field
  // sits at 36 rather than 40.
  static constexpr int kLowerY[10] = {0, 40, 96, 152, 36, 96, 152, 40, 96, 152};
  for (int k = 1; k <= 9; ++k) {
    const int column = (k - 1) / 3, row = (k - 1) % 3;
    const TLimitFields f = LimitFieldsOf(k);
    // CheckBox1 is already the floating box, so channel k's alarm box is named CheckBox(k+1).
    AlarmBox[k] = Place(new QCheckBox(start.ChannelName[k], GroupBox2),
                        QStringLiteral("CheckBox%1").arg(k + 1), 8 + 136 * column, 32 + 56 * row, 88, 17);
    UpperField[k] = Place(new QLineEdit(start.HighLimit[k], GroupBox2), QStringLiteral("Edit%1").arg(f.Upper),
                          96 + 136 * column, 16 + 56 * row, 33, 21);
    LowerField[k] = Place(new QLineEdit(start.LowLimit[k], GroupBox2), QStringLiteral("Edit%1").arg(f.Lower),
                          96 + 136 * column, kLowerY[k], 33, 21);
  }

  BitBtn1 = Place(new QPushButton(QStringLiteral("Close"), this), "BitBtn1", 64, 400, 75, 25);
  Button1 = Place(new QPushButton(QStringLiteral("Save settings"), this), "Button1", 296, 400, 97, 25);

  connect(BitBtn1, &QPushButton::clicked, this, &TForm3::BitBtn1Click);
  connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
  connect(CheckBox1, &QCheckBox::toggled, this, &TForm3::CheckBox1Click);
  connect(CheckBox11, &QCheckBox::toggled, this, &TForm3::CheckBox11Click);
  connect(TrackBar1, &QSlider::valueChanged, this, &TForm3::TrackBar1Change);

  // Every edit of a live setting reaches the measuring thread's copy.
  auto changed = [this] { Call(OnSettingsChanged); };
  // findChildren also searches inside the group boxes, so every field and check box is covered.
  // CheckBox1 and CheckBox11 were connected to their own handlers first, and Qt runs those
  // handlers before this callback.
  for (QLineEdit* e : findChildren<QLineEdit*>()) connect(e, &QLineEdit::textChanged, this, changed);
  for (QCheckBox* c : findChildren<QCheckBox*>()) connect(c, &QCheckBox::toggled, this, changed);
  connect(TrackBar1, &QSlider::valueChanged, this, changed);
}

void TForm3::BitBtn1Click() {
  // A name reaches the main window's label and line box, the alarm box and the chart's line title,
  // so all four places show the same text.
  for (int k = 1; k <= 9; ++k) form1_.NameLabel[k]->setText(NameField[k]->text());
  for (int k = 1; k <= 9; ++k) form1_.LineBox[k]->setText(NameField[k]->text());
  for (int k = 1; k <= 9; ++k) AlarmBox[k]->setText(NameField[k]->text());
  for (int k = 1; k <= 9; ++k) form1_.Chart1->SetLineTitle(k, NameField[k]->text());
  // The longer or shorter names change the room the texts need, so both windows are fitted again.
  FitTexts(&form1_);
  FitTexts(this);
  hide();
}

void TForm3::Button1Click() {
  // An empty error text means the file was written; any other text is shown with the application's
  // name as the title.
  const QString error = SaveConfiguration(QLatin1String(kConfigFileName), ReadSettings(form1_, *this));
  if (!error.isEmpty()) form1_.Dialogs().Message(this, QCoreApplication::applicationName(), error);
}

void TForm3::CheckBox1Click() {
  Label2->setEnabled(CheckBox1->isChecked());
  Edit10->setEnabled(CheckBox1->isChecked());
}

void TForm3::CheckBox11Click() {
  for (QWidget* w : {static_cast<QWidget*>(Label7), static_cast<QWidget*>(Label8),
                     static_cast<QWidget*>(Edit31), static_cast<QWidget*>(Edit32)})
    w->setEnabled(CheckBox11->isChecked());
}

// Keeps the label showing the channel count (1 to 9) as the slider moves.
void TForm3::TrackBar1Change() { Label4->setText(QString::number(TrackBar1->value())); }
