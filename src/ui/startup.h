#pragma once

#include <QDBusConnection>
#include <memory>
#include <optional>

#include "acquisition/run_state.h"
#include "frame/settings.h"
#include "ui/run_watch.h"
#include "web/web_options.h"

class TDesktopNotifier;
class TDialogs;
class TForm1;
class TForm3;
class TMeasuring;
class TWebData;
class TWebListener;
class TWebServer;

// What tests substitute; production leaves them empty and gets the local clock, the default port
// resolver and Qt's dialogs.
struct TSeams {
  TClock* Clock = nullptr;
  TPortResolver Resolver;
  TDialogs* Dialogs = nullptr;
};

// Everything that lives from start to end of a program run.
struct TProgram {
  TClock& Clock;
  TDialogs& Dialogs;
  TRunState State;
  TSettingsSnapshot Settings;  // the measuring thread's copy of the controls' values
  bool MarkersShown = false;   // the markers button's state; the user-interface thread's alone
  TRunWatch Watch;             // listeners beside the windows; they outlive the forms
  // The live view in a browser, off unless Web asks for it. At the end the server stops first, then
  // the listener leaves Watch, then the data they shared goes.
  TWebOptions Web;
  std::unique_ptr<TWebData> WebData;
  std::unique_ptr<TWebListener> WebListener;
  std::unique_ptr<TWebServer> WebServer;
  std::optional<QDBusConnection> NotificationBus;  // empty: the user's session bus, if any
  std::unique_ptr<TDesktopNotifier> Notifier;      // one of Watch's listeners, when there is a bus
  std::unique_ptr<TForm1> Form1;
  std::unique_ptr<TForm3> Form3;
  std::unique_ptr<TMeasuring> Measuring;  // declared last: it ends its threads before the windows go
  explicit TProgram(TSeams seams = {});
  ~TProgram();
};

// Starts the web view when `Web` asks for it, creates the windows, the log and loads config.nexo
// from the working directory. Returns 0 when the program may go on to show its window, or the exit
// code after the error has been shown.
int StartProgram(TProgram& program);

// The settings as the windows and the program hold them right now.
TSettings CurrentSettings(const TProgram& program);

// The whole program: start-up, event loop, end. `programPath` is argv[0]; the program evaluates
// no arguments, and of the environment THERMOLOG_WEB and THERMOLOG_WEB_TOKEN besides Qt's own.
// Returns the exit code.
int RunProgram(char* programPath);
