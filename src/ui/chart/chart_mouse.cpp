/*
 * Turns the plot's raw mouse and wheel events into zoom, scroll, undo and read-out actions on the
 * chart. All state sits in `gesture_`, `pressedAt_`, `startView_` and `startPerPixel_`: a press
 * inside the plot area starts one gesture, moves update it, and the release of the same button
 * ends it. Every pixel-to-value conversion goes through `TChart::DrawnSpan` rather than
 * QCustomPlot's axes, so conversions match the view the chart will show next. Each change goes to
 * the chart as a `ZoomTo` or `UndoZoom` call.
 */
#include "ui/chart/chart_mouse.h"

#include <qcustomplot.h>

#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

#include "ui/chart/chart.h"
#include "ui/chart/readout.h"

namespace {

constexpr TAxis kAxes[2] = {TAxis::Bottom, TAxis::Left};

}  // namespace

TChartMouse::TChartMouse(TChart& chart, QCustomPlot& plot, TReadout& readout)
    : QObject(&chart), chart_(chart), plot_(plot), readout_(readout) {
  plot_.setMouseTracking(true);  // moves without a button, for the read-out
  plot_.installEventFilter(this);
}

QRect TChartMouse::PlotArea() const { return plot_.axisRect()->rect(); }

double TChartMouse::ValueAt(int axis, QPoint pixel) const {
  const TSpan drawn = chart_.DrawnSpan(kAxes[axis]);
  const QRect area = PlotArea();
  // QCustomPlot's own mapping: left to right over the width, bottom to top over the height.
  const double share = axis == 0 ? double(pixel.x() - area.left()) / std::max(1, area.width())
                                 : double(area.bottom() - pixel.y()) / std::max(1, area.height());
  // Example: drawn 10..30, area left 50 and width 200, pixel x 150 gives share 0.5 and value 20;
  // `std::max(1, …)` keeps an empty area from dividing by zero.
  return drawn.Min + share * (drawn.Max - drawn.Min);
}

double TChartMouse::UnitsPerPixel(int axis) const {
  const TSpan drawn = chart_.DrawnSpan(kAxes[axis]);
  const QRect area = PlotArea();
  return (drawn.Max - drawn.Min) / std::max(1, axis == 0 ? area.width() : area.height());
}

bool TChartMouse::eventFilter(QObject* watched, QEvent* event) {
  // Events of any other object pass through untouched.
  if (watched != &plot_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      // A double click counts as a press, so the second click of a fast pair can still begin a
      // gesture; returning true keeps QCustomPlot's own mouse handling from ever seeing these
      // events.
      Press(static_cast<QMouseEvent&>(*event));
      return true;
    case QEvent::MouseMove:
      Move(static_cast<QMouseEvent&>(*event));
      return true;
    case QEvent::MouseButtonRelease:
      Release(static_cast<QMouseEvent&>(*event));
      return true;
    case QEvent::Wheel:
      Wheel(static_cast<QWheelEvent&>(*event));
      return true;
    case QEvent::Leave:
      readout_.HideCursor();
      return false;
    case QEvent::Resize:
      // The read-out overlay is kept covering the whole plot widget; returning false lets the plot
      // resize as usual.
      readout_.setGeometry(plot_.rect());
      return false;
    default:
      return false;
  }
}

void TChartMouse::Press(QMouseEvent& event) {
  const QPoint at = event.position().toPoint();
  // A second button pressed during a gesture, or a press outside the plot area, is ignored; a
  // middle press only records `pressedAt_` and starts nothing.
  if (gesture_ != TGesture::None || !PlotArea().contains(at)) return;
  pressedAt_ = at;
  if (event.button() == Qt::LeftButton) {
    gesture_ = TGesture::Zoom;
  } else if (event.button() == Qt::RightButton) {
    gesture_ = TGesture::Scroll;
    for (int a = 0; a < 2; ++a) {
      // The view and scale at the press are kept, so each move is computed from the press rather
      // than added to the last move, and rounding does not build up.
      startView_[a] = {chart_.ShownMinimum(kAxes[a]), chart_.ShownMaximum(kAxes[a])};
      startPerPixel_[a] = UnitsPerPixel(a);
    }
  }
}

void TChartMouse::Move(QMouseEvent& event) {
  const QPoint at = event.position().toPoint();
  if (gesture_ == TGesture::Zoom) {
    // The rectangle stays inside the plot area, as the zoom it stands for.
    const QRect area = PlotArea();
    const QPoint end(std::clamp(at.x(), area.left(), area.right()),
                     std::clamp(at.y(), area.top(), area.bottom()));
    readout_.ShowBand(QRect(pressedAt_, end));
  } else if (gesture_ == TGesture::Scroll) {
    // The values that were under the mouse at the press stay under it.
    const QPoint moved = at - pressedAt_;
    // Screen y grows downwards, hence the opposite signs: a move 10 px to the right at 0.001 days
    // per pixel shifts the time view by -0.01, so the data follow the mouse.
    const double shift[2] = {-moved.x() * startPerPixel_[0], moved.y() * startPerPixel_[1]};
    for (int a = 0; a < 2; ++a)
      chart_.ZoomTo(kAxes[a], startView_[a].Min + shift[a], startView_[a].Max + shift[a]);
  }
  FollowWithCursor(at);
}

void TChartMouse::Release(QMouseEvent& event) {
  if (gesture_ == TGesture::Zoom && event.button() == Qt::LeftButton) {
    const QRect area = PlotArea();
    const QPoint at = event.position().toPoint();
    const QPoint end(std::clamp(at.x(), area.left(), area.right()),
                     std::clamp(at.y(), area.top(), area.bottom()));
    readout_.HideBand();
    // The drag is classified on the raw release point, while the zoom below uses the point clamped
    // to the plot area.
    switch (ClassifyDrag(pressedAt_, at)) {
      case TDrag::Zoom:
        chart_.ZoomTo(TAxis::Bottom, ValueAt(0, pressedAt_), ValueAt(0, end));
        // End comes first here because the lower pixel holds the smaller value; `ZoomTo` swaps
        // reversed limits anyway.
        chart_.ZoomTo(TAxis::Left, ValueAt(1, end), ValueAt(1, pressedAt_));
        break;
      case TDrag::Undo:
        chart_.UndoZoom();
        break;
      case TDrag::None:
        break;
    }
    // Only the release of the button that began the gesture ends it.
    gesture_ = TGesture::None;
  } else if (gesture_ == TGesture::Scroll && event.button() == Qt::RightButton) {
    gesture_ = TGesture::None;
  }
}

void TChartMouse::Wheel(QWheelEvent& event) {
  const QPoint at = event.position().toPoint();
  const int steps = event.angleDelta().y();
  if (!PlotArea().contains(at) || steps == 0) return;
  // Ctrl picks the temperature axis (index 1); otherwise the wheel zooms time.
  const int a = event.modifiers() & Qt::ControlModifier ? 1 : 0;
  const TSpan shown{chart_.ShownMinimum(kAxes[a]), chart_.ShownMaximum(kAxes[a])};
  const TSpan next = ScaledAbout(shown, ValueAt(a, at), WheelFactor(steps), kMinSpan[a], kMaxSpan[a]);
  chart_.ZoomTo(kAxes[a], next.Min, next.Max);
  FollowWithCursor(at);
}

void TChartMouse::FollowWithCursor(QPoint at) {
  const QRect area = PlotArea();
  if (!area.contains(at)) {
    readout_.HideCursor();
    return;
  }
  readout_.setGeometry(plot_.rect());
  // Raised each time so the read-out stays above anything the plot has drawn since.
  readout_.raise();
  readout_.ShowCursor(at.x(), area, chart_.ReadoutLines(ValueAt(0, at)));
}
