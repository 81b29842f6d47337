/*
 * Builds every text shown to the user from the build's two edition switches. Tr picks the English
 * or the Polish UTF-8 text on each call from the language switch. The title and About helpers also
 * choose by the meter switch, so one source serves every edition.
 */
#include "frame/texts.h"

#include "frame/edition.h"

QString Tr(const char* english, const char* polish) {
  // Both texts are passed in and only the chosen one is decoded, on every call.
  return QString::fromUtf8(Edition().EnglishTexts ? english : polish);
}

QString StartupTitle() {
  if (Edition().AddressedMeters)
    return Tr("Ravlo 9 - Mulichannel temperature logger.     ",
              "Ravlo 9 - Wielokanałowy rejestrator temperatury.     ");
  return Tr("TALVEK-9 Mulichannel temperature logger.     ",
            "TALVEK-9 Wielokanałowy rejestrator temperatury.     ");
}

QString SaveAsTitle() {
  // In the addressed-meters edition the Save as title is the startup title itself. Otherwise it is
  // a separate text.
  if (Edition().AddressedMeters) return StartupTitle();
  return Tr("TALVEK-9 Multichannel temperature logger.     ",
            "TALVEK-9 Wielokanałowy rejestrator temperatury.     ");
}

// This title is Polish whatever the language switch says.
QString PolishMainTitle() { return QString::fromUtf8("Wielokanałowy rejestrator temperatury"); }

QString AboutCaption() { return Tr("About... ", "O programie... "); }

namespace {

QString EditionLine() {
  if (Edition().AddressedMeters)
    return Tr("Ravlo 9 - Multichannel temperature logger", "Ravlo 9 - Wielokanałowy rejestrator temperatury");
  return Tr("TALVEK-9 Multichannel temperature logger", "TALVEK-9 Wielokanałowy rejestrator temperatury");
}

// The version line belongs to the program that is built: thermolog-pl is the Polish Ravlo 9
// program, thermolog-en the English TALVEK-9 one; each program's own texts are the ones it shows.
QString VersionLine() {
  // The version line depends on the language switch only, not on the meter switch.
  const bool english = Edition().EnglishTexts;
  if (!english) return QString::fromUtf8("wersja 2.96 14 październik 2020");
  return QStringLiteral("version 2.95 25 of September 2020");
}

}  // namespace

QString AboutText() {
  // Joins the edition line, the maker line, the version line and the contact lines, one per line,
  // with "\n" between them.
  return EditionLine() + QStringLiteral("\n") + QStringLiteral("VRAXO Measurement Systems") +
         QStringLiteral("\n") + VersionLine() + QStringLiteral("\n") +
         QStringLiteral("ul. Przemysłowa 12\n58-100 Świdnica\ntel. +48 74 000 00 00\nfax +48 74 000 00 01");
}

QString CloseQuestion() {
  return Tr("Stop measuring and close application?", "Koniec rejestracji i zamknięcie aplikacji?");
}

QString GraphFromText() { return Tr("Graph from: ", "Wykres z dnia: "); }

QString SearchingText() { return Tr("Looking for the instrument...", "Szukanie przyrządu..."); }

QString TryingPortText(int port, const QString& device) {
  // %1 takes the port number and %2 the device name. For example, (3, "ttyUSB0") gives "Trying
  // COM3 (ttyUSB0)...".
  return Tr("Trying COM%1 (%2)...", "Sprawdzanie COM%1 (%2)...").arg(port).arg(device);
}

QString LogNotWrittenText(const QString& error) {
  // The template of the build's language is chosen first, then the error text is put in place of
  // %1.
  return Tr("Log not written (%1): readings are kept until it can be.",
            "Plik pomiarów nie zapisany (%1): odczyty czekają na zapis.")
      .arg(error);
}

QString ReadErrorText() { return Tr("Read error", "Błąd odczytu"); }

QString PrinterMissingText(const QString& printer) {
  // The printer name is inserted in quotes in both languages.
  return Tr("The printer \"%1\" is not available.", "Drukarka \"%1\" jest niedostępna.").arg(printer);
}

QString PrintNotStartedText(const QString& where) {
  return Tr("The print job could not be started on \"%1\".", "Nie można rozpocząć wydruku na \"%1\".")
      .arg(where);
}

QString PrintFailedText() { return Tr("The print job failed.", "Wydruk nie powiódł się."); }
