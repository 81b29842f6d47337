/*
 * Checks the desktop look of the program: Qt's own dialog texts follow the build's edition, window
 * fonts are mapped to Liberation Sans, the settings window is a centred dialog owned by the main
 * window, and label fonts and disabled colour boxes look right. Window tests write a config and
 * start the program through the FormTest fixture before looking at its forms.
 */
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTranslator>

#include "form_fixture.h"
#include "frame/edition.h"
#include "ui/fonts.h"
#include "ui/qt_translations.h"
#include "ui/widgets.h"

namespace {

using DesktopTest = FormTest;

TEST(QtTranslationsTest, QtsOwnDialogsSpeakTheLanguageOfTheBuild) {
  const QString english = QStringLiteral("Look in:");  // the open and save dialogs' folder label
  // Before loading, the text comes back untranslated, so the later check shows the loaded
  // translator's effect.
  ASSERT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), english);
  ASSERT_TRUE(LoadQtTranslations(*QCoreApplication::instance())) << "package qt6-translations-l10n missing";
  const QString shown = QCoreApplication::translate("QFileDialog", "Look in:");
  // Every installed translator is removed so later tests see untranslated texts again.
  for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>())
    QCoreApplication::removeTranslator(t);
  if (Edition().EnglishTexts)
    EXPECT_EQ(shown, english);
  else
    EXPECT_EQ(shown, QString::fromUtf8("Szukaj w:"));
}

TEST(WindowFontsTest, ArialAndMsSansSerifAreDrawnWithLiberationSansWhereInstalled) {
  if (!QFontDatabase::hasFamily(QStringLiteral("Liberation Sans")))
    GTEST_SKIP() << "fonts-liberation2 missing";
  // Mapping to another family first proves that MapWindowFonts itself sets Liberation Sans.
  MapWindowFontsTo(QStringLiteral("DejaVu Sans"));  // whatever was mapped before
  MapWindowFonts();
  EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Arial"), 8)).family(), QStringLiteral("Liberation Sans"));
  EXPECT_EQ(QFontInfo(QFont(QStringLiteral("MS Sans Serif"), 8)).family(), QStringLiteral("Liberation Sans"));
  // The mapping is undone so it does not leak into other tests.
  UnmapWindowFonts();
}

TEST_F(DesktopTest, SettingsWindowBelongsToTheMainWindowAndBothAreCentred) {
  WriteConfig();
  ASSERT_EQ(Start(), 0);
  EXPECT_EQ(Form3().parentWidget(), &Form1());
  EXPECT_TRUE(Form3().isWindow());
  EXPECT_EQ(Form3().windowType(), Qt::Dialog);  // above its main window, no taskbar entry of its own
  EXPECT_FALSE(Form3().windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(Form3().windowFlags() & Qt::WindowMinimizeButtonHint);
  // Triggering the menu action is what shows the settings window.
  Find<QAction>(Form1(), "rdladanychpomiarowych1")->trigger();
  EXPECT_TRUE(Form3().isVisible());
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  for (const QWidget* w : {static_cast<QWidget*>(&Form1()), static_cast<QWidget*>(&Form3())}) {
    // Two pixels of slack allow for rounding when a size is odd.
    EXPECT_LE((w->geometry().center() - screen.center()).manhattanLength(), 2)
        << w->objectName().toStdString();
  }
}

TEST_F(DesktopTest, OnlyTheMeasuringPeriodHeadingIsBold) {
  WriteConfig();
  ASSERT_EQ(Start(), 0);
  EXPECT_TRUE(Find<QLabel>(Form1(), "Label1")->font().bold());
  EXPECT_FALSE(Find<QLabel>(Form1(), "Label17")->font().bold());
}

TEST_F(DesktopTest, HiddenChannelsColourBoxStillShowsItsColour) {
  WriteConfig();  // channels 5 to 9 hidden
  ASSERT_EQ(Start(), 0);
  for (int k : {5, 9}) {
    QComboBox* box = ColorBox(Form1(), k);
    ASSERT_FALSE(box->isEnabled());
    const QColor colour = ToQColor(Form1().SelectedColour(k));
    const QImage look = box->grab().toImage();
    int swatch = 0;
    // Counts pixels exactly equal to the channel's colour.
    for (int y = 0; y < look.height(); ++y)
      for (int x = 0; x < look.width(); ++x) swatch += look.pixelColor(x, y) == colour;
    // Fifty matching pixels show a swatch is drawn although the box is disabled.
    EXPECT_GE(swatch, 50) << box->currentText().toStdString() << " is not shown in its box";
  }
}

}  // namespace
