/*
 * Tests how a COM port number becomes a device path. A per-user link in thermolog/ports under
 * XDG_CONFIG_HOME comes first, then a built-in table, and a resolver handed to TSerialPort
 * replaces both. The fixture points XDG_CONFIG_HOME at a temporary folder for each test, so the
 * links a test makes never touch the real configuration.
 */
#include "device/port_resolver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

#include "device/serial_port.h"

namespace {

TEST(PortResolver, BuiltInTablePutsUsbAdaptersFirst) {
  // COM1-16 map to ttyUSB0-15, COM17-32 to ttyACM0-15 and COM33-64 to ttyS0-31, so COM33 is ttyS0.
  // Zero, negative numbers and anything above 64 give an empty path.
  const std::pair<int, const char*> cases[] = {{1, "/dev/ttyUSB0"},
                                               {16, "/dev/ttyUSB15"},
                                               {17, "/dev/ttyACM0"},
                                               {32, "/dev/ttyACM15"},
                                               {33, "/dev/ttyS0"},
                                               {64, "/dev/ttyS31"},
                                               {0, ""},
                                               {65, ""},
                                               {255, ""},
                                               {-1, ""}};
  for (const auto& [n, device] : cases) EXPECT_EQ(BuiltInDeviceForPort(n), device) << "COM" << n;
}

// Points the per-user config folder at a temporary folder for the life of the fixture.
class PortLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(config_.isValid());
    // The old value is kept so TearDown can put it back, or unset the variable if there was none.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old) oldConfig_ = old;
    hadConfig_ = old != nullptr;
    ::setenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit().constData(), 1);
    // Creates the folder the resolver searches; each entry is named COM followed by the number.
    ASSERT_TRUE(QDir().mkpath(config_.filePath("thermolog/ports")));
  }
  void TearDown() override {
    if (hadConfig_) {
      ::setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
  }
  std::string Entry(const char* name) {
    return config_.filePath(QString("thermolog/ports/") + name).toStdString();
  }

  QTemporaryDir config_;
  std::string oldConfig_;
  bool hadConfig_ = false;
};

TEST_F(PortLinks, UserEntryComesBeforeTheTable) {
  ASSERT_EQ(::symlink("/dev/null", Entry("COM5").c_str()), 0);
  EXPECT_EQ(PortLinkFolder(), config_.filePath("thermolog/ports").toStdString());
  // The link's own path comes back, not its /dev/null target.
  EXPECT_EQ(DefaultDeviceForPort(5), Entry("COM5"));
  EXPECT_EQ(TSerialPort().DeviceFor(5), Entry("COM5"));
  // Port 4 has no link, so the table answers with ttyUSB3.
  EXPECT_EQ(TSerialPort().DeviceFor(4), "/dev/ttyUSB3");
  // Beyond the table too: any number the user names is a port.
  ASSERT_EQ(::symlink("/dev/null", Entry("COM200").c_str()), 0);
  EXPECT_EQ(TSerialPort().DeviceFor(200), Entry("COM200"));
}

TEST_F(PortLinks, DanglingLinkStillNamesThePort) {
  // An unplugged adapter behind the user's name must not turn COM1 into some other device.
  ASSERT_EQ(::symlink("/dev/thermolog-no-such-device", Entry("COM1").c_str()), 0);
  // Even a link to a missing device is returned as it is, instead of falling back to the table's
  // ttyUSB0.
  EXPECT_EQ(TSerialPort().DeviceFor(1), Entry("COM1"));
}

TEST_F(PortLinks, GivenResolverAndDefault) {
  // A given resolver replaces both the links and the table, so its empty answer for port 1 stands.
  const TSerialPort given([](int n) { return n == 3 ? std::string("/tmp/three") : std::string(); });
  EXPECT_EQ(given.DeviceFor(3), "/tmp/three");
  EXPECT_EQ(given.DeviceFor(1), "");
  // A default TSerialPort uses the table: 40 - 33 = 7.
  EXPECT_EQ(TSerialPort().DeviceFor(40), "/dev/ttyS7");
}

}  // namespace
