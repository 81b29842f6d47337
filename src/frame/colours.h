#pragma once

#include <array>
#include <cstdint>

// A colour as the configuration file stores it: red in the lowest byte, then green, then blue.
using TColor = std::int32_t;

constexpr TColor Rgb(int r, int g, int b) { return TColor(r | (g << 8) | (b << 16)); }

struct TNamedColour {
  const char* Name;
  TColor Value;
};

// The 16 standard colours of the colour boxes, in list order.
inline constexpr std::array<TNamedColour, 16> kStandardColours{{
    {"Black", Rgb(0, 0, 0)},
    {"Maroon", Rgb(128, 0, 0)},
    {"Green", Rgb(0, 128, 0)},
    {"Olive", Rgb(128, 128, 0)},
    {"Navy", Rgb(0, 0, 128)},
    {"Purple", Rgb(128, 0, 128)},
    {"Teal", Rgb(0, 128, 128)},
    {"Gray", Rgb(128, 128, 128)},
    {"Silver", Rgb(192, 192, 192)},
    {"Red", Rgb(255, 0, 0)},
    {"Lime", Rgb(0, 255, 0)},
    {"Yellow", Rgb(255, 255, 0)},
    {"Blue", Rgb(0, 0, 255)},
    {"Fuchsia", Rgb(255, 0, 255)},
    {"Aqua", Rgb(0, 255, 255)},
    {"White", Rgb(255, 255, 255)},
}};

// Start colours of the lines of channels 1..9.
inline constexpr std::array<TColor, 9> kStartColours{Rgb(255, 0, 0),   Rgb(0, 0, 255),   Rgb(0, 255, 0),
                                                     Rgb(255, 255, 0), Rgb(255, 0, 255), Rgb(0, 0, 0),
                                                     Rgb(128, 0, 0),   Rgb(0, 255, 255), Rgb(128, 128, 0)};

// A channel's value field: cream while the reading is inside its band, white on red above it and
// white on blue below it. The web view shows the same colours.
inline constexpr TColor kFieldInside = Rgb(255, 251, 240);  // cream
inline constexpr TColor kFieldHigh = Rgb(255, 0, 0);
inline constexpr TColor kFieldLow = Rgb(0, 0, 255);
inline constexpr TColor kFieldAlarmText = Rgb(255, 255, 255);
