// Saves PNGs of the main window and the settings window of this edition, started in the working
// directory (which must hold config.nexo), with the fonts the program picks on this machine:
//   thermolog-shot-<edition> OUT_DIR [busy]
// "busy" first puts the longest texts the program sets while measuring into the main window.
// Prints the font families the windows are drawn with.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFontInfo>
#include <QLabel>
#include <QTimer>
#include <cstdio>

#include "acquisition/period.h"
#include "frame/edition.h"
#include "ui/cycle_display.h"
#include "ui/fonts.h"
#include "ui/main_window.h"
#include "ui/markers_button.h"
#include "ui/measuring.h"
#include "ui/qt_translations.h"
#include "ui/settings_window.h"
#include "ui/startup.h"
#include "ui/ui_inbox.h"

namespace {

void Settle() {
  QEventLoop loop;
  QTimer::singleShot(300, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR [busy]\n", argv[0]);
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  const bool busy = argc > 2 && QString::fromLatin1(argv[2]) == QStringLiteral("busy");
  const QString name =
      Edition().EnglishTexts ? QStringLiteral("thermolog-en") : QStringLiteral("thermolog-pl");
  MapWindowFonts();
  LoadQtTranslations(app);
  TProgram program;
  if (const int code = StartProgram(program); code != 0) return code;
  TForm1& form1 = *program.Form1;
  form1.show();
  TUiInbox inbox(&form1);
  if (busy) {
    const TDisplayCalls display = DisplayOn(form1, inbox);
    display.ShowChannel(9);
    display.ShowDelay(DelayText(26, Edition().AddressedMeters));
    display.ShowAlarm(true);
    const char* readings[] = {"-0012.5", "+1234.5", "?0000.0"};
    for (int k = 1; k <= 9; ++k) display.ShowValue(k, QString::fromLatin1(readings[k % 3]));
    Button1Click(program);
  }
  form1.rdladanychpomiarowych1Click();
  Settle();
  const QString suffix = busy ? QStringLiteral("-busy") : QString();
  QDir().mkpath(out);
  const bool saved = form1.grab().save(out + QStringLiteral("/%1-main%2.png").arg(name, suffix)) &&
                     program.Form3->grab().save(out + QStringLiteral("/%1-settings%2.png").arg(name, suffix));
  std::printf("%s: main window in %s, settings window in %s\n", qPrintable(name),
              qPrintable(QFontInfo(form1.Label3->font()).family()),
              qPrintable(QFontInfo(program.Form3->Label3->font()).family()));
  program.Measuring->Shutdown();
  return saved ? 0 : 1;
}
