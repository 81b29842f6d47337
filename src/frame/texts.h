#pragma once

#include <QString>

// The program's texts, here and where a file layout holds them (files/config_file.cpp,
// files/log_file.cpp), keep their spelling exactly, the misspellings "Mulichannel", "Mesuring",
// "Identifing" and "tempetraury" included: users' files, scripts that read them and users' habits
// rely on these texts as they are.

// Picks the text of the build's language (both given as UTF-8).
QString Tr(const char* english, const char* polish);

// The alarm label, the same in both languages.
inline constexpr char kAlarmText[] = "ALARM !!!";

// Window titles; each ends in a full stop and five blanks and is followed by the log's name.
QString StartupTitle();
QString SaveAsTitle();
QString PolishMainTitle();  // the main window's title after the Polish captions

// The About box.
QString AboutCaption();
QString AboutText();

// The question asked before the program ends.
QString CloseQuestion();

// The first title line of the chart once it shows a run: this text and the run's date.
QString GraphFromText();

// The status bar during the Connect scan and while the log cannot be written.
QString SearchingText();
QString TryingPortText(int port, const QString& device);
QString LogNotWrittenText(const QString& error);

// Errors of reading a text file and of printing, beside the system's input/output error texts.
QString ReadErrorText();
QString PrinterMissingText(const QString& printer);
QString PrintNotStartedText(const QString& where);
QString PrintFailedText();
