#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QThread>
#include <chrono>
#include <memory>

#include "device/port_resolver.h"
#include "files/log_file.h"
#include "frame/clock.h"
#include "frame/date_time.h"
#include "frame/edition.h"
#include "frame/texts.h"
#include "holding_clock.h"
#include "support/simulator.h"
#include "ui/form_fixture.h"
#include "ui/measuring.h"

inline constexpr double kFactor = 10.0;  // pauses last 1/10 of their time
inline constexpr int kPort = 3;          // the instrument answers on COM3

// The start settings with `count` channels.
inline TSettings Channels(int count) {
  TSettings s = StartSettings();
  s.ChannelCount = count;
  return s;
}

// The program with its windows, the accelerated clock from 2024-03-05 10:15:00, and the
// simulator of the edition's instrument chain on COM3.
class MeasuringTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    start_ = ToDateTime(QDateTime(QDate(2024, 3, 5), QTime(10, 15, 0)));
    clock_ = std::make_unique<THoldingClock>(start_, kFactor);
    UseClock(*clock_);
  }
  void TearDown() override {
    clock_->Release();  // a test that failed while holding a pause must not keep the thread there
    if (program_.Measuring) program_.Measuring->Shutdown();
    clocks_.Use(nullptr);
    devices_ = nullptr;
    FormTest::TearDown();
  }

  // Starts the simulator (chain of the edition) and the program with `settings`.
  void StartWith(std::vector<std::string> simArgs, const TSettings& settings = StartSettings()) {
    simArgs.insert(simArgs.begin(), {"--chain", Edition().AddressedMeters ? "addressed" : "switched"});
    sim_ = std::make_unique<TSimulator>(simArgs);
    ASSERT_TRUE(sim_->Ready()) << sim_->Output();
    devices_ = SingleDeviceResolver(kPort, sim_->LinkPath());
    inUse_->PaceWith(program_.State.Port, sim_->RecordPath(), sim_->LinkPath());
    WriteConfig(settings);
    ASSERT_EQ(Start(), 0);
  }

  // Another simulator takes the place of the running one at the same link, as when the adapter is
  // pulled out and another instrument plugged in.
  void ReplaceSimulator(std::vector<std::string> simArgs) {
    const std::string link = sim_->LinkPath();
    ASSERT_TRUE(sim_->Stop());
    sim_.reset();  // its temporary folder goes with it, and the new link must not
    simArgs.insert(simArgs.begin(), {"--chain", Edition().AddressedMeters ? "addressed" : "switched"});
    sim_ = std::make_unique<TSimulator>(simArgs, link);
    ASSERT_TRUE(sim_->Ready()) << sim_->Output();
    inUse_->PaceWith(program_.State.Port, sim_->RecordPath(), sim_->LinkPath());
  }

  static bool WaitUntil(const std::function<bool()>& done, int realMs = 20000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      QThread::msleep(2);
    }
    QCoreApplication::processEvents();
    return true;
  }

  // Before Measure: measuring runs `factor` times as fast as real time, the program's clock going on
  // from where connecting left it.
  void MeasureFaster(double factor) {
    measureClock_ = std::make_unique<TPacedClock>(clock_->Now(), factor);
    UseClock(*measureClock_);
  }

  // The program's clock from now on, paced against the simulator (see TPacedClock).
  void UseClock(TPacedClock& clock) {
    inUse_ = &clock;
    if (sim_) clock.PaceWith(program_.State.Port, sim_->RecordPath(), sim_->LinkPath());
    clocks_.Use(&clock);
  }

  QString Caption() { return Find<QPushButton>(Form1(), "OpenComm")->text(); }
  void Press() { Find<QPushButton>(Form1(), "OpenComm")->click(); }

  bool Connect() {
    Press();
    return WaitUntil([this] { return !program_.Measuring->Scanning() && !program_.Measuring->Busy(); }) &&
           Caption() == Tr("&Measure", "&Mierz");
  }

  QByteArray Log(const QString& name = QString::fromLatin1(kDefaultLogName)) {
    QFile f(Path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QList<QByteArray> Rows(const QString& name = QString::fromLatin1(kDefaultLogName)) {
    QList<QByteArray> lines = Log(name).split('\n');
    QList<QByteArray> rows;
    for (int i = 3; i < lines.size(); ++i)
      if (lines[i].endsWith('\r')) rows.push_back(lines[i].chopped(1));
    return rows;
  }
  // Something takes the log's place, a folder of its name, so every write of it fails; the log so far
  // is moved to `movedTo`.
  bool BlockTheLog(const QString& movedTo = QStringLiteral("moved.txt")) {
    return QFile::rename(Path(QString::fromLatin1(kDefaultLogName)), Path(movedTo)) &&
           QDir(Path(QString())).mkdir(QString::fromLatin1(kDefaultLogName));
  }
  bool WaitForRows(int count, const QString& name = QString::fromLatin1(kDefaultLogName)) {
    return WaitUntil([&] { return Rows(name).size() >= count; }, 60000);
  }

  double start_ = 0;
  std::unique_ptr<THoldingClock> clock_;
  std::unique_ptr<TPacedClock> measureClock_;  // outlives the program's threads
  TPacedClock* inUse_ = nullptr;
  std::unique_ptr<TSimulator> sim_;
};
