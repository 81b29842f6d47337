/*
 * Copies the settings between a TSettings value and the controls of the main window and the
 * settings window: ReadSettings gathers them, ApplyLoadedSettings writes loaded ones back.
 */
#include "ui/settings_io.h"

#include "ui/main_window.h"
#include "ui/settings_window.h"

TSettings ReadSettings(const TForm1& form1, const TForm3& form3, bool markersShown) {
  TSettings s;
  form3.ReadSettings(s);
  for (int k = 1; k <= 9; ++k) {
    s.LineShown[k] = form1.LineShown(k);
    s.LineColour[k] = form1.SelectedColour(k);
  }
  s.PeriodMinutes = form1.PeriodMinutesText();
  s.PeriodSeconds = form1.PeriodSecondsText();
  s.DelaySeconds = form1.DelayPosition();
  s.MarkersShown = markersShown;
  return s;
}

void ApplyLoadedSettings(TForm1& form1, TForm3& form3, const TSettings& s) {
  form3.LoadSettings(s);
  // Channels run 1 to 9, so index 0 of each per-channel array is neither read nor written here.
  for (int k = 1; k <= 9; ++k) form1.SetLineShown(k, s.LineShown[k]);
  for (int k = 1; k <= 9; ++k) form1.SelectColour(k, s.LineColour[k]);
  form3.ApplyNamesAndClose();
  form1.SetPeriodMinutesText(s.PeriodMinutes);
}
