/*
 * Holds the defaults that differ from the member initialisers, and maps channels to the numbers of
 * their limit fields in the settings window through one fixed table, in both directions.
 */
#include "frame/settings.h"

namespace {
// Settings-window limit fields by channel (upper, lower).
constexpr TLimitFields kLimitFields[10] = {{0, 0},   {11, 12}, {23, 24}, {27, 28}, {21, 22},
                                           {13, 14}, {25, 26}, {19, 20}, {17, 18}, {15, 16}};
}  // namespace

TSettings::TSettings() {
  ChannelName[1] = QStringLiteral("123456789AB");
  for (int k = 2; k <= 9; ++k) ChannelName[k] = QStringLiteral("Channel %1").arg(k);
  HighLimit[1] = QStringLiteral("25");
  LowLimit[1] = QStringLiteral("22");
  // kStartColours is indexed from 0, so channel k takes entry k - 1.
  for (int k = 1; k <= 9; ++k) LineColour[k] = kStartColours[k - 1];
}

TSettings StartSettings() { return TSettings(); }

// The channel must be 0..9. Channel 0 gives {0, 0}.
TLimitFields LimitFieldsOf(int channel) { return kLimitFields[channel]; }

// A linear search over channels 1..9. For example, 23 gives channel 2 with *upper set true, and 24
// gives channel 2 with *upper false. Any other number, 0 included, gives 0 and leaves *upper
// untouched.
int ChannelOfLimitField(int editNumber, bool* upper) {
  for (int k = 1; k <= 9; ++k) {
    if (kLimitFields[k].Upper == editNumber || kLimitFields[k].Lower == editNumber) {
      if (upper) *upper = kLimitFields[k].Upper == editNumber;
      return k;
    }
  }
  return 0;
}
