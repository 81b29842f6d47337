#include <qcustomplot.h>

#include <QCheckBox>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "files/log_file.h"
#include "form_fixture.h"
#include "frame/date_time.h"
#include "ui/chart/chart.h"
#include "ui/open_log.h"

namespace {


// The page box of a PDF: width and height in points.
QSizeF MediaBox(const QByteArray& pdf) {
  static const QRegularExpression box(
      QStringLiteral(R"(/MediaBox\s*\[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s*\])"));
  const QRegularExpressionMatch m = box.match(QString::fromLatin1(pdf));
  if (!m.hasMatch()) return {};
  return {m.captured(3).toDouble() - m.captured(1).toDouble(),
          m.captured(4).toDouble() - m.captured(2).toDouble()};
}

// The first page of the PDF as pixels, through poppler's pdftoppm (package poppler-utils).
QImage RenderPage(const QString& pdf, const QString& prefix) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
  if (tool.isEmpty()) {
    ADD_FAILURE() << "pdftoppm is missing: install poppler-utils (tools/deps.sh does)";
    return {};
  }
  QProcess p;
  p.start(tool, {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                 QStringLiteral("-singlefile"), pdf, prefix});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << "pdftoppm failed: " << p.readAllStandardError().toStdString();
    return {};
  }
  return QImage(prefix + QStringLiteral(".png"));
}

// Pixels of the image within a few steps of `colour`.
int CountColour(const QImage& image, QColor colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - colour.red()) < 24 && std::abs(c.green() - colour.green()) < 24 &&
          std::abs(c.blue() - colour.blue()) < 24)
        ++n;
    }
  return n;
}

// The windows started, lines 1..3 shown, and a replayed log of 40 rows whose first three channels
// carry the same values (a sine) and whose fourth is shown by no line.
class PrintTest : public FormTest {
 protected:
  void OpenRun() {
    WriteConfig();
    ASSERT_EQ(Start(), 0);
    for (int k = 1; k <= 9; ++k) LineBox(Form1(), k)->setChecked(k <= 3);
    QByteArray log = HeaderLines(On(9, 0, 0), QStringLiteral("56"));
    for (int row = 0; row < 40; ++row) {
      const std::string v = QString::asprintf("%+07.1f", 20 + 30 * std::sin(row / 6.0)).toStdString();
      log += RowStart(row, On(10, row, 0)) + ValueField(v) + ValueField(v) + ValueField(v) +
             ValueField("+0100.0") + RowEnd('N');
    }
    QFile file(Path(QStringLiteral("run.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(log);
    file.close();
    dialogs_.FileAnswers.push_back(file.fileName());
    Otwrz1Click(program_);
    ASSERT_TRUE(dialogs_.Messages().empty());
  }
  // File, Print into a PDF file; returns its name.
  QString PrintFromTheMenu() {
    const QString pdf = Path(QStringLiteral("chart.pdf"));
    dialogs_.PrintToPdf = pdf;
    Find<QAction>(Form1(), "Drukuj1")->trigger();
    EXPECT_TRUE(dialogs_.Messages().empty()) << dialogs_.Messages()[0].Text.toStdString();
    return pdf;
  }
};

// A replayed log printed from the File menu: one landscape page whose legend names the shown
// lines. Lines 1..3 carry the same points, so in the plot line 3 (green, drawn last) covers
// lines 1 (red) and 2 (blue): red and blue on the page come from the legend only.
TEST_F(PrintTest, FileMenuPrintsALandscapePageWithTheLegendOfTheShownLines) {
  OpenRun();
  ASSERT_EQ(Find<TChart>(Form1(), "Chart1")->PointCount(4), 40);  // line 4 has points but is not shown

  const QString pdf = PrintFromTheMenu();

  QFile printed(pdf);
  ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
  const QSizeF page = MediaBox(printed.readAll());
  EXPECT_GT(page.width(), page.height()) << page.width() << " x " << page.height();

  // The legend as the chart holds it: one entry per shown line, in channel order.
  QCPLegend* legend = Find<TChart>(Form1(), "Chart1")->Plot()->legend;
  ASSERT_EQ(legend->itemCount(), 3);
  for (int i = 0; i < 3; ++i) {
    auto* item = qobject_cast<QCPPlottableLegendItem*>(legend->item(i));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->plottable()->name(), Find<TChart>(Form1(), "Chart1")->LineTitle(i + 1));
  }
  EXPECT_FALSE(Find<TChart>(Form1(), "Chart1")->LegendVisible());  // the window's chart shows none

  const QImage image = RenderPage(pdf, Path(QStringLiteral("page")));
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(image.width(), image.height());
  const int red = CountColour(image, QColor(255, 0, 0));
  const int blue = CountColour(image, QColor(0, 0, 255));
  const int green = CountColour(image, QColor(0, 255, 0));
  const int yellow = CountColour(image, QColor(255, 255, 0));  // line 4: not shown, not in the legend
  EXPECT_GT(red, 40);
  EXPECT_GT(blue, 40);
  EXPECT_GT(green, 10 * red);  // the plotted line and its legend icon
  EXPECT_EQ(yellow, 0);
}

// Bounding box of the pixels near `colour`.
QRect Where(const QImage& image, QColor colour) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - colour.red()) < 24 && std::abs(c.green() - colour.green()) < 24 &&
          std::abs(c.blue() - colour.blue()) < 24)
        box |= QRect(x, y, 1, 1);
    }
  return box;
}

// The page is paper white, not the window's face colour, and the legend stands clear of the
// lines: red and blue mark the legend entries of lines 1 and 2 (in the plot, line 3 covers them),
// line 3's green entry comes below them, and no other green reaches the legend's columns.
TEST_F(PrintTest, PrintedPageIsWhiteWithTheLegendClearOfTheLines) {
  OpenRun();
  const QImage page = RenderPage(PrintFromTheMenu(), Path(QStringLiteral("page")));
  ASSERT_FALSE(page.isNull());

  const QColor face = Find<TChart>(Form1(), "Chart1")->palette().color(QPalette::Window);
  ASSERT_NE(face, QColor(Qt::white));
  int white = 0, faceColoured = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QColor c = page.pixelColor(x, y);
      if (c.red() >= 250 && c.green() >= 250 && c.blue() >= 250) ++white;
      if (std::abs(c.red() - face.red()) <= 3 && std::abs(c.green() - face.green()) <= 3 &&
          std::abs(c.blue() - face.blue()) <= 3)
        ++faceColoured;
    }
  const int all = page.width() * page.height();
  EXPECT_GT(white, all * 8 / 10) << white << " of " << all;
  EXPECT_LT(faceColoured, all / 200) << faceColoured << " of " << all;

  const QRect red = Where(page, QColor(255, 0, 0)), blue = Where(page, QColor(0, 0, 255));
  ASSERT_FALSE(red.isEmpty());
  ASSERT_FALSE(blue.isEmpty());
  ASSERT_EQ(red.left(), blue.left());
  ASSERT_GT(blue.top(), red.bottom());
  const QRect greenEntry = red.translated(0, 2 * (blue.top() - red.top())).adjusted(-2, -2, 2, 2);
  int greenInLegendColumns = 0, plotted = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QColor c = page.pixelColor(x, y);
      if (!(c.green() > 200 && c.red() < 60 && c.blue() < 60)) continue;
      if (x < red.left() - 4)
        ++plotted;
      else if (!greenEntry.contains(x, y))
        ++greenInLegendColumns;
    }
  EXPECT_GT(plotted, 200);
  EXPECT_EQ(greenInLegendColumns, 0) << "line 3 runs through the legend's columns";
}

}  // namespace
