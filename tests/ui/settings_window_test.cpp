/*
 * These tests check the settings window, Form3, against the main window, Form1, starting each time
 * from a written configuration and a successful Start. Channel names typed into the settings reach
 * Form1's labels, line boxes and chart, and Form3's alarm boxes, only when BitBtn1 is clicked.
 * Closing the window from its title bar hides it and keeps the typed text, but applies nothing.
 * Button1 saves the controls' values to the configuration file, and LoadConfiguration reads that
 * file back for checking. Other tests cover the enabling switches, the slider's label, a failed
 * save and where the alarm fields sit.
 */
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include "files/config_file.h"
#include "form_fixture.h"
#include "ui/chart/chart.h"
#include "ui/settings_io.h"

namespace {

class SettingsWindowTest : public FormTest {
 protected:
  // The configuration must be written before Start, because Start without it returns 1; the ASSERT
  // ends the test at once if start-up fails.
  void SetUp() override {
    FormTest::SetUp();
    WriteConfig();
    ASSERT_EQ(Start(), 0);
  }
};

TEST_F(SettingsWindowTest, CloseAppliesTheNamesEverywhere) {
  Find<QAction>(Form1(), "rdladanychpomiarowych1")->trigger();
  NameField(Form3(), 1)->setText(QString());
  NameField(Form3(), 4)->setText(QStringLiteral("Oven top"));
  // Typing into the field alone must leave the main window's label unchanged.
  EXPECT_NE(NameLabel(Form1(), 4)->text(), QStringLiteral("Oven top"));  // not before Close
  Find<QPushButton>(Form3(), "BitBtn1")->click();
  EXPECT_FALSE(Form3().isVisible());
  EXPECT_EQ(NameLabel(Form1(), 4)->text(), QStringLiteral("Oven top"));
  EXPECT_EQ(LineBox(Form1(), 4)->text(), QStringLiteral("Oven top"));
  EXPECT_EQ(AlarmBox(Form3(), 4)->text(), QStringLiteral("Oven top"));
  EXPECT_EQ(Find<TChart>(Form1(), "Chart1")->LineTitle(4), QStringLiteral("Oven top"));
  // An empty name is applied as well: the label and the chart line's title become empty rather
  // than keeping the earlier name.
  EXPECT_EQ(NameLabel(Form1(), 1)->text(), QString());
  EXPECT_EQ(Find<TChart>(Form1(), "Chart1")->LineTitle(1), QString());
}

TEST_F(SettingsWindowTest, TitleBarCloseKeepsValuesButAppliesNoNames) {
  Find<QAction>(Form1(), "rdladanychpomiarowych1")->trigger();
  NameField(Form3(), 2)->setText(QStringLiteral("Kept"));
  // Calling close() is what the title bar does; unlike BitBtn1, it must not carry the typed name
  // over to Form1.
  Form3().close();
  EXPECT_FALSE(Form3().isVisible());
  EXPECT_EQ(NameField(Form3(), 2)->text(), QStringLiteral("Kept"));
  EXPECT_NE(NameLabel(Form1(), 2)->text(), QStringLiteral("Kept"));
}

TEST_F(SettingsWindowTest, SwitchesEnableTheirFieldsAndKeepValues) {
  // The value is set while the field may be disabled, so the later check shows that switching
  // CheckBox1 off leaves the text in place.
  Find<QLineEdit>(Form3(), "Edit10")->setText(QStringLiteral("45"));
  Find<QCheckBox>(Form3(), "CheckBox1")->setChecked(true);
  EXPECT_TRUE(Find<QLineEdit>(Form3(), "Edit10")->isEnabled());
  EXPECT_TRUE(Find<QLabel>(Form3(), "Label2")->isEnabled());
  Find<QCheckBox>(Form3(), "CheckBox1")->setChecked(false);
  EXPECT_FALSE(Find<QLineEdit>(Form3(), "Edit10")->isEnabled());
  EXPECT_EQ(Find<QLineEdit>(Form3(), "Edit10")->text(), QStringLiteral("45"));
  Find<QCheckBox>(Form3(), "CheckBox11")->setChecked(true);
  for (QWidget* w : {static_cast<QWidget*>(Find<QLineEdit>(Form3(), "Edit31")),
                     static_cast<QWidget*>(Find<QLineEdit>(Form3(), "Edit32")),
                     static_cast<QWidget*>(Find<QLabel>(Form3(), "Label7")),
                     static_cast<QWidget*>(Find<QLabel>(Form3(), "Label8"))})
    EXPECT_TRUE(w->isEnabled());
  // Positions 0 and 12 lie outside the expected 1..9, so the label must show the clamped value: 12
  // shows "9" and 0 shows "1".
  for (int position : {1, 9, 0, 12}) {
    Find<QSlider>(Form3(), "TrackBar1")->setValue(position);
    EXPECT_EQ(Find<QLabel>(Form3(), "Label4")->text(), QString::number(std::clamp(position, 1, 9)));
  }
}

TEST_F(SettingsWindowTest, SaveSettingsWritesWhatTheControlsHold) {
  NameField(Form3(), 3)->setText(QString::fromUtf8("Ćwiartka"));
  UpperField(Form3(), 3)->setText(QStringLiteral("70"));
  AlarmBox(Form3(), 9)->setChecked(true);
  Find<QLineEdit>(Form1(), "Edit1")->setText(QStringLiteral("15"));
  // The file is removed first, so its existence afterwards proves that Button1 wrote it under this
  // name.
  QFile::remove(Path(QString::fromLatin1(kConfigFileName)));
  Find<QPushButton>(Form3(), "Button1")->click();
  EXPECT_TRUE(dialogs_.Messages().empty());
  EXPECT_TRUE(QFile::exists(Path(QString::fromLatin1(kConfigFileName))));  // the name it saves under
  // StartSettings supplies the defaults for the read-back; the values compared include a non-ASCII
  // name, so the text encoding must survive the round trip.
  const TConfigLoad back = LoadConfiguration(Path(QString::fromLatin1(kConfigFileName)), StartSettings());
  ASSERT_TRUE(back.Ok) << back.Error.toStdString();
  EXPECT_EQ(back.Settings.ChannelName[3], QString::fromUtf8("Ćwiartka"));
  EXPECT_EQ(back.Settings.HighLimit[3], QStringLiteral("70"));
  EXPECT_TRUE(back.Settings.AlarmOn[9]);
  EXPECT_EQ(back.Settings.PeriodMinutes, QStringLiteral("15"));
}

TEST_F(SettingsWindowTest, SaveSettingsReportsAFailure) {
  QFile::remove(Path(QString::fromLatin1(kConfigFileName)));
  // A directory with the configuration file's name makes the save fail; exactly one non-empty
  // message must report it.
  ASSERT_TRUE(QDir(Path(QString())).mkdir(QString::fromLatin1(kConfigFileName)));
  Find<QPushButton>(Form3(), "Button1")->click();
  ASSERT_EQ(dialogs_.Messages().size(), 1u);
  EXPECT_FALSE(dialogs_.Messages()[0].Text.isEmpty());
}

TEST_F(SettingsWindowTest, AlarmFieldsStandInTheirColumns) {
  struct Case {
    const char* name;
    QPoint at;
  } cases[] = {{"CheckBox2", {8, 32}},   {"Edit11", {96, 16}},   {"Edit12", {96, 40}},
               {"CheckBox5", {144, 32}}, {"Edit21", {232, 16}},  {"Edit22", {232, 36}},
               {"Edit15", {368, 128}},   {"Edit16", {368, 152}}, {"CheckBox10", {280, 144}}};
  for (const auto& c : cases) {
    auto* w = Find<QGroupBox>(Form3(), "GroupBox2")->findChild<QWidget*>(QString::fromLatin1(c.name));
    ASSERT_NE(w, nullptr) << c.name;
    // A check box whose name needs more room than the font of the layout grows to its left.
    if (qobject_cast<QCheckBox*>(w)) {
      EXPECT_EQ(w->y(), c.at.y()) << c.name;
      EXPECT_LE(w->x(), c.at.x()) << c.name;
      // The right edge stays where the 88-pixel design width puts it, so a box may only grow
      // leftward; for example, CheckBox5 at x 144 must reach at least 231.
      EXPECT_GE(w->geometry().right(), c.at.x() + 88 - 1) << c.name;
    } else {
      EXPECT_EQ(w->pos(), c.at) << c.name;
    }
  }
  EXPECT_EQ(Find<QLineEdit>(Form3(), "Edit29")->pos(), QPoint(360, 168));
  // The window's size must stay fixed whatever its controls hold.
  EXPECT_EQ(Form3().size(), QSize(413, 425));
}

}  // namespace
