// The program with its web view asked for: it serves while the windows run, or it does not start.
#include <httplib.h>

#include "form_fixture.h"
#include "web/web_server.h"

namespace {

using WebStartupTest = FormTest;

TEST_F(WebStartupTest, ServesWhenAskedFor) {
  WriteConfig();
  // Port 0 is given, so the client below asks the running server for the port it really listens
  // on.
  program_.Web = {true, "127.0.0.1", 0, "t0ken"};
  ASSERT_EQ(Start(), 0);
  EXPECT_TRUE(dialogs_.Messages().empty());
  ASSERT_TRUE(program_.WebServer);
  httplib::Client client("127.0.0.1", program_.WebServer->Port());
  for (const char* path : {"/", "/api/state", "/metrics"}) {
    SCOPED_TRACE(path);
    const httplib::Result without = client.Get(path);
    ASSERT_TRUE(without);
    // Each path must refuse a request without the bearer token with 401 and answer 200 when the
    // token is sent.
    EXPECT_EQ(without->status, 401);
    const httplib::Result with = client.Get(path, {{"Authorization", "Bearer t0ken"}});
    ASSERT_TRUE(with);
    EXPECT_EQ(with->status, 200);
  }
}

TEST_F(WebStartupTest, OffUnlessAskedFor) {
  WriteConfig();
  ASSERT_EQ(Start(), 0);
  EXPECT_FALSE(program_.WebServer);
  EXPECT_FALSE(program_.WebData);
}

TEST_F(WebStartupTest, APortThatCannotBeHadEndsTheStartAndKeepsTheLog) {
  WriteConfig();
  {
    QFile old(Path(QString::fromLatin1(kDefaultLogName)));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("a log of an earlier run\r\n");
  }
  httplib::Server other;
  // `other` stays bound for the whole test, so the program's server cannot get this port.
  const int taken = other.bind_to_any_port("127.0.0.1");
  ASSERT_GT(taken, 0);
  program_.Web = {true, "127.0.0.1", taken, ""};
  EXPECT_EQ(Start(), 1);
  const auto messages = dialogs_.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Caption, QStringLiteral("Application Error"));
  EXPECT_EQ(messages[0].Text,
            QStringLiteral("The web view cannot listen on 127.0.0.1:%1: Address already in use").arg(taken));
  EXPECT_FALSE(program_.WebServer);
  // A failed web start creates no main window at all.
  EXPECT_FALSE(program_.Form1);
  // 25 is the length of the line written above (23 characters and CR LF), so a failed start leaves
  // the earlier log as it was, whereas a successful start empties it.
  EXPECT_EQ(QFileInfo(Path(QString::fromLatin1(kDefaultLogName))).size(), 25);
}

}  // namespace
