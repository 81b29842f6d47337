/*
 * Tests the reply pipeline of the instrument protocol. AcceptReply judges a raw reply buffer,
 * FamilyOf picks its family, and Normalise reshapes the buffer in place with that family's fix.
 * ValueText then cuts out the value, and Temperature converts it. The case table drives all five
 * steps on each reply in that order, so a case's Normalised bytes are what ValueText sees. Further
 * tests pin the exact command texts and pauses, PutCommand's copy into the port state's command
 * buffer, and the identification filler and family name buffers.
 */
#include "device/commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace std::string_literals;

// Copies the bytes into a zeroed buffer of kBufferSize and cuts off anything longer, so each case
// has zeros behind its reply.
std::array<char, kBufferSize> Buffer(const std::string& bytes) {
  std::array<char, kBufferSize> buffer{};
  std::memcpy(buffer.data(), bytes.data(), std::min(bytes.size(), buffer.size()));
  return buffer;
}

struct TReplyCase {
  const char* Name;
  std::string Reply;  // the bytes at the start of the buffer; all further bytes are zero
  bool Accepted;
  const char* Family;      // of FamilyOf, whether accepted or not
  std::string Normalised;  // the buffer's first bytes after Normalise with the family's fix
  std::string Value;
  double Temperature;
};

// Fixes act on the first eight bytes only. C shifts them left by one, so byte 8 keeps its old
// value and shows up twice, as in " +0023.5\r" becoming "+0023.55\r". B puts a point at byte 6,
// turning "+00235\r" into "+0023.5" with the carriage return gone from the head.
const TReplyCase kReplies[] = {
    {"A plain", "+0023.5\r", true, "NEXO-A", "+0023.5\r", "+0023.5", 23.5},
    {"A negative", "-0005.0\r", true, "NEXO-A", "-0005.0\r", "-0005.0", -5.0},
    {"A point at 6 and 7", "X0023..\r", true, "NEXO-A", "X0023..\r", "X0023..", 0.0},
    {"A 20 characters", "+0021.4abcdefghijklm", true, "NEXO-A", "+0021.4abcdefghijklm", "+0021.4", 21.4},
    {"C leading blank", " +0023.5\r", true, "NEXO-C", "+0023.55\r", "+0023.5", 23.5},
    {"C plus with point at 7 drops the plus", "+00235.1\r", true, "NEXO-C", "00235.11\r", "00235.1", 235.1},
    {"B five digits", "+00235\r", true, "NEXO-B", "+0023.5\0"s, "+0023.5", 23.5},
    {"B negative", "-00050\r", true, "NEXO-B", "-0005.0\0"s, "-0005.0", -5.0},
    {"B single minus", "-", true, "NEXO-B", "-\0\0\0\0.\0\0"s, "-", 0.0},
    {"B plus over the filler", "+bcd", true, "NEXO-B", "+bcd\0.\0\0"s, "+bcd", 0.0},
    {"B five characters then zero", "+0021", true, "NEXO-B", "+0021.\0\0"s, "+0021.", 21.0},
    {"B CR inside a short reply", "+21\r", true, "NEXO-B", "+21\r\0.\0\0"s, "+21", 21.0},
    {"A LF ends the value", "+1\n23.5", true, "NEXO-A", "+1\n23.5", "+1", 1.0},
    {"A tab ends the value", "+12\t3.5", true, "NEXO-A", "+12\t3.5", "+12", 12.0},
    {"A 8-bit character stays",
     "+23\xb0"
     "C.5",
     true, "NEXO-A",
     "+23\xb0"
     "C.5",
     "+23\xb0"
     "C.5",
     23.0},
    {"filler alone", "abcd", false, "NEXO-B", "abcd\0.\0\0"s, "abcd", 0.0},
    {"nothing", "", false, "NEXO-B", "\0\0\0\0\0.\0\0"s, "", 0.0},
    {"point at 5 only", "1234.5\r", false, "NEXO-B", "1234..5\0"s, "1234..5", 1234.0},
    {"zero byte hides the point at 6", "A\0bcd.5"s, false, "NEXO-B", "A\0bcd..\0"s, "A", 0.0},
    {"point at 7 alone", "abcdef.5\r", true, "NEXO-C", "bcdef.55\r", "bcdef.5", 0.0},
};

TEST(Replies, AcceptanceFamilyNormalisationValueAndTemperature) {
  for (const TReplyCase& c : kReplies) {
    SCOPED_TRACE(c.Name);
    std::array<char, kBufferSize> buffer = Buffer(c.Reply);
    // Acceptance is checked on the raw reply, before Normalise changes it.
    EXPECT_EQ(AcceptReply(buffer), c.Accepted);
    const TFamily family = FamilyOf(buffer);
    EXPECT_STREQ(family.DisplayName, c.Family);
    Normalise(buffer, family.Fix);
    EXPECT_EQ(std::string(buffer.data(), c.Normalised.size()), c.Normalised);
    // Compared against a fresh copy, because the buffer itself has just been normalised.
    const std::array<char, kBufferSize> original = Buffer(c.Reply);
    // Bytes from position 8 on, or from the end of a longer expected text, must equal the raw
    // reply: the fixes touch only the head of the buffer.
    for (size_t i = std::max<size_t>(c.Normalised.size(), 8); i < kBufferSize; ++i)
      ASSERT_EQ(buffer[i], original[i]) << "byte " << i + 1 << " changed";
    EXPECT_EQ(ValueText(buffer), c.Value);
    EXPECT_DOUBLE_EQ(Temperature(ValueText(buffer)), c.Temperature);
  }
}

TEST(Replies, FamiliesCarryTheirFixes) {
  // Each family carries its own fix: A none, C dropping the first byte, and B inserting the point.
  EXPECT_EQ(FamilyOf(Buffer("+0023.5")).Fix, rfNone);
  EXPECT_EQ(FamilyOf(Buffer(" +0023.5")).Fix, rfDropFirst);
  EXPECT_EQ(FamilyOf(Buffer("+00235")).Fix, rfInsertPoint);
}

TEST(Replies, NormalisationMovesBytesBehindTheTextEnd) {
  // Stale bytes of an earlier reply sit behind a zero; the fixes move them like any other byte.
  std::array<char, kBufferSize> drop = Buffer("X+0\0x.5QR"s);
  Normalise(drop, rfDropFirst);
  EXPECT_EQ(std::string(drop.data(), 9), "+0\0x.5QQR"s);
  // ValueText stops at the zero, so the shifted stale bytes behind it never reach the value.
  EXPECT_EQ(ValueText(drop), "+0");

  // A leading zero byte makes the value text empty, even though the digits sit right behind it.
  std::array<char, kBufferSize> none = Buffer("\0+0023.5"s);
  Normalise(none, rfNone);
  EXPECT_EQ(std::string(none.data(), 8), "\0+0023.5"s);
  EXPECT_EQ(ValueText(none), "");
}

TEST(Replies, TemperatureOfValueTexts) {
  // A leading blank is skipped, an empty text and kMissingValue both read as 0, and an exponent is
  // taken, so 1.5e2 gives 150.
  const std::pair<const char*, double> cases[] = {{"+0021.4", 21.4}, {"-0005.0", -5.0}, {" +12", 12.0},
                                                  {"", 0.0},         {"?0000.0", 0.0},  {"+1.5e2", 150.0}};
  for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(Temperature(text), value) << text;
}

TEST(Commands, FixedTextsAndPauses) {
  for (int n = 1; n <= 9; ++n) {
    // Addresses 1 to 9 are written into fixed texts, such as "03t?\r" and "02K03\r" for address 3.
    EXPECT_EQ(std::string(QueryFor(n)), "0" + std::to_string(n) + "t?\r");
    EXPECT_EQ(std::string(SwitchFor(n)), "02K0" + std::to_string(n) + "\r");
  }
  // EXPECT_EQ on const char* compares pointers, so an address outside 1 to 9 gets the very same
  // text as address 1.
  EXPECT_EQ(QueryFor(0), QueryFor(1));
  EXPECT_EQ(QueryFor(10), QueryFor(1));
  EXPECT_EQ(SwitchFor(-3), SwitchFor(1));
  EXPECT_STREQ(kIdentifyCommand, "01t?\r");
  EXPECT_STREQ(kWakeUpCommand, "02k01\r");
  EXPECT_STREQ(kIdentifiedCommand, "01A+0001\r");
  EXPECT_STREQ(kAlarmOnCommand, "01B-0100\r");
  EXPECT_STREQ(kAlarmOffCommand, "01B+2000\r");
  EXPECT_EQ(std::strlen(kIdentifiedCommand), 9u);  // the longest command
  EXPECT_EQ(kIdentifyPauseMs, 1000);
  EXPECT_EQ(kQueryPauseMs, 1660);
  EXPECT_EQ(kWakeUpPauseBeforeMs, 85);
  EXPECT_EQ(kWakeUpPauseAfterMs, 700);
  EXPECT_EQ(kSwitchPauseMs, 500);
  EXPECT_EQ(kSwitchSettlePauseMs, 2000);
  EXPECT_EQ(kIdentifiedPauseMs, 300);
  EXPECT_STREQ(kMissingValue, "?0000.0");
}

// PutCommand copies the text and its zero and leaves later bytes alone, so "1\r" from the longer
// first command stays behind the second one's zero. A null text only zeroes byte 0. A
// 100-character text is cut to kBufferSize - 1 characters and still ends in a zero.
TEST(Commands, PutCommandCopiesTheTextAndItsZero) {
  TPortState state;
  state.CommandBuffer.fill('x');
  PutCommand(state, "01A+0001\r");
  EXPECT_EQ(std::string(state.CommandBuffer.data(), 11), "01A+0001\r\0x"s);
  PutCommand(state, "02K05\r");
  EXPECT_EQ(std::string(state.CommandBuffer.data(), 11),
            "02K05\r\0"
            "1\r\0x"s);
  PutCommand(state, nullptr);
  EXPECT_EQ(state.CommandBuffer[0], 0);
  const std::string tooLong(100, 'a');
  PutCommand(state, tooLong.c_str());
  EXPECT_EQ(std::strlen(state.CommandBuffer.data()), size_t(kBufferSize - 1));
}

TEST(Identification, FillerAndFamilyNamesFillTheWholeBuffer) {
  const auto& filler = IdentificationFiller();
  // The filler is four lowercase letters followed by zeros, and AcceptReply refuses it.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(filler[size_t(i)] >= 'a' && filler[size_t(i)] <= 'z');
  for (size_t i = 4; i < kBufferSize; ++i) EXPECT_EQ(filler[i], 0);
  EXPECT_FALSE(AcceptReply(filler));

  for (const TFamily& family : {kFamilyA, kFamilyB, kFamilyC}) {
    const auto text = FamilyNameText(family);
    EXPECT_EQ(ReplyText(text), family.DisplayName);
    // Each family's name text holds its display name followed by zeros to the end of the buffer.
    for (size_t i = std::strlen(family.DisplayName); i < kBufferSize; ++i) EXPECT_EQ(text[i], 0);
  }
  EXPECT_STREQ(kFamilyA.DisplayName, "NEXO-A");
  EXPECT_STREQ(kFamilyB.DisplayName, "NEXO-B");
  EXPECT_STREQ(kFamilyC.DisplayName, "NEXO-C");
}

}  // namespace
