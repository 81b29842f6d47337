#include "ui/settings_io.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>

#include "ui/main_window.h"
#include "ui/settings_window.h"

TSettings ReadSettings(const TForm1& form1, const TForm3& form3, bool markersShown) {
  TSettings s;
  for (int k = 1; k <= 9; ++k) {
    s.ChannelName[k] = form3.NameField[k]->text();
    s.AlarmOn[k] = form3.AlarmBox[k]->isChecked();
    s.HighLimit[k] = form3.UpperField[k]->text();
    s.LowLimit[k] = form3.LowerField[k]->text();
    s.LineShown[k] = form1.LineBox[k]->isChecked();
    s.LineColour[k] = form1.SelectedColour(k);
  }
  s.ChannelCount = form3.TrackBar1->value();
  s.ProcessTemperature = form3.Edit29->text();
  s.ProcessInterval = form3.Edit30->text();
  s.Floating = form3.CheckBox1->isChecked();
  s.WindowMinutes = form3.Edit10->text();
  s.ManualRange = form3.CheckBox11->isChecked();
  s.RangeLow = form3.Edit31->text();
  s.RangeHigh = form3.Edit32->text();
  s.PeriodMinutes = form1.Edit1->text();
  s.PeriodSeconds = form1.Edit2->text();
  s.DelaySeconds = form1.TrackBar1->value();
  s.MarkersShown = markersShown;
  return s;
}

void ApplyLoadedSettings(TForm1& form1, TForm3& form3, const TSettings& s) {
  form3.Edit29->setText(s.ProcessTemperature);
  for (int k = 1; k <= 9; ++k) form3.NameField[k]->setText(s.ChannelName[k]);
  for (int edit = 11; edit <= 28; ++edit) {
    bool upper = false;
    const int k = ChannelOfLimitField(edit, &upper);
    (upper ? form3.UpperField[k] : form3.LowerField[k])->setText(upper ? s.HighLimit[k] : s.LowLimit[k]);
  }
  form3.TrackBar1->setValue(s.ChannelCount);  // the track bar brings it into 1..9
  for (int k = 1; k <= 9; ++k) form3.AlarmBox[k]->setChecked(s.AlarmOn[k]);
  form3.CheckBox1->setChecked(s.Floating);
  form3.Edit10->setText(s.WindowMinutes);
  form3.CheckBox11->setChecked(s.ManualRange);
  form3.Edit31->setText(s.RangeLow);
  form3.Edit32->setText(s.RangeHigh);
  for (int k = 1; k <= 9; ++k) form1.LineBox[k]->setChecked(s.LineShown[k]);
  for (int k = 1; k <= 9; ++k) form1.SelectColour(k, s.LineColour[k]);
  form3.BitBtn1Click();
  form1.Edit1->setText(s.PeriodMinutes);
}
