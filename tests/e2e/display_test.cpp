#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include "acquisition/period.h"
#include "device/commands.h"
#include "measuring_fixture.h"

namespace {

// What the main window shows of a pass when the user acts while the pass waits.

TEST_F(MeasuringTest, TheDelayLabelShowsTheTrackBarMovedDuringTheDelay) {
  StartWith({}, Channels(1));
  ASSERT_TRUE(Connect());
  Find<QSlider>(Form1(), "TrackBar1")->setValue(7);
  clock_->HoldAt([](long long ms) { return ms == 7000; });  // the delay of the first pass
  Press();
  ASSERT_TRUE(WaitUntil([this] { return clock_->Held(); }));
  Find<QSlider>(Form1(), "TrackBar1")->setValue(12);
  const QString due = DelayText(12, Edition().AddressedMeters);
  ASSERT_EQ(Find<QLabel>(Form1(), "Label18")->text(), due);

  // The next pass's delay is held, so only the first pass can have set the label by the time its
  // value is shown.
  clock_->Release([](long long ms) { return ms == 12000; });
  ASSERT_TRUE(WaitUntil([this] { return !ValueField(Form1(), 1)->text().isEmpty(); }));
  EXPECT_EQ(Find<QLabel>(Form1(), "Label18")->text(), due);
}

class DisplayTest : public MeasuringTest {
 protected:
  // Waits for the hold without letting the window take anything the pass has posted.
  bool HeldWithoutEvents() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!clock_->Held()) {
      if (std::chrono::steady_clock::now() > until) return false;
      QThread::msleep(2);
    }
    return true;
  }
};

TEST_F(DisplayTest, AChannelPostedJustBeforeSuspendLeavesTheChannelLabelEmpty) {
  StartWith({}, Channels(2));
  ASSERT_TRUE(Connect());
  Find<QLabel>(Form1(), "Label18")
      ->clear();  // the pass sets it after the channel label; its text shows they have come
  clock_->HoldAt([](long long ms) { return ms == kQueryPauseMs; });
  Press();
  ASSERT_TRUE(HeldWithoutEvents());  // the first pass has posted its channel, which waits to be shown
  clock_->Release();
  Press();  // Suspend
  ASSERT_EQ(Caption(), Tr("&Resume", "&Wznów"));
  EXPECT_TRUE(Find<QLabel>(Form1(), "Label16")->text().isEmpty());
  ASSERT_TRUE(WaitUntil([this] { return !Find<QLabel>(Form1(), "Label18")->text().isEmpty(); }));
  EXPECT_TRUE(Find<QLabel>(Form1(), "Label16")->text().isEmpty());

  Press();  // Resume: a pass begun after it shows its channel again
  EXPECT_TRUE(WaitUntil([this] { return !Find<QLabel>(Form1(), "Label16")->text().isEmpty(); }));
}

TEST_F(MeasuringTest, AGarbledValueIsShownInTheProgramsCodePage) {
  // In windows-1250 these read "+ŚąćĄź1"; in Latin-1 each byte but the sign and the digit is
  // another character.
  const QByteArray bytes(
      "+\x8c\xb9\xe6\xa5\x9f"
      "1");
  StartWith({"--channel", "2=bytes:" + bytes.toHex().toStdString() + "0d"}, Channels(2));
  ASSERT_TRUE(Connect());
  Press();
  ASSERT_TRUE(WaitForRows(1));
  ASSERT_TRUE(WaitUntil([this] { return !ValueField(Form1(), 2)->text().isEmpty(); }));
  EXPECT_EQ(Rows()[0].split('\t')[4], bytes);
  EXPECT_EQ(ValueField(Form1(), 2)->text(), QString::fromUtf8("+ŚąćĄź1"));
}

}  // namespace
