#pragma once

#include <QMainWindow>
#include <array>
#include <functional>

#include "frame/colours.h"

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

// The main window. Controls carry their names as object names, so every Part of the program (and
// every test) finds them as the user sees them. Arrays are indexed by channel 1..9.
class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  TForm1(TLogFiles& files, TDialogs& dialogs, QWidget* parent = nullptr);
  // Every message box and dialog of the windows goes through these.
  TDialogs& Dialogs() const { return dialogs_; }

  void SetSettingsWindow(TForm3* form3) { form3_ = form3; }

  // Runs once, as the last act of creating the window.
  void FormCreate();

  // Channel controls (1..9).
  std::array<QLabel*, 10> NameLabel{};     // Label7..Label15
  std::array<QLineEdit*, 10> ValueField{};  // Edit3..Edit11
  std::array<QCheckBox*, 10> LineBox{};    // CheckBox3..CheckBox11
  std::array<QComboBox*, 10> ColorBox{};   // ColorBox1..ColorBox9

  QGroupBox* GroupBox1 = nullptr;
  QFrame* Panel3 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;  // minutes of the measuring period
  QLabel* Label4 = nullptr;
  QLineEdit* Edit2 = nullptr;  // seconds of the measuring period
  QLabel* Label2 = nullptr;
  QLabel* Label17 = nullptr;
  QSlider* TrackBar1 = nullptr;  // measuring delay
  QLabel* Label18 = nullptr;
  QFrame* Panel2 = nullptr;
  QPushButton* OpenComm = nullptr;
  QLabel* Label6 = nullptr;  // "ALARM !!!"
  TChart* Chart1 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label16 = nullptr;  // the channel being polled
  QPushButton* Button1 = nullptr;  // markers

  QMenu* Plik1 = nullptr;
  QAction* Otwrz1 = nullptr;
  QAction* Zapisz1 = nullptr;
  QAction* Drukuj1 = nullptr;
  QAction* Zakocz1 = nullptr;
  QMenu* Personalizacja1 = nullptr;
  QAction* rdladanychpomiarowych1 = nullptr;
  QMenu* Pomoc1 = nullptr;
  QAction* Oprogramie1 = nullptr;

  // The colour selected in colour box k, and selecting one from the program (runs no handler).
  TColor SelectedColour(int channel) const;
  void SelectColour(int channel, TColor colour);

  // The measuring control, the markers and the log commands attach their handlers here; until one
  // is attached, its control does nothing.
  std::function<void()> OnOpenComm, OnMarkers, OnOpen, OnSaveAs, OnMinutesChange, OnSecondsChange,
      OnDelayChange, OnSettingsChanged;
  // Called after the user confirmed the end, before the event loop is told to end.
  std::function<void()> OnShutdown;

  // Handlers of this window.
  void CheckBoxClick(int channel);   // CheckBox3Click..CheckBox11Click
  void ColorBoxChange(int channel);  // ColorBox1Change..ColorBox9Change
  void Drukuj1Click();
  void rdladanychpomiarowych1Click();
  void Oprogramie1Click();
  void Zakocz1Click();
  bool FormCloseQuery();  // thermolog-pl: asks before the window closes; returns CanClose

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls(QWidget* client);
  void BuildMenu();
  void EndProgram();

  TLogFiles& files_;  // the log this window creates and names in its title
  TDialogs& dialogs_;
  TForm3* form3_ = nullptr;
  std::array<TColor, 10> unlistedColour_{};  // of a box whose colour is in no entry
};
