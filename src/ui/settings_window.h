#pragma once

#include <QWidget>
#include <array>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class TForm1;
struct TSettings;

// The settings window. Its fields are the live settings; only the channel names are applied, by
// Close, through the main window's functions. Every control carries its name as its object name.
// Channels are 1..9.
class TForm3 : public QWidget {
  Q_OBJECT
 public:
  // A window of the main window's own: it stays above it and has no taskbar entry.
  explicit TForm3(TForm1& form1);

  // The settings this window holds, written into `s` / put into the controls in the order of the
  // configuration file, so each control's behaviour runs as if the user had set it.
  void ReadSettings(TSettings& s) const;
  void LoadSettings(const TSettings& s);

  QString ProcessTemperatureText() const;
  void SetProcessTemperatureText(const QString& text);
  // The alarms can be changed only while no measuring pass runs.
  void EnableAlarms(bool enabled);
  // Close: the user labels go to the main window, the window hides.
  void ApplyNamesAndClose();

 signals:
  void SettingsChanged();  // any control changed, so the measuring thread's copy follows
  // Save settings: the program writes the settings of both windows and its own.
  void SaveSettingsClicked();

 private:
  void BuildControls();
  void FloatingClicked();
  void ManualRangeClicked();
  void ChannelCountChanged();

  TForm1& form1_;
  QLabel* labelsTitle_ = nullptr;                // Label1
  std::array<QLineEdit*, 10> nameFields_{};      // Edit1..Edit9
  QLabel* channelCountTitle_ = nullptr;          // Label3
  QLabel* channelCountLabel_ = nullptr;          // Label4
  QSlider* channelCountSlider_ = nullptr;        // TrackBar1
  QGroupBox* graphGroup_ = nullptr;              // GroupBox1
  QCheckBox* floatingBox_ = nullptr;             // CheckBox1
  QLabel* windowMinutesTitle_ = nullptr;         // Label2
  QLineEdit* windowMinutesEdit_ = nullptr;       // Edit10
  QLabel* processIntervalTitle_ = nullptr;       // Label6
  QLineEdit* processIntervalEdit_ = nullptr;     // Edit30
  QCheckBox* manualRangeBox_ = nullptr;          // CheckBox11
  QLabel* rangeLowTitle_ = nullptr;              // Label7
  QLineEdit* rangeLowEdit_ = nullptr;            // Edit31
  QLabel* rangeHighTitle_ = nullptr;             // Label8
  QLineEdit* rangeHighEdit_ = nullptr;           // Edit32
  QLabel* processTemperatureTitle_ = nullptr;    // Label5
  QLineEdit* processTemperatureEdit_ = nullptr;  // Edit29
  QGroupBox* alarmsGroup_ = nullptr;             // GroupBox2
  std::array<QCheckBox*, 10> alarmBoxes_{};      // CheckBox2..CheckBox10
  std::array<QLineEdit*, 10> upperFields_{};     // by channel (Edit11, Edit23, ...)
  std::array<QLineEdit*, 10> lowerFields_{};     // by channel (Edit12, Edit24, ...)
  QPushButton* closeButton_ = nullptr;           // BitBtn1
  QPushButton* saveButton_ = nullptr;            // Button1
};
