#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "device/port_resolver.h"
#include "files/config_file.h"
#include "frame/date_time.h"
#include "frame/settings.h"
#include "support/clock_switch.h"
#include "support/form_controls.h"
#include "support/scripted_dialogs.h"
#include "ui/main_window.h"
#include "ui/measuring.h"
#include "ui/settings_window.h"
#include "ui/startup.h"

// A time of 2024-03-05, the day the logs of these tests were written.
inline double On(int h, int m, int s) { return ToDateTime(QDateTime(QDate(2024, 3, 5), QTime(h, m, s))); }

// Starts the program's windows in a temporary working directory, with a config.nexo written from
// `settings` (or none), and the dialogs answered by a script. The program is built with the
// fixture's seams: the script's dialogs, the clock the test points `clocks_` at and the devices of
// `devices_` (empty: the default resolver).
class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    previous_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
  }
  void TearDown() override { QDir::setCurrent(previous_); }

  QString Path(const QString& name) const { return dir_.filePath(name); }

  void WriteConfig(const TSettings& s = StartSettings()) {
    ASSERT_EQ(SaveConfiguration(Path(QString::fromLatin1(kConfigFileName)), s), QString());
  }

  TSeams Seams() {
    return TSeams{&clocks_, [this](int n) { return DeviceForPort(devices_, n); }, &dialogs_};
  }
  int Start() { return StartProgram(program_); }

  // Work that runs beside the window (a Save as, the last steps of a Connect) has ended and the
  // window has shown its outcome.
  bool Settled(int realMs = 60000) {
    QElapsedTimer waited;
    waited.start();
    while (program_.Measuring->Busy()) {
      if (waited.elapsed() > realMs) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      QThread::msleep(1);
    }
    return true;
  }
  TForm1& Form1() { return *program_.Form1; }
  TForm3& Form3() { return *program_.Form3; }

  TScriptedDialogs dialogs_;
  TClockSwitch clocks_;
  TPortResolver devices_;  // set before Connect; the scan's thread reads it
  TProgram program_{Seams()};

 private:
  QTemporaryDir dir_;
  QString previous_;
};
