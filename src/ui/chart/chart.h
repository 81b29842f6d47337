#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "frame/colours.h"
#include "ui/chart/readout.h"
#include "ui/chart/view.h"

class QCPItemLine;
class QCPItemText;
class QCPLayoutGrid;
class QCPPainter;
class QBrush;
class QCPTextElement;
class QCustomPlot;
class QPainter;
class QPrinter;
class TChartMouse;
class TLinePlottable;

enum class TAxis { Bottom, Left };
enum TShapeId { kStartShape = 10, kTemperatureShape = 11, kStopShape = 12 };  // Series10, Series11, Series12

// The two corners of a marker shape, in axis units (x: date-time in days, y: temperature).
struct TShapeCorners {
  double X0 = 0;
  double Y0 = 0;
  double X1 = 0;
  double Y1 = 0;
};

// Told of every change to the lines' points, on the user-interface thread: a copy of the lines kept
// for another thread follows them through it. Returns at once.
class TPointsTap {
 public:
  virtual ~TPointsTap() = default;
  virtual void PointsAdded(int line, const void* x, const void* y, std::size_t stride, std::size_t n) = 0;
  virtual void LinesCleared() = 0;
  virtual void ReadoutOriginSet(std::optional<double>) {}  // see TChart::SetReadoutOrigin
};

// Chart1: the time chart of the main window, nine channel lines (Series1..Series9) and three
// marker shapes on QCustomPlot. Every change schedules one redraw for the next turn of the event
// loop, however many changes a turn makes. Lines are 1..9, shapes kStartShape..kStopShape; other
// numbers are ignored (getters answer as for an empty, hidden series).
class TChart : public QWidget {
  Q_OBJECT
 public:
  explicit TChart(QWidget* parent = nullptr);
  ~TChart() override;

  // Channel lines. x is a date-time (days since 1899-12-30, local time), y a temperature. A point
  // whose x is not smaller than the line's last x is appended; an earlier one goes after the last
  // point whose x is not greater than its own. Points with a non-finite x or y are not added.
  void AddPoint(int line, double x, double y);
  // The same for n points at once, much faster for many points in x order. Point i is the doubles
  // at x + i * stride and y + i * stride (in bytes), such as two members of an array of structs.
  void AddPoints(int line, const void* x, const void* y, std::size_t stride, std::size_t n);
  void ClearLines();
  void SetPointsTap(TPointsTap* tap) { tap_ = tap; }  // null: none
  void SetLineVisible(int line, bool visible);
  bool LineVisible(int line) const;
  void SetLineColour(int line, TColor colour);
  TColor LineColour(int line) const;
  void SetLineTitle(int line, const QString& title);
  QString LineTitle(int line) const;
  int PointCount(int line) const;
  QPointF Point(int line, int index) const;  // in x order (the order of the rule above)
  std::size_t LineBytes(int line) const;     // memory held by the line's points and summaries

  // Titles. SetTitle: the whole title becomes this text, one line unless it holds line breaks.
  void SetTitle(const QString& text);
  void SetFirstTitleLine(const QString& text);  // the other lines stay
  QStringList TitleLines() const;
  void SetAxisTitle(TAxis axis, const QString& text);
  QString AxisTitle(TAxis axis) const;

  // Axes. An automatic axis spans the values of the shown lines holding points and the shown
  // shapes' corners (all lines holding points when no series is shown); when these are all
  // equal it spans 1 degree / 1 minute either side of them, and when nothing counts it keeps the
  // limits it had. Turning automatic off keeps the limits in force as the manual ones.
  void SetAxisAutomatic(TAxis axis, bool automatic);
  bool AxisAutomatic(TAxis axis) const;
  // Set one manual limit (the axis leaves automatic mode). Returns "" or, leaving the axis as it
  // was, "Axis Minimum Value must be <= Maximum" / "Axis Maximum Value must be >= Minimum" (also
  // for a non-finite value).
  QString SetAxisMinimum(TAxis axis, double v);
  QString SetAxisMaximum(TAxis axis, double v);
  // Both limits as one step (the axis leaves automatic mode); a minimum above the maximum is
  // taken as the range between the two (they are swapped); non-finite values change nothing.
  void SetAxisRange(TAxis axis, double min, double max);
  // The limits in force. For an automatic axis they are computed from the current data, which
  // are those the next redraw uses (and the last redraw used, unless data changed since).
  double AxisMinimum(TAxis axis) const;
  double AxisMaximum(TAxis axis) const;

  // The user's view. The mouse (TChartMouse) zooms, scrolls and undoes; the view of an axis is
  // what it shows instead of its limits above, which it leaves as they are, so the program's own
  // reading of the limits is the same whether the user zoomed or not. The view of an axis ends
  // when the program sets that axis (SetAxisAutomatic, SetAxisMinimum, SetAxisMaximum,
  // SetAxisRange: a row of measuring does) and when the lines are cleared (a log is opened).
  void ZoomTo(TAxis axis, double min, double max);  // swapped when min > max; non-finite: ignored
  void UndoZoom();                                  // both axes show their limits again
  bool Zoomed(TAxis axis) const;
  double ShownMinimum(TAxis axis) const;  // the view, or the limits in force when not zoomed
  double ShownMaximum(TAxis axis) const;
  // The values at the plot area's edges: the shown span, widened where the axis needs room (2 %
  // above and below the temperature range, a range of one value).
  TSpan DrawnSpan(TAxis axis) const;

  // Per shown line holding points, in channel order, its point nearest in time to x.
  struct TReading {
    int Line;
    double X;
    double Y;
  };
  std::vector<TReading> ReadingsAt(double x) const;
  // The read-out box for time x: the date and the time to the second, then per reading the line's
  // title and value in the line's colour.
  std::vector<TReadoutLine> ReadoutLines(double x) const;
  // The date-time that x = 0 stands for in the read-out: 0 while x is itself a date-time (as
  // measuring adds them); a replayed log's x counts days from its first day, whose midnight Open
  // gives here. None: the date is unknown, and the read-out shows the time of day alone.
  std::optional<double> ReadoutOrigin() const { return readoutOrigin_; }
  void SetReadoutOrigin(std::optional<double> origin) {
    readoutOrigin_ = origin;
    if (tap_) tap_->ReadoutOriginSet(origin);
  }
  const TReadout& Readout() const { return *readout_; }

  // Marker shapes: Series10 (start) and Series12 (stop) are red vertical lines at the middle of
  // X0..X1 from Y0 to Y1, Series11 a black horizontal line at the middle of Y0..Y1 from X0 to X1.
  void SetShapeX0(int shape, double v);
  void SetShapeX1(int shape, double v);
  void SetShapeY0(int shape, double v);
  void SetShapeY1(int shape, double v);
  TShapeCorners ShapeCorners(int shape) const;
  void SetShapeText(int shape, const QStringList& lines);
  QStringList ShapeText(int shape) const;
  void SetShapeVisible(int shape, bool visible);
  bool ShapeVisible(int shape) const;

  // Legend: one entry per shown line, in channel order (colour and title); never the shapes.
  void SetLegendVisible(bool visible);
  bool LegendVisible() const;

  // Prints what is shown now on one landscape page, stretched to the page's printable area;
  // restores the printer's orientation. Returns "" or an error text.
  QString PrintLandscape(QPrinter& printer);
  // The same drawing into `target` of the painter's device, laid out at the chart's width with
  // the target's proportions and scaled to fill it; lines are resolved at the device's pixels.
  // For raster devices (images, pixmaps); printers go through PrintLandscape.
  void Render(QPainter& painter, const QRect& target);

  QCustomPlot* Plot() { return plot_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct TLimits {
    double Min;
    double Max;
  };
  struct TShape {
    TShapeCorners Corners;
    QStringList Text;
    bool Visible = false;
    bool Vertical = true;
    Qt::Alignment Align = Qt::AlignLeft;
    QCPItemLine* Line = nullptr;
    QCPItemText* Label = nullptr;
  };

  TLinePlottable* LineAt(int line) const;
  TShape* ShapeAt(int shape);
  const TShape* ShapeAt(int shape) const;
  TLimits LimitsInForce(TAxis axis) const;
  TLimits ShownLimits(TAxis axis) const;
  void EndView(TAxis axis);
  void KeepAutomaticLimits();
  void PrepareDraw();  // axes and legend as the coming drawing needs them
  // Lays the chart out at its width with the target's proportions and draws it scaled to fill
  // the target on `background`; deviceScale: device pixels per painter unit beyond the
  // painter's transform.
  void Draw(QCPPainter& painter, const QRect& target, double deviceScale, const QBrush& background);
  void PlaceShape(TShape& shape);
  void SetShapeCorner(int shape, double TShapeCorners::*corner, double v);
  void Changed();

  QCustomPlot* plot_;
  QCPTextElement* title_;
  QCPLayoutGrid* legendColumn_;  // the legend and the room below it
  std::array<TLinePlottable*, 9> lines_{};
  TPointsTap* tap_ = nullptr;
  std::array<TColor, 9> colours_{};
  std::array<TShape, 3> shapes_;  // Series10, Series11, Series12
  QStringList titleLines_;
  std::array<bool, 2> automatic_{true, true};
  std::array<TLimits, 2> manual_{};
  std::array<std::optional<TLimits>, 2> view_;  // the user's, per axis
  std::optional<double> readoutOrigin_ = 0.0;
  mutable std::array<TLimits, 2> lastAutomatic_{};  // kept for when nothing counts
  bool legendVisible_ = false;
  bool legendStale_ = true;
  TReadout* readout_;
  TChartMouse* mouse_;
  QTimer redraw_;              // the coming redraw, when one is due
  QElapsedTimer sinceRedraw_;  // real time since the last redraw began
};
