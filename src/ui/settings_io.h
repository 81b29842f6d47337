#pragma once

#include "frame/settings.h"

class TForm1;
class TForm3;

// The settings as the controls of the two windows hold them right now, with whether the markers
// are shown.
TSettings ReadSettings(const TForm1& form1, const TForm3& form3, bool markersShown);

// Puts loaded settings into the controls in the order of the configuration file, so each control's
// behaviour runs as if the user had set it (a control already in that state runs nothing), then
// applies the names as the settings window's Close does, then sets the measuring period's minutes.
void ApplyLoadedSettings(TForm1& form1, TForm3& form3, const TSettings& s);
