/*
 * Builds the texts sent to the meters and the channel switch, and reads the meters' replies.
 * AcceptReply and FamilyOf test fixed positions of the reply text during identification. In each
 * pass, Normalise uses the family's fix to bring the buffer into one layout; then ValueText cuts
 * the value and Temperature reads it.
 */
#include "device/commands.h"

#include <algorithm>
#include <cstring>

#include "frame/number_text.h"

namespace {

constexpr const char* kQueries[9] = {"01t?\r", "02t?\r", "03t?\r", "04t?\r", "05t?\r",
                                     "06t?\r", "07t?\r", "08t?\r", "09t?\r"};
constexpr const char* kSwitches[9] = {"02K01\r", "02K02\r", "02K03\r", "02K04\r", "02K05\r",
                                      "02K06\r", "02K07\r", "02K08\r", "02K09\r"};

// Any channel outside 1..9 maps to index 0, channel 1's text.
int ChannelIndex(int channel) { return channel >= 1 && channel <= 9 ? channel - 1 : 0; }

// The character at `position` (from 1) of the reply's text, or 0 beyond its end.
char At(std::string_view text, size_t position) { return position <= text.size() ? text[position - 1] : 0; }

}  // namespace

const char* QueryFor(int channel) { return kQueries[ChannelIndex(channel)]; }

const char* SwitchFor(int channel) { return kSwitches[ChannelIndex(channel)]; }

void PutCommand(TPortState& state, const char* text) {
  // The length is capped at 64, so the terminating zero at `length` always fits in the 65-byte
  // buffer.
  const size_t length = text ? ::strnlen(text, kBufferSize - 1) : 0;
  if (length) std::memcpy(state.CommandBuffer.data(), text, length);
  state.CommandBuffer[length] = 0;
}

std::string_view ReplyText(const std::array<char, kBufferSize>& reply) {
  return std::string_view(reply.data(), ::strnlen(reply.data(), reply.size()));
}

bool AcceptReply(const std::array<char, kBufferSize>& reply) {
  const std::string_view text = ReplyText(reply);
  // One beyond the text's end gives 0, so a short reply matches no position past its end.
  return At(text, 6) == '.' || At(text, 1) == '+' || At(text, 1) == '-' || At(text, 7) == '.';
}

TFamily FamilyOf(const std::array<char, kBufferSize>& reply) {
  const std::string_view text = ReplyText(reply);
  if (At(text, 6) == '.') return kFamilyA;
  if (At(text, 7) == '.') return kFamilyC;
  return kFamilyB;
}

void Normalise(std::array<char, kBufferSize>& reply, TReplyFix fix) {
  switch (fix) {
    case rfNone:
      break;
    case rfInsertPoint:
      // Position 6 is copied before being overwritten: "+02345" becomes "+0234.5".
      reply[6] = reply[5];
      reply[5] = '.';
      break;
    case rfDropFirst:
      // The shift runs in ascending order so each byte is read before it is overwritten:
      // "x+0012.3" becomes "+0012.3", while byte 8 keeps its old value.
      for (size_t i = 1; i <= 7; ++i) reply[i - 1] = reply[i];
      break;
  }
}

std::string ValueText(const std::array<char, kBufferSize>& reply) {
  std::string text;
  for (size_t i = 0; i < 7; ++i) {
    const unsigned char c = static_cast<unsigned char>(reply[i]);
    if (c < 0x20) break;  // the zero byte and every control character end it
    text += char(c);
  }
  return text;
}

double Temperature(std::string_view valueText) { return ReadDecimal(valueText); }

std::array<char, kBufferSize> PaddedText(std::string_view text) {
  std::array<char, kBufferSize> padded{};
  // Text longer than 65 bytes is cut off; the rest stays zero.
  std::memcpy(padded.data(), text.data(), std::min(text.size(), padded.size()));
  return padded;
}

const std::array<char, kBufferSize>& IdentificationFiller() {
  // Built on first use and shared by every call.
  static const std::array<char, kBufferSize> filler = PaddedText("abcd");
  return filler;
}

std::array<char, kBufferSize> FamilyNameText(const TFamily& family) { return PaddedText(family.DisplayName); }
