#pragma once

#include <QMainWindow>
#include <array>

#include "acquisition/alarm.h"
#include "frame/colours.h"
#include "ui/run_phase.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;
class TChart;
class TForm3;
class TDialogs;
struct TLogFiles;

// The main window. It shows what the program tells it through the functions below and reports the
// user's commands through its signals; it decides nothing itself. Every control carries its name
// as its object name, so tests and tools find it as the user sees it. Channels are 1..9.
class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  TForm1(TLogFiles& files, TDialogs& dialogs, QWidget* parent = nullptr);
  // Every message box and dialog of the windows goes through these.
  TDialogs& Dialogs() const { return dialogs_; }

  void SetSettingsWindow(TForm3* form3) { form3_ = form3; }

  // Runs once, as the last act of creating the window.
  void FormCreate();

  TChart& Chart() const { return *chart_; }

  // The run phase: the main button's caption and which commands are open.
  void ShowRunPhase(TRunPhase phase);
  // Work of a command runs beside the window: the wait cursor, and no other command meanwhile.
  void ShowBusy(bool busy);
  void ShowMarkersShown(bool shown);
  // A channel's user label: its label, its line's check box and its line's title in the chart.
  void ShowChannelName(int channel, const QString& name);

  // What a measuring pass shows.
  void ShowActiveChannel(int channel);
  void ClearActiveChannel();
  void ShowDelay();  // the measuring delay as the slider stands
  void ShowReading(int channel, const QString& text);
  void ShowAlarmLevel(int channel, TAlarmLevel level);
  void ShowAlarm(bool shown);
  void ShowStatus(const QString& text);  // the status bar: the Connect scan, log trouble
  void ClearStatus();

  // The settings this window holds.
  QString PeriodMinutesText() const;
  QString PeriodSecondsText() const;
  void SetPeriodMinutesText(const QString& text);
  int DelayPosition() const;
  bool LineShown(int channel) const;
  void SetLineShown(int channel, bool shown);
  // The colour selected in a channel's colour box, and selecting one from the program (runs no
  // handler).
  TColor SelectedColour(int channel) const;
  void SelectColour(int channel, TColor colour);

 signals:
  void RunButtonClicked();
  void MarkersClicked();
  void OpenClicked();
  void SaveAsClicked();
  void PeriodMinutesChanged();
  void PeriodSecondsChanged();
  void DelayChanged();
  void SettingsChanged();  // any control whose value is a setting
  // The user confirmed the end; the event loop is told to end right after.
  void ShutdownRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls(QWidget* client);
  void BuildMenu();
  void EnableCommands();
  void LineBoxClicked(int channel);
  void ColourBoxChanged(int channel);
  void PrintClicked();
  void SettingsClicked();
  void AboutClicked();
  void FinishClicked();
  bool CloseQuery();  // thermolog-pl: asks before the window closes; true when it may close

  TLogFiles& files_;  // the log this window creates and names in its title
  TDialogs& dialogs_;
  TForm3* form3_ = nullptr;
  std::array<TColor, 10> unlistedColour_{};  // of a box whose colour is in no entry
  TRunPhase shownPhase_ = TRunPhase::Idle;
  bool busy_ = false;
  bool closeWhenIdle_ = false;  // the user closed the window while it was busy

  std::array<QLabel*, 10> nameLabels_{};      // Label7..Label15
  std::array<QLineEdit*, 10> valueFields_{};  // Edit3..Edit11
  std::array<QCheckBox*, 10> lineBoxes_{};    // CheckBox3..CheckBox11
  std::array<QComboBox*, 10> colourBoxes_{};  // ColorBox1..ColorBox9
  QGroupBox* temperatureGroup_ = nullptr;     // GroupBox1
  QFrame* periodPanel_ = nullptr;             // Panel3
  QLabel* periodTitle_ = nullptr;             // Label1
  QLineEdit* periodMinutesEdit_ = nullptr;    // Edit1
  QLabel* minutesUnit_ = nullptr;             // Label4
  QLineEdit* periodSecondsEdit_ = nullptr;    // Edit2
  QLabel* secondsUnit_ = nullptr;             // Label2
  QLabel* delayTitle_ = nullptr;              // Label17
  QSlider* delaySlider_ = nullptr;            // TrackBar1
  QLabel* delayLabel_ = nullptr;              // Label18
  QFrame* runPanel_ = nullptr;                // Panel2
  QPushButton* runButton_ = nullptr;          // OpenComm
  QLabel* alarmLabel_ = nullptr;              // Label6, "ALARM !!!"
  TChart* chart_ = nullptr;                   // Chart1
  QLabel* activeChannelTitle_ = nullptr;      // Label3
  QLabel* activeChannelLabel_ = nullptr;      // Label16
  QPushButton* markersButton_ = nullptr;      // Button1

  QMenu* fileMenu_ = nullptr;          // Plik1
  QAction* openAction_ = nullptr;      // Otwrz1
  QAction* saveAsAction_ = nullptr;    // Zapisz1
  QAction* printAction_ = nullptr;     // Drukuj1
  QAction* finishAction_ = nullptr;    // Zakocz1
  QMenu* settingsMenu_ = nullptr;      // Personalizacja1
  QAction* settingsAction_ = nullptr;  // rdladanychpomiarowych1
  QMenu* helpMenu_ = nullptr;          // Pomoc1
  QAction* aboutAction_ = nullptr;     // Oprogramie1
};
