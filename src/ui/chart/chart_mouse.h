#pragma once

#include <QObject>
#include <QPoint>

#include "ui/chart/view.h"

class QCustomPlot;
class QMouseEvent;
class QWheelEvent;
class TChart;
class TReadout;

// The chart's mouse: over the plot area a left-button drag towards the lower right zooms both axes
// to the rectangle drawn, any other left drag undoes the zoom; a right-button drag moves both axes
// with the mouse; the wheel zooms the time axis about the mouse (with Ctrl the temperature axis);
// and a still button-less mouse shows the read-out cursor. Only events call it: a still mouse
// costs nothing.
class TChartMouse : public QObject {
 public:
  TChartMouse(TChart& chart, QCustomPlot& plot, TReadout& readout);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class TGesture { None, Zoom, Scroll };
  QRect PlotArea() const;
  // The value at a pixel of the plot area, on the view being shown (not the last drawing's axes,
  // which lag behind a burst of events by up to a frame).
  double ValueAt(int axis, QPoint pixel) const;
  double UnitsPerPixel(int axis) const;  // positive: rightwards and upwards
  void Press(QMouseEvent& event);
  void Move(QMouseEvent& event);
  void Release(QMouseEvent& event);
  void Wheel(QWheelEvent& event);
  void FollowWithCursor(QPoint at);

  TChart& chart_;
  QCustomPlot& plot_;
  TReadout& readout_;
  TGesture gesture_ = TGesture::None;
  QPoint pressedAt_;
  TSpan startView_[2];         // the view when the scroll began
  double startPerPixel_[2]{};  // and its scale
};
