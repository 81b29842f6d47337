/*
 * Drives the main window, started from a freshly written configuration, through its layout,
 * channel controls and menu commands, and reads the outcome from the chart, the scripted dialogs
 * and the ShutdownRequested signal. The fixture's SetUp writes the configuration and starts the
 * program before each test body, so Form1 and Form3 already exist. Confirmations are recorded in
 * dialogs_.Shown and answered from dialogs_.ConfirmAnswers. The tests expect an unanswered one to
 * count as No, so they trigger a command once to see the question, then queue Yes and trigger it
 * again.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "form_fixture.h"
#include "frame/edition.h"
#include "frame/texts.h"
#include "ui/chart/chart.h"

namespace {

class MainWindowTest : public FormTest {
 protected:
  // A non-zero result from Start ends the test here, before any body reaches for windows that may
  // not exist.
  void SetUp() override {
    FormTest::SetUp();
    WriteConfig();
    ASSERT_EQ(Start(), 0);
  }
  // Stands in for a user's pick: setCurrentIndex never emits activated, so the signal is sent by
  // hand to reach the window's handler for user choices. A name missing from the box gives index
  // -1, which empties it.
  void UserChoosesColour(int k, const char* name) {
    QComboBox* box = ColorBox(Form1(), k);
    box->setCurrentIndex(box->findText(QString::fromLatin1(name)));
    emit box->activated(box->currentIndex());
  }
};

TEST_F(MainWindowTest, ControlsStandWhereTheLayoutPutsThem) {
  // Controls with a text keep their place and grow only where the font drawing it needs more room.
  struct Case {
    const char* name;
    QRect geometry;
    bool holdsText;
  } cases[] = {
      {"GroupBox1", {0, 0, 521, 129}, false},   {"Panel3", {528, 8, 105, 113}, false},
      {"Panel2", {640, 8, 97, 73}, false},      {"OpenComm", {8, 8, 81, 57}, true},
      {"Chart1", {0, 128, 641, 369}, false},    {"Label6", {640, 88, 97, 26}, true},
      {"CheckBox3", {648, 152, 89, 17}, true},  {"ColorBox1", {648, 168, 81, 18}, true},
      {"CheckBox11", {648, 408, 89, 17}, true}, {"ColorBox9", {648, 424, 81, 18}, true},
      {"Label16", {726, 446, 11, 14}, true},    {"Button1", {648, 472, 81, 17}, true},
      {"Edit3", {96, 32, 65, 27}, false},       {"Edit6", {272, 32, 65, 27}, false},
      {"Edit11", {448, 96, 65, 27}, false},
  };
  for (const auto& c : cases) {
    auto* w = Form1().findChild<QWidget*>(QString::fromLatin1(c.name));
    ASSERT_NE(w, nullptr) << c.name;
    // Containment plus an equal height leaves only the width free: the top must match and the
    // sides may widen, so Button1 at (648, 472, 81, 17) passes at (646, 472, 90, 17) but fails at
    // 18 high.
    if (c.holdsText) {
      EXPECT_TRUE(w->geometry().contains(c.geometry)) << c.name;
      EXPECT_EQ(w->height(), c.geometry.height()) << c.name;
    } else {
      EXPECT_EQ(w->geometry(), c.geometry) << c.name;
    }
  }
  // Matches the outer edges of the table: Panel2 ends at 640 + 97 = 737 and Chart1 at 128 + 369 =
  // 497.
  EXPECT_EQ(Form1().centralWidget()->size(), QSize(737, 497));
  EXPECT_FALSE(Form1().windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(Find<QLabel>(Form1(), "Label6")->isVisible());
  EXPECT_EQ(Find<QLabel>(Form1(), "Label16")->text(), QStringLiteral("0"));
  // Sixteen named colours with Black first; channels 1 and 9 start on Red and Olive.
  EXPECT_EQ(ColorBox(Form1(), 1)->count(), 16);
  EXPECT_EQ(ColorBox(Form1(), 1)->itemText(0), QStringLiteral("Black"));
  EXPECT_EQ(ColorBox(Form1(), 1)->currentText(), QStringLiteral("Red"));
  EXPECT_EQ(ColorBox(Form1(), 9)->currentText(), QStringLiteral("Olive"));
}

TEST_F(MainWindowTest, ChannelBoxShowsHidesAndColoursItsLine) {
  TChart& chart = *Find<TChart>(Form1(), "Chart1");
  Form1().SelectColour(2, Rgb(0, 128, 0));  // set by the program: the line keeps its colour
  // Only the box moved: the chart line takes the box's colour when the line is shown, as the next
  // lines check.
  EXPECT_NE(chart.LineColour(2), Rgb(0, 128, 0));
  LineBox(Form1(), 2)->setChecked(true);
  EXPECT_TRUE(chart.LineVisible(2));
  EXPECT_EQ(chart.LineColour(2), Rgb(0, 128, 0));
  EXPECT_TRUE(ColorBox(Form1(), 2)->isEnabled());

  // On the chart, Teal is Rgb(0, 128, 128).
  UserChoosesColour(2, "Teal");
  EXPECT_EQ(chart.LineColour(2), Rgb(0, 128, 128));

  chart.AddPoint(2, 45000.0, 20.0);
  LineBox(Form1(), 2)->setChecked(false);
  EXPECT_FALSE(chart.LineVisible(2));
  // Hiding the line disables its colour box but keeps the box's choice.
  EXPECT_FALSE(ColorBox(Form1(), 2)->isEnabled());
  EXPECT_EQ(ColorBox(Form1(), 2)->currentText(), QStringLiteral("Teal"));
  chart.AddPoint(2, 45000.1, 21.0);  // a hidden line keeps receiving points
  EXPECT_EQ(chart.PointCount(2), 2);
}

TEST_F(MainWindowTest, FinishAsksAndEndsOnlyOnYes) {
  int shutdowns = 0;
  QObject::connect(&Form1(), &TForm1::ShutdownRequested, [&] { ++shutdowns; });
  // On this first pass ConfirmAnswers is empty, and the test expects that to mean No.
  Find<QAction>(Form1(), "Zakocz1")->trigger();
  ASSERT_EQ(dialogs_.Shown.size(), 1u);
  EXPECT_EQ(dialogs_.Shown[0].Kind, QStringLiteral("confirm"));
  EXPECT_EQ(dialogs_.Shown[0].Text, CloseQuestion());
  EXPECT_EQ(shutdowns, 0);
  dialogs_.ConfirmAnswers = {true};
  Find<QAction>(Form1(), "Zakocz1")->trigger();
  EXPECT_EQ(shutdowns, 1);
}

TEST_F(MainWindowTest, ClosingTheWindowAsksOnlyInThePolishProgram) {
  int shutdowns = 0;
  QObject::connect(&Form1(), &TForm1::ShutdownRequested, [&] { ++shutdowns; });
  Form1().show();
  Form1().close();
  // The English edition closes at once and asks nothing.
  if (Edition().EnglishTexts) {
    EXPECT_TRUE(dialogs_.Shown.empty());
    EXPECT_FALSE(Form1().isVisible());
    EXPECT_EQ(shutdowns, 1);
  } else {
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_TRUE(Form1().isVisible());  // answered No: the window stays
    EXPECT_EQ(shutdowns, 0);
    dialogs_.ConfirmAnswers = {true};
    Form1().close();
    EXPECT_FALSE(Form1().isVisible());
    EXPECT_EQ(shutdowns, 1);
  }
}

TEST_F(MainWindowTest, PrintShowsTheLegendOnlyWhilePrinting) {
  Find<QAction>(Form1(), "Drukuj1")->trigger();  // cancelled
  EXPECT_FALSE(Find<TChart>(Form1(), "Chart1")->LegendVisible());
  const QString pdf = Path(QStringLiteral("chart.pdf"));
  EXPECT_FALSE(QFile::exists(pdf));

  // With a PDF path queued, the scripted print dialog accepts and the chart is printed into that
  // file.
  dialogs_.PrintToPdf = pdf;
  LineBox(Form1(), 1)->setChecked(true);
  Find<TChart>(Form1(), "Chart1")->AddPoint(1, 45000.0, 20.0);
  Find<TChart>(Form1(), "Chart1")->AddPoint(1, 45000.01, 25.0);
  Find<QAction>(Form1(), "Drukuj1")->trigger();
  // The legend is still hidden after a print that ran, so any legend shown for the page is taken
  // off again.
  EXPECT_FALSE(Find<TChart>(Form1(), "Chart1")->LegendVisible());
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(5).startsWith("%PDF"));
  EXPECT_TRUE(dialogs_.Messages().empty());
}

TEST_F(MainWindowTest, AboutBoxAndSettingsCommand) {
  Find<QAction>(Form1(), "Oprogramie1")->trigger();
  ASSERT_EQ(dialogs_.Messages().size(), 1u);
  EXPECT_EQ(dialogs_.Messages()[0].Caption, AboutCaption());
  EXPECT_EQ(dialogs_.Messages()[0].Text, AboutText());
  Find<QAction>(Form1(), "rdladanychpomiarowych1")->trigger();
  EXPECT_TRUE(Form3().isVisible());
  Find<QAction>(Form1(), "rdladanychpomiarowych1")->trigger();  // already open: stays open
  EXPECT_TRUE(Form3().isVisible());
}

}  // namespace
