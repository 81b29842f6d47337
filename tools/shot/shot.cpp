// Saves PNGs of the main window and the settings window of this edition, started in the working
// directory (which must hold config.nexo), with the fonts the program picks on this machine:
//   thermolog-shot-<edition> OUT_DIR [busy|replay|zoom]
// "busy" first puts the longest texts the program sets while measuring into the main window;
// "replay" opens a 35-day log of four channels (written into the working directory) through
// File > Open and saves the main window as <name>-replay.png; "zoom" then drags a zoom rectangle
// over a day and a half of it with the mouse, rests the mouse on the chart for the read-out and
// saves <name>-zoom.png.
// Prints the font families the windows are drawn with.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <utility>

#include "acquisition/period.h"
#include "files/log_file.h"
#include "frame/date_time.h"
#include "frame/edition.h"
#include "ui/chart/axis_tickers.h"
#include "ui/chart/chart.h"
#include "ui/cycle_display.h"
#include "ui/dialogs.h"
#include "ui/fonts.h"
#include "ui/main_window.h"
#include "ui/markers_button.h"
#include "ui/measuring.h"
#include "ui/open_log.h"
#include "ui/qt_translations.h"
#include "ui/settings_window.h"
#include "ui/startup.h"
#include "ui/ui_inbox.h"

namespace {

// A firing of 35 days: four channels rise to their levels and swing around them day by day.
double MonthLogStart() { return ToDateTime(QDateTime(QDate(2026, 11, 1), QTime(6, 0, 0))); }

bool WriteMonthLog(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const double start = MonthLogStart();
  const double rowDays = 10.0 / 1440;
  file.write(HeaderLines(start, QStringLiteral("56")));
  char value[16];
  for (int i = 0; i < 35 * 144; ++i) {
    const double day = i * rowDays;
    QByteArray row = RowStart(i % 100000, start + day);
    for (int k = 1; k <= 4; ++k) {
      const double level = 20 + 25 * k * (1 - std::exp(-day / 2.5)) + 3 * std::sin(day * 2.2 + k);
      std::snprintf(value, sizeof value, "%+07.1f", level);
      row += ValueField(value);
    }
    file.write(row + RowEnd('N'));
  }
  return file.flush();
}

// Answers the Open dialog with one file.
class TOpenOnly : public TDialogs {
 public:
  explicit TOpenOnly(QString path) : path_(std::move(path)) {}
  void Message(QWidget*, const QString& caption, const QString& text) override {
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
  }
  bool Confirm(QWidget*, const QString&) override { return true; }
  QString OpenFileName(QWidget*) override { return path_; }
  QString SaveFileName(QWidget*) override { return {}; }
  bool ChoosePrinter(QWidget*, QPrinter&) override { return false; }

 private:
  QString path_;
};

void SendMouse(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent event(type, at, to->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(to, &event);
}

// Zooms the chart with the mouse to days 3.6 to 5.1 after `start`, over the whole height,
// and leaves the mouse resting at 3/5 of the plot area's width.
void ZoomWithTheMouse(TChart& chart, double start) {
  QCustomPlot* plot = chart.Plot();
  plot->replot();
  const QRect area = plot->axisRect()->rect();
  auto x = [&](double days) { return int(std::lround(plot->xAxis->coordToPixel(KeyOfDays(start + days)))); };
  const QPoint from(x(3.6), area.top() + 2), to(x(5.1), area.bottom() - 2);
  SendMouse(plot, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  SendMouse(plot, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  SendMouse(plot, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  plot->replot();
  SendMouse(plot, QEvent::MouseMove, QPoint(area.left() + area.width() * 3 / 5, area.center().y()),
            Qt::NoButton, Qt::NoButton);
}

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
  const QString mode = argc > 2 ? QString::fromLatin1(argv[2]) : QString();
  const bool busy = mode == QStringLiteral("busy");
  const QString name =
      Edition().EnglishTexts ? QStringLiteral("thermolog-en") : QStringLiteral("thermolog-pl");
  MapWindowFonts();
  LoadQtTranslations(app);
  const QString log = QDir::current().filePath(QStringLiteral("firing-35-days.txt"));
  TOpenOnly answers(log);  // the replay answers the Open dialog; the other pictures show no dialog
  const bool replay = mode == QStringLiteral("replay") || mode == QStringLiteral("zoom");
  TProgram program(replay ? TSeams{nullptr, {}, &answers} : TSeams{});
  if (const int code = StartProgram(program); code != 0) return code;
  TForm1& form1 = *program.Form1;
  form1.show();
  TUiInbox inbox(&form1);
  if (busy) {
    const TDisplayCalls display = DisplayOn(form1, inbox, program.Watch);
    display.ShowChannel(9);
    form1.findChild<QSlider*>(QStringLiteral("TrackBar1"))->setValue(26);  // the longest delay
    display.ShowDelay();
    display.ShowAlarm(true);
    const char* readings[] = {"-0012.5", "+1234.5", "?0000.0"};
    for (int k = 1; k <= 9; ++k) display.ShowValue(k, QString::fromLatin1(readings[k % 3]));
    Button1Click(program);
  }
  if (replay) {
    const bool opened = WriteMonthLog(log) && (Otwrz1Click(program), true);
    Settle();
    if (mode == QStringLiteral("zoom")) {
      // The replay's x counts days from the log's first day.
      ZoomWithTheMouse(form1.Chart(), form1.Chart().AxisMinimum(TAxis::Bottom));
      Settle();
    }
    const QString picture = out + QStringLiteral("/%1-%2.png").arg(name, mode);
    const bool saved = opened && QDir().mkpath(out) && form1.grab().save(picture);
    std::printf("%s: %s\n", qPrintable(name), qPrintable(picture));
    program.Measuring->Shutdown();
    return saved ? 0 : 1;
  }
  form1.findChild<QAction*>(QStringLiteral("rdladanychpomiarowych1"))->trigger();
  Settle();
  const QString suffix = busy ? QStringLiteral("-busy") : QString();
  QDir().mkpath(out);
  const bool saved = form1.grab().save(out + QStringLiteral("/%1-main%2.png").arg(name, suffix)) &&
                     program.Form3->grab().save(out + QStringLiteral("/%1-settings%2.png").arg(name, suffix));
  std::printf(
      "%s: main window in %s, settings window in %s\n", qPrintable(name),
      qPrintable(
          QFontInfo(form1.centralWidget()->findChild<QLabel*>(QStringLiteral("Label3"))->font()).family()),
      qPrintable(QFontInfo(program.Form3->findChild<QLabel*>(QStringLiteral("Label3"))->font()).family()));
  program.Measuring->Shutdown();
  return saved ? 0 : 1;
}
