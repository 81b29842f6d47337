#include "ui/settings_window.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "frame/settings.h"
#include "ui/main_window.h"
#include "ui/text_room.h"
#include "ui/widgets.h"

TForm3::TForm3(TForm1& form1)
    : QWidget(&form1, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      form1_(form1) {
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(QStringLiteral("Settings"));
  setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
  setFixedSize(413, 425);
  // Closing the settings window never ends the program.
  setAttribute(Qt::WA_QuitOnClose, false);
  BuildControls();
}

void TForm3::BuildControls() {
  const TSettings start = StartSettings();
  labelsTitle_ = Place(new QLabel(QStringLiteral("User's labels"), this), "Label1", 8, 0, 200, 14);
  for (int k = 1; k <= 9; ++k) {
    const int column = (k - 1) / 3, row = (k - 1) % 3;
    nameFields_[k] = Place(new QLineEdit(start.ChannelName[k], this), QStringLiteral("Edit%1").arg(k),
                           88 * column, 16 + 32 * row, 75, 21);
  }
  channelCountTitle_ =
      Place(new QLabel(QStringLiteral("Number of channels:"), this), "Label3", 264, 16, 112, 14);
  channelCountLabel_ = Place(new QLabel(QStringLiteral("4"), this), "Label4", 380, 13, 24, 20);
  channelCountLabel_->setFont(QFont(QStringLiteral("MS Sans Serif"), 12));
  channelCountSlider_ = Place(new QSlider(Qt::Horizontal, this), "TrackBar1", 264, 40, 121, 28);
  channelCountSlider_->setRange(1, 9);
  channelCountSlider_->setSingleStep(1);
  channelCountSlider_->setPageStep(1);
  channelCountSlider_->setTickPosition(QSlider::TicksBelow);
  channelCountSlider_->setValue(start.ChannelCount);

  graphGroup_ = Place(new QGroupBox(QStringLiteral("Graph"), this), "GroupBox1", 8, 104, 401, 97);
  floatingBox_ = Place(new QCheckBox(QStringLiteral("Floating"), graphGroup_), "CheckBox1", 8, 16, 120, 17);
  windowMinutesTitle_ = Place(new QLabel(QStringLiteral("Displayed time interval (min)"), graphGroup_),
                              "Label2", 8, 32, 136, 14);
  windowMinutesEdit_ = Place(new QLineEdit(start.WindowMinutes, graphGroup_), "Edit10", 144, 24, 25, 21);
  processIntervalTitle_ =
      Place(new QLabel(QStringLiteral("Process interval[min]"), graphGroup_), "Label6", 232, 32, 118, 14);
  processIntervalEdit_ = Place(new QLineEdit(start.ProcessInterval, graphGroup_), "Edit30", 352, 24, 33, 21);
  manualRangeBox_ = Place(new QCheckBox(QStringLiteral("Manual temperature range"), graphGroup_),
                          "CheckBox11", 8, 48, 200, 17);
  rangeLowTitle_ = Place(new QLabel(QStringLiteral("Min"), graphGroup_), "Label7", 8, 72, 30, 14);
  rangeLowEdit_ = Place(new QLineEdit(start.RangeLow, graphGroup_), "Edit31", 40, 64, 33, 21);
  rangeHighTitle_ = Place(new QLabel(QStringLiteral("Max"), graphGroup_), "Label8", 104, 72, 30, 14);
  rangeHighEdit_ = Place(new QLineEdit(start.RangeHigh, graphGroup_), "Edit32", 136, 64, 33, 21);
  processTemperatureTitle_ = Place(new QLabel(QString::fromUtf8("Process temperature[°C]"), graphGroup_),
                                   "Label5", 232, 72, 118, 14);
  for (QWidget* w : {static_cast<QWidget*>(windowMinutesTitle_), static_cast<QWidget*>(windowMinutesEdit_),
                     static_cast<QWidget*>(rangeLowTitle_), static_cast<QWidget*>(rangeLowEdit_),
                     static_cast<QWidget*>(rangeHighTitle_), static_cast<QWidget*>(rangeHighEdit_)})
    w->setEnabled(false);
  // The process temperature field belongs to the window, over the group's lower right corner.
  processTemperatureEdit_ = Place(new QLineEdit(start.ProcessTemperature, this), "Edit29", 360, 168, 33, 21);

  alarmsGroup_ = Place(new QGroupBox(QStringLiteral("Alarms"), this), "GroupBox2", 4, 200, 409, 193);
  for (int bar : {136, 272}) {
    auto* line = Place(new QFrame(alarmsGroup_), QString(), bar, 16, 3, 169);
    line->setFrameStyle(QFrame::VLine | QFrame::Sunken);
  }
  static constexpr int kLowerY[10] = {0, 40, 96, 152, 36, 96, 152, 40, 96, 152};
  for (int k = 1; k <= 9; ++k) {
    const int column = (k - 1) / 3, row = (k - 1) % 3;
    const TLimitFields f = LimitFieldsOf(k);
    alarmBoxes_[k] = Place(new QCheckBox(start.ChannelName[k], alarmsGroup_),
                           QStringLiteral("CheckBox%1").arg(k + 1), 8 + 136 * column, 32 + 56 * row, 88, 17);
    upperFields_[k] = Place(new QLineEdit(start.HighLimit[k], alarmsGroup_),
                            QStringLiteral("Edit%1").arg(f.Upper), 96 + 136 * column, 16 + 56 * row, 33, 21);
    lowerFields_[k] = Place(new QLineEdit(start.LowLimit[k], alarmsGroup_),
                            QStringLiteral("Edit%1").arg(f.Lower), 96 + 136 * column, kLowerY[k], 33, 21);
  }

  closeButton_ = Place(new QPushButton(QStringLiteral("Close"), this), "BitBtn1", 64, 400, 75, 25);
  saveButton_ = Place(new QPushButton(QStringLiteral("Save settings"), this), "Button1", 296, 400, 97, 25);

  connect(closeButton_, &QPushButton::clicked, this, &TForm3::ApplyNamesAndClose);
  connect(saveButton_, &QPushButton::clicked, this, &TForm3::SaveSettingsClicked);
  connect(floatingBox_, &QCheckBox::toggled, this, &TForm3::FloatingClicked);
  connect(manualRangeBox_, &QCheckBox::toggled, this, &TForm3::ManualRangeClicked);
  connect(channelCountSlider_, &QSlider::valueChanged, this, &TForm3::ChannelCountChanged);

  // Every edit of a live setting reaches the measuring thread's copy.
  auto changed = [this] { emit SettingsChanged(); };
  for (QLineEdit* e : findChildren<QLineEdit*>()) connect(e, &QLineEdit::textChanged, this, changed);
  for (QCheckBox* c : findChildren<QCheckBox*>()) connect(c, &QCheckBox::toggled, this, changed);
  connect(channelCountSlider_, &QSlider::valueChanged, this, changed);
}

void TForm3::ApplyNamesAndClose() {
  for (int k = 1; k <= 9; ++k) form1_.ShowChannelName(k, nameFields_[k]->text());
  for (int k = 1; k <= 9; ++k) alarmBoxes_[k]->setText(nameFields_[k]->text());
  FitTexts(&form1_);
  FitTexts(this);
  hide();
}

void TForm3::FloatingClicked() {
  windowMinutesTitle_->setEnabled(floatingBox_->isChecked());
  windowMinutesEdit_->setEnabled(floatingBox_->isChecked());
}

void TForm3::ManualRangeClicked() {
  for (QWidget* w : {static_cast<QWidget*>(rangeLowTitle_), static_cast<QWidget*>(rangeHighTitle_),
                     static_cast<QWidget*>(rangeLowEdit_), static_cast<QWidget*>(rangeHighEdit_)})
    w->setEnabled(manualRangeBox_->isChecked());
}

void TForm3::ChannelCountChanged() {
  channelCountLabel_->setText(QString::number(channelCountSlider_->value()));
}

void TForm3::ReadSettings(TSettings& s) const {
  for (int k = 1; k <= 9; ++k) {
    s.ChannelName[k] = nameFields_[k]->text();
    s.AlarmOn[k] = alarmBoxes_[k]->isChecked();
    s.HighLimit[k] = upperFields_[k]->text();
    s.LowLimit[k] = lowerFields_[k]->text();
  }
  s.ChannelCount = channelCountSlider_->value();
  s.ProcessTemperature = processTemperatureEdit_->text();
  s.ProcessInterval = processIntervalEdit_->text();
  s.Floating = floatingBox_->isChecked();
  s.WindowMinutes = windowMinutesEdit_->text();
  s.ManualRange = manualRangeBox_->isChecked();
  s.RangeLow = rangeLowEdit_->text();
  s.RangeHigh = rangeHighEdit_->text();
}

void TForm3::LoadSettings(const TSettings& s) {
  processTemperatureEdit_->setText(s.ProcessTemperature);
  for (int k = 1; k <= 9; ++k) nameFields_[k]->setText(s.ChannelName[k]);
  for (int edit = 11; edit <= 28; ++edit) {
    bool upper = false;
    const int k = ChannelOfLimitField(edit, &upper);
    (upper ? upperFields_[k] : lowerFields_[k])->setText(upper ? s.HighLimit[k] : s.LowLimit[k]);
  }
  channelCountSlider_->setValue(s.ChannelCount);  // the slider brings it into 1..9
  for (int k = 1; k <= 9; ++k) alarmBoxes_[k]->setChecked(s.AlarmOn[k]);
  floatingBox_->setChecked(s.Floating);
  windowMinutesEdit_->setText(s.WindowMinutes);
  manualRangeBox_->setChecked(s.ManualRange);
  rangeLowEdit_->setText(s.RangeLow);
  rangeHighEdit_->setText(s.RangeHigh);
}

QString TForm3::ProcessTemperatureText() const { return processTemperatureEdit_->text(); }

void TForm3::SetProcessTemperatureText(const QString& text) { processTemperatureEdit_->setText(text); }

void TForm3::EnableAlarms(bool enabled) { alarmsGroup_->setEnabled(enabled); }
