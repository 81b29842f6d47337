#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <cerrno>
#include <string>
#include <vector>

#include "files/io_error.h"
#include "form_fixture.h"
#include "frame/texts.h"
#include "ui/cycle_display.h"
#include "ui/fonts.h"
#include "ui/markers_button.h"
#include "ui/text_room.h"
#include "ui/ui_inbox.h"

namespace {

// The readings a value field must show whole: a sign, four digits, a point and one digit.
const char* const kReadings[] = {"-0012.5", "+1234.5", "?0000.0"};

std::string Name(const QWidget* w) {
  return (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
      .toStdString();
}

bool IsWithin(const QWidget* inner, const QWidget* outer) {
  for (const QWidget* w = inner; w; w = w->parentWidget())
    if (w == outer) return true;
  return false;
}

// The part of a control that its text (and a check box's box) takes, in window coordinates;
// the whole control for everything else.
QRect UsedRect(const QWidget* w) {
  QRect used = w->rect();
  const QStringList texts = ShownTexts(w);
  if (qobject_cast<const QLabel*>(w) && !texts.isEmpty()) {
    const TTextRoom room = TextRoom(w, texts[0]);
    const auto* label = static_cast<const QLabel*>(w);
    used = QStyle::alignedRect(w->layoutDirection(), label->alignment(),
                               QSize(room.NeedWidth, room.NeedHeight), label->contentsRect());
  } else if (qobject_cast<const QCheckBox*>(w) && !texts.isEmpty()) {
    // The box and the text, side by side, centred on the control's height.
    const TTextRoom room = TextRoom(w, texts[0]);
    const int height =
        std::max(room.NeedHeight, w->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, w));
    used = QRect(0, (w->height() - height) / 2, w->width() - room.Width + room.NeedWidth, height);
  } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.frame = combo->hasFrame();
    used = w->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, w);
  } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
    // Edit fields may touch or overlap their neighbours' frames; their text stays inside.
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.lineWidth = w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, w);
    used = w->style()->subElementRect(QStyle::SE_LineEditContents, &opt, w);
  }
  return QRect(w->mapTo(w->window(), used.topLeft()), used.size());
}

bool IsContainer(const QWidget* w) {
  return qobject_cast<const QGroupBox*>(w) ||
         (w->metaObject() == &QFrame::staticMetaObject && !w->children().isEmpty());
}

std::string Text(const QRect& r) {
  return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height()) + ")";
}

bool IsControl(const QWidget* w) {
  return !w->objectName().isEmpty() && !w->objectName().startsWith(QStringLiteral("qt_"));
}

// Every text of every control of `window` that needs more room than its control gives it, and
// every pair of controls whose texts run into each other.
std::vector<std::string> Faults(const QWidget* window) {
  std::vector<std::string> faults;
  // The window's own controls: not those of its child windows, nor the popups of its combo boxes.
  QList<QWidget*> all = window->findChildren<QWidget*>();
  all.removeIf([window](const QWidget* w) { return w->isWindow() || w->window() != window; });
  for (const QWidget* w : all) {
    for (const QString& text : ShownTexts(w)) {
      if (text.isEmpty()) continue;
      const TTextRoom room = TextRoom(w, text);
      if (!room.Fits())
        faults.push_back(Name(w) + " \"" + text.toStdString() + "\" needs " + std::to_string(room.NeedWidth) +
                         "x" + std::to_string(room.NeedHeight) + ", has " + std::to_string(room.Width) + "x" +
                         std::to_string(room.Height));
    }
  }
  for (int i = 0; i < all.size(); ++i) {
    for (int j = i + 1; j < all.size(); ++j) {
      const QWidget *a = all[i], *b = all[j];
      if (IsContainer(a) || IsContainer(b) || IsWithin(a, b) || IsWithin(b, a)) continue;
      // Only the window's own controls, which all have names of their own; Qt's inner parts do not.
      if (!IsControl(a) || !IsControl(b)) continue;
      if (ShownTexts(a).isEmpty() && ShownTexts(b).isEmpty()) continue;
      if (UsedRect(a).intersects(UsedRect(b)))
        faults.push_back(Name(a) + " runs into " + Name(b) + " " + Text(UsedRect(a)) + " " +
                         Text(UsedRect(b)));
    }
  }
  return faults;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += "\n  " + l;
  return all;
}

// The font set-ups a Debian desktop may have: the program's own choice on this machine, and the
// windows drawn with each of the two fonts that stand in for Arial where they are installed
// (DejaVu Sans alone on a default installation, Liberation Sans with fonts-liberation2).
class TextFitTest : public FormTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    const QString family = QString::fromLatin1(GetParam());
    if (family.isEmpty()) {
      MapWindowFonts();
    } else {
      if (!QFontDatabase::hasFamily(family)) GTEST_SKIP() << GetParam() << " is not installed here";
      MapWindowFontsTo(family);
      ASSERT_EQ(QFontInfo(QFont(QStringLiteral("Arial"), 8)).family(), family);
      ASSERT_EQ(QFontInfo(QFont(QStringLiteral("MS Sans Serif"), 8)).family(), family);
    }
    TSettings settings = StartSettings();
    for (int k = 1; k <= 9; ++k) settings.ChannelName[k] = QStringLiteral("123456789AB");  // 11 characters
    WriteConfig(settings);
    ASSERT_EQ(Start(), 0);
  }
  void TearDown() override {
    UnmapWindowFonts();
    FormTest::TearDown();
  }

  void ExpectWhole(const char* when) {
    for (const QWidget* window : {static_cast<QWidget*>(&Form1()), static_cast<QWidget*>(&Form3())}) {
      const auto faults = Faults(window);
      EXPECT_TRUE(faults.empty()) << when << ", " << Name(window) << " with "
                                  << QFontInfo(QFont(QStringLiteral("Arial"))).family().toStdString() << ":"
                                  << Joined(faults);
    }
  }
};

TEST_P(TextFitTest, EveryTextIsWholeAndClearOfTheOthers) {
  ExpectWhole("at start");
  EXPECT_EQ(Form1().centralWidget()->size(), QSize(737, 497));
  EXPECT_EQ(Form3().size(), QSize(413, 425));

  // The longest texts the program puts into the main window while it measures.
  TUiInbox inbox(&Form1());
  const TDisplayCalls display = DisplayOn(Form1(), inbox, program_.Watch);
  display.ShowChannel(9);
  Find<QSlider>(Form1(), "TrackBar1")->setValue(26);
  display.ShowDelay();
  display.ShowAlarm(true);
  for (int k = 1; k <= 9; ++k) display.ShowValue(k, QString::fromLatin1(kReadings[k % 3]));
  Button1Click(program_);
  EXPECT_EQ(Find<QPushButton>(Form1(), "Button1")->text(), Tr("Markers OFF", "Wyłącz markery"));
  ExpectWhole("measuring, markers shown");
  for (const char* caption : {"&Measure", "&Mierz", "&Suspend", "&Wstrzymaj", "&Resume", "&Wznów"}) {
    Find<QPushButton>(Form1(), "OpenComm")->setText(QString::fromUtf8(caption));
    ExpectWhole(caption);
  }

  // Names typed into the settings window reach both windows on Close.
  NameField(Form3(), 5)->setText(QString::fromUtf8("Żar górny"));
  Find<QPushButton>(Form3(), "BitBtn1")->click();
  ExpectWhole("after new names");
}

TEST_P(TextFitTest, StatusBarAndTitleTextsAreWhole) {
  Form1().show();  // the window's frame and status bar take their real sizes
  QString longestError;
  for (int error = 1; error < 134; ++error)
    if (IoErrorText(error).size() > longestError.size()) longestError = IoErrorText(error);
  const QStatusBar* bar = Form1().statusBar();
  for (const QString& text :
       {SearchingText(), TryingPortText(64, QStringLiteral("/dev/ttyS31")),
        TryingPortText(16, QStringLiteral("/home/operator/.config/thermolog/ports/COM16")),
        LogNotWrittenText(longestError)}) {
    // The status bar writes its message 2 pixels in from each side.
    EXPECT_LE(QFontMetrics(bar->font()).horizontalAdvance(text), bar->width() - 4) << text.toStdString();
  }

  // Window titles as a title bar of Qt's own style lays them out: the label between icon and buttons.
  const auto titleFits = [](const QWidget& window, const QString& title) {
    QStyleOptionTitleBar opt;
    opt.initFrom(&window);
    opt.text = title;
    opt.titleBarFlags = window.windowFlags();
    opt.rect =
        QRect(0, 0, window.frameGeometry().width(), window.style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const QRect label =
        window.style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarLabel, &window);
    return QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title) <=
           label.width();
  };
  EXPECT_TRUE(titleFits(Form1(), Form1().windowTitle())) << Form1().windowTitle().toStdString();
  const QString savedAs = SaveAsTitle() + QStringLiteral("/home/operator/pomiary/piec 3.txt");
  EXPECT_TRUE(titleFits(Form1(), savedAs)) << savedAs.toStdString();
  EXPECT_TRUE(titleFits(Form3(), Form3().windowTitle()));
}

// Rendered as the user sees it: the sign and the last digit of every reading are in view.
TEST_P(TextFitTest, ValueFieldShowsTheSignAndTheLastDigit) {
  QLineEdit* field = ValueField(Form1(), 4);
  const auto look = [field](const char* reading) {
    ShowWholeValue(field, QString::fromLatin1(reading));
    return field->grab().toImage();
  };
  for (const char* reading : kReadings) {
    std::string otherSign = reading, otherEnd = reading;
    otherSign[0] = otherSign[0] == '-' ? '+' : '-';
    otherEnd.back() = otherEnd.back() == '5' ? '7' : '5';
    const QImage shown = look(reading);
    EXPECT_NE(shown, look(otherSign.c_str())) << reading << ": the sign is out of view";
    EXPECT_NE(shown, look(otherEnd.c_str())) << reading << ": the last digit is out of view";
    look(reading);
    EXPECT_EQ(field->cursorPosition(), 0) << reading;
    EXPECT_TRUE(TextRoom(field, field->text()).Fits()) << reading;
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, TextFitTest, ::testing::Values("", "DejaVu Sans", "Liberation Sans"),
                         [](const auto& info) {
                           std::string name = info.param[0] ? info.param : "AsMapped";
                           name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                           return name;
                         });

// The measure itself: a text wider than its control is found out, for each kind of control.
TEST(TextRoomTest, FindsATextWiderThanItsControl) {
  QWidget window;
  auto* label = new QLabel(QStringLiteral("Measuring delay"), &window);
  auto* box = new QCheckBox(QStringLiteral("Manual temperature range"), &window);
  auto* button = new QPushButton(QStringLiteral("&Save settings"), &window);
  auto* combo = new QComboBox(&window);
  combo->addItem(QStringLiteral("Fuchsia"));
  auto* edit = new QLineEdit(&window);
  for (QWidget* w : std::initializer_list<QWidget*>{label, box, button, combo, edit}) {
    const QString text = w == edit ? QStringLiteral("-0012.5") : ShownTexts(w).value(0);
    w->resize(w->sizeHint().width() + 60, 30);
    EXPECT_TRUE(TextRoom(w, text).Fits()) << Name(w);
    w->resize(QFontMetrics(w->font()).horizontalAdvance(text) / 2, 30);
    EXPECT_FALSE(TextRoom(w, text).Fits()) << Name(w);
    w->resize(200, QFontMetrics(w->font()).height() / 2);
    EXPECT_FALSE(TextRoom(w, text).Fits()) << Name(w) << " (height)";
  }
}

}  // namespace
