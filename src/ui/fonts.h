#pragma once

#include <QString>

// The windows ask for "Arial" and "MS Sans Serif". Where a font with Arial's metrics is installed
// (Liberation Sans, Debian package fonts-liberation2) both are drawn with it, so the texts take the
// room the layout was drawn for; elsewhere fontconfig's choice stands and the windows make room.
void MapWindowFonts();

// Both families drawn with `family` instead (how the windows look where only that font is installed).
void MapWindowFontsTo(const QString& family);

// Back to fontconfig's choice for both.
void UnmapWindowFonts();
