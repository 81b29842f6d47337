/*
 * Checks user-visible texts against the edition chosen at build time. In the English edition each
 * text must equal a fixed English string. In the other edition, titles, captions and about lines
 * have fixed Polish wording, and the status and error texts must differ from their English form.
 */
#include "frame/texts.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "frame/edition.h"

namespace {

// Each test program is built once per edition, so these run as thermolog-pl and as thermolog-en.
TEST(Texts, TitlesOfTheEdition) {
  // The English edition pins each title on its own, while the other edition requires the Save as
  // title to equal the startup title; each title ends in five spaces.
  if (Edition().EnglishTexts) {
    EXPECT_EQ(StartupTitle(), QStringLiteral("TALVEK-9 Mulichannel temperature logger.     "));
    EXPECT_EQ(SaveAsTitle(), QStringLiteral("TALVEK-9 Multichannel temperature logger.     "));
    EXPECT_EQ(CloseQuestion(), QStringLiteral("Stop measuring and close application?"));
  } else {
    EXPECT_EQ(StartupTitle(), QString::fromUtf8("Ravlo 9 - Wielokanałowy rejestrator temperatury.     "));
    EXPECT_EQ(SaveAsTitle(), StartupTitle());
    EXPECT_EQ(CloseQuestion(), QString::fromUtf8("Koniec rejestracji i zamknięcie aplikacji?"));
  }
}

TEST(Texts, AboutBoxHasSevenLines) {
  const QStringList lines = AboutText().split(QLatin1Char('\n'));
  // The about text is seven lines joined by newlines. The next check makes sure there is no
  // trailing newline, which a split would turn into an eighth, empty line.
  ASSERT_EQ(lines.size(), 7);
  EXPECT_FALSE(AboutText().endsWith(QLatin1Char('\n')));
  if (Edition().EnglishTexts) {
    EXPECT_EQ(AboutCaption(), QStringLiteral("About... "));
    EXPECT_EQ(lines[0], QStringLiteral("TALVEK-9 Multichannel temperature logger"));
    EXPECT_EQ(lines[2], QStringLiteral("version 2.95 25 of September 2020"));
  } else {
    EXPECT_EQ(AboutCaption(), QStringLiteral("O programie... "));
    EXPECT_EQ(lines[0], QString::fromUtf8("Ravlo 9 - Wielokanałowy rejestrator temperatury"));
    EXPECT_EQ(lines[2], QString::fromUtf8("wersja 2.96 14 październik 2020"));
  }
}

// The texts the program sets beside its windows' captions: the status bar and the errors of reading
// and printing are in the edition's language, never English in thermolog-pl.
TEST(Texts, StatusAndErrorTextsAreInTheEditionsLanguage) {
  // Each entry pairs a text as shown with its English wording. The arguments, such as a port
  // number with its device or a message or name, appear inside the English forms.
  const struct {
    QString Shown;
    const char* English;
  } texts[] = {
      {SearchingText(), "Looking for the instrument..."},
      {TryingPortText(33, QStringLiteral("/dev/ttyS0")), "Trying COM33 (/dev/ttyS0)..."},
      {LogNotWrittenText(QStringLiteral("Disk full")),
       "Log not written (Disk full): readings are kept until it can be."},
      {ReadErrorText(), "Read error"},
      {PrinterMissingText(QStringLiteral("P1")), "The printer \"P1\" is not available."},
      {PrintNotStartedText(QStringLiteral("/x.pdf")), "The print job could not be started on \"/x.pdf\"."},
      {PrintFailedText(), "The print job failed."},
  };
  for (const auto& t : texts) {
    if (Edition().EnglishTexts) {
      EXPECT_EQ(t.Shown, QString::fromUtf8(t.English));
    } else {
      // In the other edition only inequality is checked, so any wording passes as long as it is
      // not the English text.
      EXPECT_NE(t.Shown, QString::fromUtf8(t.English));
    }
  }
}

}  // namespace
