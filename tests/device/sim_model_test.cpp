// The simulator's instrument model on its own: commands in, reply bytes out.

#include <gtest/gtest.h>

#include "instrument.h"
#include "sim_options.h"

namespace {

TSimOptions Parse(std::vector<const char*> args) {
  // The program name goes in front as argv[0], so the options start at index 1 as on a real
  // command line.
  args.insert(args.begin(), "thermolog-sim");
  return ParseOptions(int(args.size()), args.data());
}

std::string ReplyTo(TInstrument& instrument, const std::string& command, double seconds = 0) {
  const auto reply = Answer(instrument, command, seconds);
  return reply ? reply->Bytes : "<none>";
}

TEST(SimModel, ReadingsInEachFamily) {
  const struct {
    double Value;
    char Family;
    const char* Text;
  } cases[] = {
      {23.5, 'A', "+0023.5\r"},    {23.5, 'B', "+00235\r"},   {23.5, 'C', " +0023.5\r"},
      {-5.0, 'A', "-0005.0\r"},    {-5.0, 'B', "-00050\r"},   {-5.0, 'C', " -0005.0\r"},
      {1234.56, 'A', "+1234.6\r"}, {-0.04, 'A', "+0000.0\r"}, {1e6, 'A', "+9999.9\r"},
  };
  // A is a sign and 4.1 digits, B drops the point, C adds a leading blank. 1234.56 rounds to
  // 1234.6, -0.04 rounds to +0000.0 with a plus sign, and 1e6 is capped at +9999.9.
  for (const auto& c : cases) EXPECT_EQ(FormatReading(c.Value, c.Family), c.Text) << c.Value << c.Family;
}

TEST(SimModel, AddressedChainAnswersEachMeter) {
  TSimOptions options = Parse({"--chain", "addressed", "--channel", "3=const:-12.3"});
  ASSERT_EQ(options.Error, "");
  TInstrument instrument = MakeInstrument(options.Config);
  // By default, address 1 reads 21.0 and address 9 reads 29.0; only channel 3 was given a
  // constant.
  EXPECT_EQ(ReplyTo(instrument, "01t?\r"), "+0021.0\r");
  EXPECT_EQ(ReplyTo(instrument, "03t?\r"), "-0012.3\r");
  EXPECT_EQ(ReplyTo(instrument, "09t?\r"), "+0029.0\r");
  // In the addressed chain the switch command gets no reply and changes nothing, and address 00 or
  // a command without a carriage return gets no reply either.
  EXPECT_EQ(ReplyTo(instrument, "02K03\r"), "<none>");
  EXPECT_EQ(ReplyTo(instrument, "01t?\r"), "+0021.0\r");  // no switch in this chain
  EXPECT_EQ(ReplyTo(instrument, "00t?\r"), "<none>");
  EXPECT_EQ(ReplyTo(instrument, "01t?"), "<none>");
}

TEST(SimModel, SwitchedChainAnswersTheSelectedChannel) {
  TSimOptions options = Parse({"--chain=switched", "--family=B", "--channel", "2=const:55.5"});
  ASSERT_EQ(options.Error, "");
  TInstrument instrument = MakeInstrument(options.Config);
  // In the switched chain only address 01 answers, with the channel that was last selected; family
  // B writes 21.0 as "+00210".
  EXPECT_EQ(ReplyTo(instrument, "01t?\r"), "+00210\r");
  EXPECT_EQ(ReplyTo(instrument, "02K02\r"), "<none>");
  EXPECT_EQ(ReplyTo(instrument, "01t?\r"), "+00555\r");
  // The identify, alarm and address-02 commands get no reply and keep the selection.
  for (const char* ignored : {"01A+0001\r", "01B-0100\r", "01B+2000\r", "02t?\r"})
    EXPECT_EQ(ReplyTo(instrument, ignored), "<none>") << ignored;
  EXPECT_EQ(ReplyTo(instrument, "01t?\r"), "+00555\r");
  EXPECT_EQ(ReplyTo(instrument, "02k01\r"), "<none>");  // the wake-up selects channel 1
  EXPECT_EQ(ReplyTo(instrument, "01t?\r"), "+00210\r");
  EXPECT_EQ(ReplyTo(instrument, "02K09\r"), "<none>");
  EXPECT_EQ(ReplyTo(instrument, "01t?\r"), "+00290\r");
}

TEST(SimModel, ValueProfilesFollowSimulatedTime) {
  TSimOptions options = Parse({"--channel", "1=ramp:20:0.5", "--channel", "2=heat:20:80:600", "--channel",
                               "3=profile:0=20,10=40,20=40,30=10"});
  ASSERT_EQ(options.Error, "");
  const auto& ch = options.Config.Channels;
  // ramp:20:0.5 starts at 20 and gains 0.5 per time unit, so it reads 20 + 0.5 × 10 = 25 at 10.
  EXPECT_DOUBLE_EQ(ValueAt(ch[1].Value, 0), 20.0);
  EXPECT_DOUBLE_EQ(ValueAt(ch[1].Value, 10), 25.0);
  EXPECT_DOUBLE_EQ(ValueAt(ch[2].Value, 0), 20.0);
  // heat:20:80:600 reads halfway at 300, 20 + (80 - 20) / 2 = 50, and holds 80 from 600 on.
  EXPECT_DOUBLE_EQ(ValueAt(ch[2].Value, 300), 50.0);
  EXPECT_DOUBLE_EQ(ValueAt(ch[2].Value, 600), 80.0);
  EXPECT_DOUBLE_EQ(ValueAt(ch[2].Value, 10000), 80.0);
  EXPECT_DOUBLE_EQ(ValueAt(ch[3].Value, -1), 20.0);
  // The profile runs in straight lines between its points and holds the end values outside them.
  // At 5 it reads halfway from 20 to 40, which is 30; at 25 it reads halfway from 40 to 10, which
  // is 25.
  EXPECT_DOUBLE_EQ(ValueAt(ch[3].Value, 5), 30.0);
  EXPECT_DOUBLE_EQ(ValueAt(ch[3].Value, 15), 40.0);
  EXPECT_DOUBLE_EQ(ValueAt(ch[3].Value, 25), 25.0);
  EXPECT_DOUBLE_EQ(ValueAt(ch[3].Value, 99), 10.0);
  TInstrument instrument = MakeInstrument(options.Config);
  // A query at 300 reads channel 2's profile at that time.
  EXPECT_EQ(ReplyTo(instrument, "02t?\r", 300), "+0050.0\r");
}

// Time by queries: the n-th answered query (from 0) reads the profile at n steps, whatever the real
// time; commands no instrument answers do not count.
TEST(SimModel, QueryStepMovesTimeOnByAnsweredQueries) {
  // With a step of 1.5 the given times are ignored. Query 0 reads channel 1 at 0, which is 20. The
  // switch then selects channel 2, and query 1 reads it at 1.5, which is 50 - 1.5 = 48.5. The
  // unanswered 03 query does not count, so query 2 reads 3.0, which is 47.0.
  TSimOptions options = Parse({"--chain", "switched", "--query-step", "1.5", "--channel", "1=ramp:20:2",
                               "--channel", "2=ramp:50:-1"});
  ASSERT_EQ(options.Error, "");
  TInstrument instrument = MakeInstrument(options.Config);
  EXPECT_EQ(ReplyTo(instrument, "01t?\r", 1000), "+0020.0\r");
  EXPECT_EQ(ReplyTo(instrument, "01A+0001\r", 1000), "<none>");
  EXPECT_EQ(ReplyTo(instrument, "02K02\r", 1000), "<none>");
  EXPECT_EQ(ReplyTo(instrument, "01t?\r", 1000), "+0048.5\r");
  EXPECT_EQ(ReplyTo(instrument, "03t?\r", 1000), "<none>");
  EXPECT_EQ(ReplyTo(instrument, "01t?\r", 0), "+0047.0\r");
}

TEST(SimModel, SilentLateAndGarbageChannels) {
  TSimOptions options = Parse({"--channel", "1=silent", "--channel", "2=late:1500", "--channel",
                               "3=late:200:const:7.5", "--channel", "4=garbage", "--seed", "7"});
  ASSERT_EQ(options.Error, "");
  TInstrument instrument = MakeInstrument(options.Config);
  // A silent channel gives no reply at all, not an empty one.
  EXPECT_FALSE(Answer(instrument, "01t?\r", 0));
  const auto late = Answer(instrument, "02t?\r", 0);
  ASSERT_TRUE(late);
  // A late channel without its own value keeps the default of 22.0 for channel 2, with the given
  // delay in ms.
  EXPECT_EQ(late->Bytes, "+0022.0\r");
  EXPECT_EQ(late->DelayMs, 1500);
  const auto lateValue = Answer(instrument, "03t?\r", 0);
  ASSERT_TRUE(lateValue);
  EXPECT_EQ(lateValue->Bytes, "+0007.5\r");
  EXPECT_EQ(lateValue->DelayMs, 200);
  bool zero = false, cr = false, lf = false;
  // Across 50 garbage replies each is 1 to 80 bytes long, and zero, carriage return and line feed
  // each turn up at least once.
  for (int i = 0; i < 50; ++i) {
    const auto garbage = Answer(instrument, "04t?\r", 0);
    ASSERT_TRUE(garbage);
    EXPECT_GE(garbage->Bytes.size(), 1u);
    EXPECT_LE(garbage->Bytes.size(), 80u);
    zero |= garbage->Bytes.find('\0') != std::string::npos;
    cr |= garbage->Bytes.find('\r') != std::string::npos;
    lf |= garbage->Bytes.find('\n') != std::string::npos;
  }
  EXPECT_TRUE(zero && cr && lf);
}

TEST(SimModel, ABytesChannelAnswersItsBytesExactly) {
  TSimOptions options = Parse({"--channel", "2=bytes:2b8CFF000D"});
  ASSERT_EQ(options.Error, "");
  TInstrument instrument = MakeInstrument(options.Config);
  for (int i = 0; i < 2; ++i) {
    const auto reply = Answer(instrument, "02t?\r", 0);
    ASSERT_TRUE(reply);
    // The hex digits become exactly these bytes, zero included, on every query and without delay;
    // other channels keep their defaults.
    EXPECT_EQ(reply->Bytes, std::string("+\x8c\xff\0\r", 5));
    EXPECT_EQ(reply->DelayMs, 0);
  }
  EXPECT_EQ(ReplyTo(instrument, "01t?\r", 0), "+0021.0\r");
}

TEST(SimModel, FaultsMixSilentLateAndGarbageRepeatably) {
  TSimOptions options = Parse({"--faults", "42:0.5:900"});
  ASSERT_EQ(options.Error, "");
  // Each run builds a new instrument from the same options, so equal results show that the fault
  // sequence repeats.
  auto run = [&] {
    TInstrument instrument = MakeInstrument(options.Config);
    std::vector<std::string> replies;
    for (int i = 0; i < 200; ++i) {
      const auto reply = Answer(instrument, "01t?\r", 0);
      // Replies are sorted by what happened: none, a delay of 900, the normal reading, or anything
      // else.
      replies.push_back(!reply                        ? "silent"
                        : reply->DelayMs == 900       ? "late"
                        : reply->Bytes == "+0021.0\r" ? "ok"
                                                      : "garbage");
      // The record names the fault by what it did to the reply.
      static constexpr const char* kNames[] = {"ok", "silent", "late", "garbage"};
      // kNames is indexed by the integer value of LastFault, so its order has to follow that
      // enumeration's order.
      EXPECT_EQ(kNames[int(instrument.LastFault)], replies.back()) << i;
    }
    return replies;
  };
  const auto replies = run();
  EXPECT_EQ(replies, run());
  for (const char* kind : {"ok", "silent", "late", "garbage"})
    EXPECT_GT(std::count(replies.begin(), replies.end(), kind), 10) << kind;
}

TEST(SimModel, CommandsEndAtCarriageReturn) {
  TInstrument instrument = MakeInstrument(DefaultConfig());
  // TakeCommands keeps partial input between calls and hands out each command once its carriage
  // return arrives.
  EXPECT_TRUE(TakeCommands(instrument, "01t").empty());
  EXPECT_EQ(TakeCommands(instrument, "?\r02K0"), std::vector<std::string>{"01t?\r"});
  // A line feed after a carriage return is not dropped; it becomes the first byte of the next
  // command.
  EXPECT_EQ(TakeCommands(instrument, "3\r\n01t?\r"), (std::vector<std::string>{"02K03\r", "\n01t?\r"}));
  // EscapeBytes writes carriage return, line feed, tab and backslash as two-character escapes, and
  // other bytes such as zero and 0xff as lowercase \x pairs.
  EXPECT_EQ(EscapeBytes(std::string("01t?\r\n\t\\\0\xff", 10)), "01t?\\r\\n\\t\\\\\\x00\\xff");
}

TEST(SimModel, WrongArgumentsAreRefused) {
  for (std::vector<const char*> args :
       std::vector<std::vector<const char*>>{{"--chain", "ring"},
                                             {"--family", "D"},
                                             {"--channel", "0=const:1"},
                                             {"--channel", "10=const:1"},
                                             {"--channel", "1=const:x"},
                                             {"--channel", "1=heat:20:80"},
                                             {"--channel", "1=profile:5=1,2=3"},
                                             {"--channel", "1=late:x"},
                                             {"--channel", "1=bytes:"},
                                             {"--channel", "1=bytes:2B0"},
                                             {"--channel", "1=bytes:2G"},
                                             {"--channel", "1=bytes:+1"},
                                             {"--speed", "0"},
                                             {"--query-step", "0"},
                                             {"--faults", "1:2"},
                                             {"--bogus", "1"},
                                             {"--link"}}) {
    // Every one of these argument lists has to set an error, including --link with no value after
    // it.
    EXPECT_NE(Parse(args).Error, "") << args[0] << " " << (args.size() > 1 ? args[1] : "");
  }
  const TSimOptions help = Parse({"--help"});
  EXPECT_TRUE(help.Help);
  // The help text must mention every option, both signals and the word "ready".
  for (const char* option : {"--link", "--chain", "--family", "--channel", "--speed", "--query-step",
                             "--faults", "--seed", "--record", "--help", "SIGUSR1", "SIGUSR2", "ready"})
    EXPECT_NE(std::string(HelpText()).find(option), std::string::npos) << option;
}

}  // namespace
