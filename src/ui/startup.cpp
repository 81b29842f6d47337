#include "ui/startup.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <cstdio>
#include <cstdlib>

#include "files/config_file.h"
#include "frame/edition.h"
#include "frame/marker_state.h"
#include "ui/dialogs.h"
#include "ui/fonts.h"
#include "ui/main_window.h"
#include "ui/markers_button.h"
#include "ui/measuring.h"
#include "ui/notifier.h"
#include "ui/open_log.h"
#include "ui/polish_captions.h"
#include "ui/qt_translations.h"
#include "ui/settings_io.h"
#include "ui/settings_window.h"
#include "ui/text_room.h"
#include "ui/web_listener.h"
#include "web/web_data.h"
#include "web/web_server.h"

namespace {

void CentreOnScreen(QWidget& window) {
  window.adjustSize();
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  window.setGeometry(
      QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(), screen->availableGeometry()));
}

// The settings window's Save settings.
void SaveSettings(TProgram& p) {
  const QString error = SaveConfiguration(QLatin1String(kConfigFileName), CurrentSettings(p));
  if (!error.isEmpty()) p.Dialogs.Message(p.Form3.get(), QCoreApplication::applicationName(), error);
}

// An error that ends the start: on the error output for whoever started the program from a shell
// or a service, and in a message box for whoever sits at the screen.
int StartFailed(TProgram& p, const std::string& error) {
  std::fprintf(stderr, "%s\n", error.c_str());
  p.Dialogs.Message(nullptr, QStringLiteral("Application Error"), QString::fromStdString(error));
  return 1;
}

// The user asked for the view: a run without it would be worse than none.
int StartWebView(TProgram& p) {
  if (!p.Web.Enabled) return 0;
  p.WebData = std::make_unique<TWebData>();
  p.WebServer = std::make_unique<TWebServer>(*p.WebData, p.Web);
  if (const std::string error = p.WebServer->Start(); !error.empty()) {
    p.WebServer.reset();
    return StartFailed(p, error);
  }
  // Where to point the browser; with port 0 the system chose it, and only this line tells.
  const bool v6 = p.Web.Address.find(':') != std::string::npos;
  std::fprintf(stderr, "%s: live view on http://%s%s%s:%d/\n",
               qPrintable(QCoreApplication::applicationName()), v6 ? "[" : "", p.Web.Address.c_str(),
               v6 ? "]" : "", p.WebServer->Port());
  return 0;
}

}  // namespace

TProgram::TProgram(TSeams seams)
    : Clock(seams.Clock ? *seams.Clock : SystemClock()),
      Dialogs(seams.Dialogs ? *seams.Dialogs : QtDialogs()),
      State(std::move(seams.Resolver), Clock) {}
TProgram::~TProgram() = default;

TSettings CurrentSettings(const TProgram& p) { return ReadSettings(*p.Form1, *p.Form3, p.MarkersShown); }

int StartProgram(TProgram& p) {
  // Before the log is touched: a view that cannot start leaves the previous run's log as it was.
  if (const int code = StartWebView(p); code != 0) return code;
  // A new run: the first row comes next, the loop may run, no process has been detected.
  p.State.Cycle.RowNumber = 0;
  p.State.Cycle.Running = true;
  p.State.Markers.MarkerState = msWaiting;
  p.Form1 = std::make_unique<TForm1>(p.State.Files, p.Dialogs);
  p.Form1->FormCreate();
  p.Form1->Chart().SetPointsTap(&p.Watch);
  p.Form3 = std::make_unique<TForm3>(*p.Form1);
  p.Form1->SetSettingsWindow(p.Form3.get());
  p.Measuring = std::make_unique<TMeasuring>(p);
  if (const auto bus = p.NotificationBus ? p.NotificationBus : SessionBus()) {
    p.Notifier = std::make_unique<TDesktopNotifier>(
        *bus, *p.Form1, [&p](int channel) { return p.Settings.Get().ChannelName[channel]; });
    p.Watch.Add(p.Notifier.get());
  }
  TForm1* f = p.Form1.get();
  QObject::connect(f, &TForm1::MarkersClicked, f, [&p] { Button1Click(p); });
  QObject::connect(f, &TForm1::OpenClicked, f, [&p] { Otwrz1Click(p); });
  auto publish = [&p] {
    const TSettings settings = CurrentSettings(p);
    p.Settings.Set(settings);
    p.Watch.SettingsChanged(settings);
  };
  QObject::connect(f, &TForm1::SettingsChanged, f, publish);
  QObject::connect(p.Form3.get(), &TForm3::SettingsChanged, p.Form3.get(), publish);
  QObject::connect(p.Form3.get(), &TForm3::SaveSettingsClicked, p.Form3.get(), [&p] { SaveSettings(p); });
  publish();

  const TConfigLoad loaded = LoadConfiguration(QLatin1String(kConfigFileName), CurrentSettings(p));
  if (!loaded.Ok) {
    p.Dialogs.Message(nullptr, QStringLiteral("Application Error"), loaded.Error);
    return 1;
  }
  ApplyLoadedSettings(*p.Form1, *p.Form3, loaded.Settings);
  if (!Edition().EnglishTexts) ApplyPolishCaptions(*p.Form1, *p.Form3);
  FitTexts(p.Form1.get());
  FitTexts(p.Form3.get());
  CentreOnScreen(*p.Form1);
  CentreOnScreen(*p.Form3);
  p.Form3->hide();
  publish();
  if (p.WebData) {
    p.WebListener = std::make_unique<TWebListener>(p, *p.WebData);
    p.WebListener->Attach();
  }
  return 0;
}

int RunProgram(char* programPath) {
  // The program takes no arguments, and Qt gets none either: its own options (-platform, -style,
  // -reverse, ...) would change or end the program. Qt's environment variables still apply.
  int qtArgc = programPath ? 1 : 0;
  char* qtArgv[] = {programPath, nullptr};
  QApplication app(qtArgc, qtArgv);
  MapWindowFonts();
  LoadQtTranslations(app);  // without it Qt's dialogs speak English; nothing else changes
  TProgram program;
  const TWebOptionsRead web =
      ParseWebOptions(std::getenv("THERMOLOG_WEB"), std::getenv("THERMOLOG_WEB_TOKEN"));
  if (!web.Error.empty()) return StartFailed(program, web.Error);
  program.Web = web.Options;
  if (const int code = StartProgram(program); code != 0) return code;
  program.Form1->show();
  return app.exec();
}
