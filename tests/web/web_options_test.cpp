/*
 * Tests ParseWebOptions, which turns the web variable's text, null when unset, and the token text
 * into Options or an Error message. One table holds accepted values with the address, port and
 * token they give. Another holds refused values and a part of the message each must produce. The
 * last test lists which address texts IsLoopbackAddress treats as loopback and which it does not.
 */
#include "web/web_options.h"

#include <gtest/gtest.h>

namespace {

TEST(WebOptions, OffWithoutTheVariable) {
  // Without the variable the view is off and there is no error, even when a token is given.
  const TWebOptionsRead r = ParseWebOptions(nullptr, "secret");
  EXPECT_FALSE(r.Options.Enabled);
  EXPECT_EQ(r.Error, "");
}

struct TGood {
  const char* Web;
  const char* Token;
  std::string Address;
  int Port;
};

TEST(WebOptions, AcceptedValues) {
  // A bare port means 127.0.0.1. Leading zeros read as decimal, a host name keeps its case, and
  // brackets are removed from IPv6 addresses. Every address that is not loopback comes with a
  // token.
  const TGood cases[] = {
      {"8080", nullptr, "127.0.0.1", 8080},
      {"0", nullptr, "127.0.0.1", 0},
      {"65535", nullptr, "127.0.0.1", 65535},
      {"00080", nullptr, "127.0.0.1", 80},
      {"127.0.0.2:81", nullptr, "127.0.0.2", 81},
      {"localhost:8080", nullptr, "localhost", 8080},
      {"LocalHost:8080", nullptr, "LocalHost", 8080},
      {"[::1]:8080", nullptr, "::1", 8080},
      {"0.0.0.0:8080", "s3cret", "0.0.0.0", 8080},
      {"192.168.1.20:8080", "s3cret", "192.168.1.20", 8080},
      {"kiln-pc.lan:9000", "s3cret", "kiln-pc.lan", 9000},
      {"[::]:8080", "s3cret", "::", 8080},
      {"8080", "s3cret", "127.0.0.1", 8080},  // a token given on loopback is asked for too
  };
  for (const TGood& c : cases) {
    SCOPED_TRACE(c.Web);
    const TWebOptionsRead r = ParseWebOptions(c.Web, c.Token);
    EXPECT_EQ(r.Error, "");
    EXPECT_TRUE(r.Options.Enabled);
    EXPECT_EQ(r.Options.Address, c.Address);
    EXPECT_EQ(r.Options.Port, c.Port);
    // A null token reads as an empty one.
    EXPECT_EQ(r.Options.Token, c.Token ? c.Token : "");
  }
}

struct TBad {
  const char* Web;
  const char* Token;
  std::string Says;  // part of the error text that tells the user what is wrong
};

TEST(WebOptions, RefusedValuesSayWhy) {
  // A port must be plain decimal digits up to 65535, with no sign or spaces. A second colon needs
  // IPv6 brackets. Any address that is not loopback needs a non-empty token. A token may hold only
  // visible ASCII, without spaces or tabs.
  const TBad cases[] = {
      {"", nullptr, "the port is missing"},
      {"127.0.0.1:", nullptr, "the port is missing"},
      {":8080", nullptr, "the address before \":\" is empty"},
      {"65536", nullptr, "the port \"65536\" is not a number from 0 to 65535"},
      {"-1", nullptr, "is not a number from 0 to 65535"},
      {"+80", nullptr, "is not a number from 0 to 65535"},
      {"80 ", nullptr, "is not a number from 0 to 65535"},
      {"http", nullptr, "is not a number from 0 to 65535"},
      {"999999999999", nullptr, "is not a number from 0 to 65535"},
      {"127.0.0.1:8080:1", nullptr, "an IPv6 address goes in brackets"},
      {"::1:8080", nullptr, "an IPv6 address goes in brackets"},
      {"[::1]8080", nullptr, "a port must follow the IPv6 address"},
      {"[::1]", nullptr, "a port must follow the IPv6 address"},
      {"[::1:8080", nullptr, "no closing \"]\""},
      {"[127.0.0.1]:8080", nullptr, "\"127.0.0.1\" is not an IPv6 address"},
      {"300.1.1.1:8080", nullptr, "\"300.1.1.1\" is neither an IPv4 address nor a host name"},
      {"kiln_pc:8080", nullptr, "is neither an IPv4 address nor a host name"},
      {"-kiln:8080", nullptr, "is neither an IPv4 address nor a host name"},
      {"kiln..lan:8080", nullptr, "is neither an IPv4 address nor a host name"},
      {"0.0.0.0:8080", nullptr, "set THERMOLOG_WEB_TOKEN"},
      {"0.0.0.0:8080", "", "set THERMOLOG_WEB_TOKEN"},
      {"[::]:8080", nullptr, "set THERMOLOG_WEB_TOKEN"},
      {"kiln-pc.lan:8080", nullptr, "set THERMOLOG_WEB_TOKEN"},
      {"8080", "two words", "THERMOLOG_WEB_TOKEN: only visible ASCII characters"},
      {"8080", "tab\there", "THERMOLOG_WEB_TOKEN: only visible ASCII characters"},
  };
  for (const TBad& c : cases) {
    SCOPED_TRACE(c.Web);
    const TWebOptionsRead r = ParseWebOptions(c.Web, c.Token);
    // Only the given part must appear, so the wording around it may change.
    EXPECT_NE(r.Error.find(c.Says), std::string::npos) << r.Error;
  }
}

TEST(WebOptions, LoopbackAddresses) {
  // The whole 127 block counts as loopback, and localhost counts in any case.
  for (const char* a : {"127.0.0.1", "127.255.0.9", "::1", "localhost", "LOCALHOST"})
    EXPECT_TRUE(IsLoopbackAddress(a)) << a;
  // An IPv4-mapped IPv6 address, the any-address and names that only begin with localhost are not
  // loopback.
  for (const char* a :
       {"0.0.0.0", "128.0.0.1", "::", "::ffff:127.0.0.1", "192.168.0.1", "localhost.lan", "kiln"})
    EXPECT_FALSE(IsLoopbackAddress(a)) << a;
}

}  // namespace
