#pragma once

#include <array>
#include <string>
#include <string_view>

#include "device/serial_port.h"

// The instruments' command set: every text the program sends, the pause that follows each, and the
// reading of a meter's reply. Commands are two address digits, a letter, an argument and "\r".

// Identification query to the meter at 01, sent to every port the scan opens; reply read after
// kIdentifyPauseMs.
inline constexpr const char* kIdentifyCommand = "01t?\r";
inline constexpr int kIdentifyPauseMs = 1000;

// Temperature queries "01t?\r".."09t?\r" (QueryFor); reply read after kQueryPauseMs.
inline constexpr int kQueryPauseMs = 1660;

// Wake-up of the channel switch at 02, with channel 1, before identification (switched chain only).
inline constexpr const char* kWakeUpCommand = "02k01\r";
inline constexpr int kWakeUpPauseBeforeMs = 85;
inline constexpr int kWakeUpPauseAfterMs = 700;

// Channel switch "02K01\r".."02K09\r" (SwitchFor), sent at the end of every pass (switched chain);
// every pass ends with kSwitchPauseMs, with addressed meters too. A pass that finds the switch on
// another channel than its own sends the switch again and waits kSwitchSettlePauseMs for it.
inline constexpr int kSwitchPauseMs = 500;
inline constexpr int kSwitchSettlePauseMs = 2000;

// Sent once to the meter at 01 when the instrument has been identified (switched chain).
inline constexpr const char* kIdentifiedCommand = "01A+0001\r";
inline constexpr int kIdentifiedPauseMs = 300;

// Sent in every answered pass while some channel is / no channel is in alarm (switched chain).
inline constexpr const char* kAlarmOnCommand = "01B-0100\r";
inline constexpr const char* kAlarmOffCommand = "01B+2000\r";  // no pause follows either

// The temperature query of the meter at 0<channel>; a channel outside 1..9 gives channel 1's.
// The pointer is to a fixed text that lives as long as the program.
const char* QueryFor(int channel);

// The channel switch command for <channel>; a channel outside 1..9 gives channel 1's.
const char* SwitchFor(int channel);

// Copies `text` and its terminating zero into `CommandBuffer` (at most 64 characters are taken;
// nullptr puts the empty text). The bytes behind the zero keep their contents.
void PutCommand(TPortState& state, const char* text);

// What the log records in place of the value of a query that got no reply.
inline constexpr const char* kMissingValue = "?0000.0";

// The text of a reply: the bytes before the first zero byte, at most 65.
std::string_view ReplyText(const std::array<char, kBufferSize>& reply);

// Identification: accepted when, in this order, position 6 is ".", position 1 is "+", position 1 is
// "-", or position 7 is "." (positions from 1; one beyond the text's end matches nothing).
bool AcceptReply(const std::array<char, kBufferSize>& reply);

struct TFamily {
  const char* DisplayName;
  TReplyFix Fix;
};
inline constexpr TFamily kFamilyA{"NEXO-A", rfNone};         // sign at 1, "." at 6, tenths at 7
inline constexpr TFamily kFamilyC{"NEXO-C", rfDropFirst};    // one leading character, then A's layout
inline constexpr TFamily kFamilyB{"NEXO-B", rfInsertPoint};  // sign and five digits, no point

// The family of an accepted reply: "." at 6 is A, else "." at 7 is C, else B.
TFamily FamilyOf(const std::array<char, kBufferSize>& reply);

// Brings a reply into A's layout, in place, by byte position (zero bytes are moved like any other):
// rfInsertPoint copies position 6 to 7 and puts "." at 6; rfDropFirst copies positions 2..8 to 1..7
// in ascending order and leaves 8 onwards; rfNone changes nothing.
void Normalise(std::array<char, kBufferSize>& reply, TReplyFix fix);

// The value text of a normalised reply: its first 7 characters, ending early at the first zero byte
// or control character (below 0x20: CR, LF, tab would break the log's row layout).
std::string ValueText(const std::array<char, kBufferSize>& reply);

// The temperature of a value text by the lenient decimal rule ("." always, empty gives 0).
double Temperature(std::string_view valueText);

// `text` zero-padded to all 65 bytes, so that copying it fills the whole reply buffer.
std::array<char, kBufferSize> PaddedText(std::string_view text);

// Put into `ReplyBuffer` before the identification reply is read: four lower-case letters that pass
// no acceptance test, then 61 zero bytes.
const std::array<char, kBufferSize>& IdentificationFiller();

// A family's display name as a 65-byte zero-padded text.
std::array<char, kBufferSize> FamilyNameText(const TFamily& family);
