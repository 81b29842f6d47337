#pragma once

#include <QString>
#include <array>

#include "frame/colours.h"
#include "frame/guarded.h"

// The user's settings as the controls of the two windows hold them: texts exactly as typed,
// switches and positions as set. Readers convert a text when they read it (frame/number_text.h).
// Arrays are indexed by channel 1..9; index 0 is unused.
struct TSettings {
  // Settings window.
  std::array<QString, 10> ChannelName{};              // Edit1..Edit9
  int ChannelCount = 4;                               // TrackBar1, 1..9
  QString ProcessTemperature = QStringLiteral("56");  // Edit29
  QString ProcessInterval = QStringLiteral("30");     // Edit30, minutes
  bool Floating = false;                              // CheckBox1
  QString WindowMinutes = QStringLiteral("100");      // Edit10
  bool ManualRange = false;                           // CheckBox11
  QString RangeLow = QStringLiteral("0");             // Edit31
  QString RangeHigh = QStringLiteral("1000");         // Edit32
  std::array<bool, 10> AlarmOn{};                     // CheckBox2..CheckBox10
  std::array<QString, 10> HighLimit{};                // upper limit field of each channel
  std::array<QString, 10> LowLimit{};                 // lower limit field of each channel

  // Main window.
  QString PeriodMinutes;                // Edit1
  QString PeriodSeconds;                // Edit2
  int DelaySeconds = 0;                 // TrackBar1, 0..26
  std::array<bool, 10> LineShown{};     // CheckBox3..CheckBox11
  std::array<TColor, 10> LineColour{};  // ColorBox1..ColorBox9
  bool MarkersShown = false;            // the process markers are shown (Button1 reads "Markers OFF")

  TSettings();
};

// The settings at start, before the configuration file is loaded.
TSettings StartSettings();

// The upper and lower limit fields of channel k by their number in the settings window
// (Edit11..Edit28): channel 1 has Edit11/Edit12, channel 2 Edit23/Edit24, ...
struct TLimitFields {
  int Upper;
  int Lower;
};
TLimitFields LimitFieldsOf(int channel);
int ChannelOfLimitField(int editNumber, bool* upper);  // 0 when the number is no limit field

// The settings as the measurement thread sees them: the user-interface thread replaces the whole
// value on every change of a control, the cycle copies it whole when it reads.
using TSettingsSnapshot = TGuarded<TSettings>;
