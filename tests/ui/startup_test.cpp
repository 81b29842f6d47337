/*
 * These tests check Start: the value it returns, the messages it shows through dialogs_, and what
 * it leaves in the run state, the log file and both windows. Each test writes its own
 * configuration, or none at all, before calling Start. A configuration then fills both windows'
 * controls and the measuring thread's copy of the settings. Colours that no colour box lists must
 * also survive a later save unchanged.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <limits>

#include "files/config_file.h"
#include "files/log_file.h"
#include "form_fixture.h"
#include "frame/edition.h"
#include "frame/texts.h"
#include "ui/chart/chart.h"

namespace {

using StartupTest = FormTest;

// No WriteConfig here, so Start finds no file: it returns 1, shows a single error and neither
// window appears.
TEST_F(StartupTest, WithoutConfigurationTheErrorIsShownAndNoWindow) {
  EXPECT_EQ(Start(), 1);
  const auto messages = dialogs_.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Caption, QStringLiteral("Application Error"));
  EXPECT_EQ(messages[0].Text, QStringLiteral("File not found"));
  EXPECT_FALSE(Form1().isVisible());
  EXPECT_FALSE(Form3().isVisible());
}

TEST_F(StartupTest, EmptiesTheLogAndStartsInTheEditionsTexts) {
  WriteConfig();
  {
    // The log is pre-filled so that its size of zero after Start proves start-up empties it.
    QFile old(Path(QString::fromLatin1(kDefaultLogName)));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("a log of an earlier run\r\n");
  }
  ASSERT_EQ(Start(), 0);
  EXPECT_TRUE(dialogs_.Messages().empty());
  EXPECT_EQ(QFileInfo(Path(QString::fromLatin1(kDefaultLogName))).size(), 0);
  EXPECT_FALSE(Form3().isVisible());

  // A fresh run is expected to be running, on row 0 with no channels and markers off, querying
  // with this fixed command and applying no reply fix.
  const TRunState& s = program_.State;
  EXPECT_TRUE(s.Cycle.Running);
  EXPECT_EQ(s.Cycle.RowNumber, 0);
  EXPECT_EQ(s.Markers.MarkerState, 0);
  EXPECT_EQ(s.Cycle.CurrentChannel, 0);
  EXPECT_EQ(s.Cycle.ChannelCount, 0);
  EXPECT_EQ(s.Files.LogFileName.Get(), QString::fromLatin1(kDefaultLogName));
  EXPECT_STREQ(s.Port.QueryCommand, "01t?\r");
  EXPECT_EQ(s.Port.ReplyFix, rfNone);

  // Which texts are expected depends on the edition; in the English edition the title is
  // StartupTitle followed by the log's name.
  if (Edition().EnglishTexts) {
    EXPECT_EQ(Find<QPushButton>(Form1(), "OpenComm")->text(), QStringLiteral("&Connect"));
    EXPECT_EQ(Form1().windowTitle(), StartupTitle() + QString::fromLatin1(kDefaultLogName));
    EXPECT_EQ(Find<TChart>(Form1(), "Chart1")->TitleLines(),
              QStringList{QStringLiteral("Temperature graph")});
  } else {
    EXPECT_EQ(Find<QPushButton>(Form1(), "OpenComm")->text(), QString::fromUtf8("&Połącz"));
    EXPECT_EQ(Form1().windowTitle(), QString::fromUtf8("Wielokanałowy rejestrator temperatury"));
    EXPECT_EQ(Find<TChart>(Form1(), "Chart1")->TitleLines(),
              QStringList{QString::fromUtf8("Wykres temperatury")});
    EXPECT_EQ(Find<QMenu>(Form1(), "Personalizacja1")->title(), QString::fromUtf8("Ustawienia"));
    EXPECT_EQ(Find<QAction>(Form1(), "rdladanychpomiarowych1")->text(), QString::fromUtf8("Ustawienia"));
    EXPECT_EQ(Form3().windowTitle(), QString::fromUtf8("Ustawienia"));
    EXPECT_EQ(Find<QPushButton>(Form1(), "Button1")->text(), QString::fromUtf8("Włącz markery"));
  }
}

TEST_F(StartupTest, ALogThatCannotBeCreatedIsReportedAndStartUpGoesOn) {
  WriteConfig();
  // Start still returns 0 here, and exactly one message reports the log; in the English edition
  // the title does not take on the log's name.
  ASSERT_TRUE(QDir(Path(QString())).mkdir(QString::fromLatin1(kDefaultLogName)));  // a directory in its place
  ASSERT_EQ(Start(), 0);
  const auto messages = dialogs_.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_FALSE(messages[0].Text.isEmpty());
  if (Edition().EnglishTexts) {
    EXPECT_FALSE(Form1().windowTitle().startsWith(StartupTitle()));  // the design's caption stays
  }
}

TEST_F(StartupTest, TheConfigurationFillsBothWindows) {
  // Each change here is checked in a matching control: ChannelCount 7 appears in Label4, Floating
  // enables Edit10, LineShown[3] shows the chart line and enables its colour box, and
  // PeriodMinutes fills Edit1.
  TSettings s = StartSettings();
  s.ChannelName[2] = QString::fromUtf8("Piec łódź");
  s.ChannelCount = 7;
  s.Floating = true;
  s.LineShown[3] = true;
  s.LineColour[3] = Rgb(128, 128, 0);
  s.PeriodMinutes = QStringLiteral("5");
  WriteConfig(s);
  ASSERT_EQ(Start(), 0);
  EXPECT_EQ(NameLabel(Form1(), 2)->text(), QString::fromUtf8("Piec łódź"));
  EXPECT_EQ(LineBox(Form1(), 2)->text(), QString::fromUtf8("Piec łódź"));
  EXPECT_EQ(AlarmBox(Form3(), 2)->text(), QString::fromUtf8("Piec łódź"));
  EXPECT_EQ(Find<TChart>(Form1(), "Chart1")->LineTitle(2), QString::fromUtf8("Piec łódź"));
  EXPECT_EQ(Find<QLabel>(Form3(), "Label4")->text(), QStringLiteral("7"));
  EXPECT_TRUE(Find<QLineEdit>(Form3(), "Edit10")->isEnabled());
  EXPECT_TRUE(Find<TChart>(Form1(), "Chart1")->LineVisible(3));
  EXPECT_TRUE(ColorBox(Form1(), 3)->isEnabled());
  // The box is checked (line 39) before its colour is selected (line 48), and a colour set by the
  // program does not recolour the line: it keeps the box's start colour until the user acts.
  EXPECT_EQ(Find<TChart>(Form1(), "Chart1")->LineColour(3), Rgb(0, 255, 0));
  // SelectedColour reports the box's own choice, which already holds the configured colour even
  // though the chart line has not taken it yet.
  EXPECT_EQ(Form1().SelectedColour(3), Rgb(128, 128, 0));
  EXPECT_FALSE(Find<TChart>(Form1(), "Chart1")->LineVisible(1));
  EXPECT_EQ(Find<QLineEdit>(Form1(), "Edit1")->text(), QStringLiteral("5"));
  // The measuring thread's copy follows the controls.
  EXPECT_EQ(program_.Settings.Get().ChannelCount, 7);
  EXPECT_EQ(program_.Settings.Get().PeriodMinutes, QStringLiteral("5"));
}

TEST_F(StartupTest, AColourOutsideTheListIsSavedAsTheFileHadIt) {
  // A hand-edited configuration file: colours that no entry of the colour boxes has.
  const TColor unlisted[] = {12345, -1, Rgb(1, 2, 3), std::numeric_limits<TColor>::max()};
  TSettings s = StartSettings();
  // Channel k gets unlisted[k - 1], so channels 1 to 4 each hold one of the unlisted values.
  for (int k = 1; k <= 4; ++k) s.LineColour[k] = unlisted[k - 1];
  s.LineColour[5] = Rgb(0, 0, 128);  // Navy, in the list
  WriteConfig(s);
  ASSERT_EQ(Start(), 0);
  // None of these colours matches an entry, so each box is left with no selection (index -1)
  // rather than a nearest entry.
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(ColorBox(Form1(), k)->currentIndex(), -1) << k;
  EXPECT_EQ(ColorBox(Form1(), 5)->currentText(), QStringLiteral("Navy"));
  // Index 2 is expected to save as Rgb(0, 128, 0).
  ColorBox(Form1(), 4)->setCurrentIndex(2);  // the user picks Green for channel 4

  // Removing the file makes sure that the file read back is the one this save wrote.
  ASSERT_TRUE(QFile::remove(Path(QString::fromLatin1(kConfigFileName))));
  Find<QPushButton>(Form3(), "Button1")->click();
  const TConfigLoad saved = LoadConfiguration(Path(QString::fromLatin1(kConfigFileName)), StartSettings());
  ASSERT_TRUE(saved.Ok) << saved.Error.toStdString();
  // Only channels 1 to 3 keep their unlisted values, because the user changed channel 4; channel 6
  // was never touched and is compared with kStartColours[5], that is, entry k - 1 for channel k.
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(saved.Settings.LineColour[k], unlisted[k - 1]) << k;
  EXPECT_EQ(saved.Settings.LineColour[4], Rgb(0, 128, 0));
  EXPECT_EQ(saved.Settings.LineColour[5], Rgb(0, 0, 128));
  EXPECT_EQ(saved.Settings.LineColour[6], kStartColours[5]);
}

}  // namespace
