#pragma once

#include <QWidget>
#include <array>
#include <functional>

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
// Close. Controls carry their names as object names. Arrays are indexed by channel 1..9.
class TForm3 : public QWidget {
  Q_OBJECT
 public:
  // A window of the main window's own: it stays above it and has no taskbar entry.
  explicit TForm3(TForm1& form1);

  QLabel* Label1 = nullptr;
  std::array<QLineEdit*, 10> NameField{};  // Edit1..Edit9
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;      // shows the channel count
  QSlider* TrackBar1 = nullptr;  // number of channels
  QGroupBox* GroupBox1 = nullptr;
  QCheckBox* CheckBox1 = nullptr;  // floating time window
  QLabel* Label2 = nullptr;
  QLineEdit* Edit10 = nullptr;  // window length, minutes
  QLabel* Label6 = nullptr;
  QLineEdit* Edit30 = nullptr;      // process interval, minutes
  QCheckBox* CheckBox11 = nullptr;  // manual temperature range
  QLabel* Label7 = nullptr;
  QLineEdit* Edit31 = nullptr;
  QLabel* Label8 = nullptr;
  QLineEdit* Edit32 = nullptr;
  QLabel* Label5 = nullptr;
  QLineEdit* Edit29 = nullptr;              // process temperature
  QGroupBox* GroupBox2 = nullptr;           // alarms
  std::array<QCheckBox*, 10> AlarmBox{};    // CheckBox2..CheckBox10
  std::array<QLineEdit*, 10> UpperField{};  // by channel (Edit11, Edit23, ...)
  std::array<QLineEdit*, 10> LowerField{};  // by channel (Edit12, Edit24, ...)
  QPushButton* BitBtn1 = nullptr;           // Close
  QPushButton* Button1 = nullptr;           // Save settings

  // Called whenever a control changes, so the measuring thread's copy follows.
  std::function<void()> OnSettingsChanged;

  void BitBtn1Click();
  void Button1Click();
  void CheckBox1Click();
  void CheckBox11Click();
  void TrackBar1Change();

 private:
  void BuildControls();

  TForm1& form1_;
};
