#pragma once

#include <qcustomplot.h>

#include <vector>

#include "points/point_store.h"
#include "ui/chart/column_vertices.h"
#include "ui/chart/steep_strokes.h"

// One channel line inside QCustomPlot. It keeps every point (TPointStore) and draws per device
// pixel column only the points that change the picture (PixelColumns, AppendVertices), as separate segments:
// QCPGraph walks every point and strokes one polyline, whose wide-pen stroking of a zigzag costs
// far more than the same picture as short segments. Deriving from QCPAbstractPlottable is what
// lets the line take part in QCustomPlot's layers, clipping and legend.
class TLinePlottable : public QCPAbstractPlottable {
  Q_OBJECT
 public:
  TLinePlottable(QCPAxis* keyAxis, QCPAxis* valueAxis);

  TPointStore& Points() { return points_; }
  const TPointStore& Points() const { return points_; }

  // Device pixels per painter unit beyond the painter's own transform, for drawings recorded
  // into a picture that is replayed on a finer device.
  void SetDeviceScale(double scale) { deviceScale_ = scale; }

  double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details = nullptr) const override;
  QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
  QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                         const QCPRange& inKeyRange = QCPRange()) const override;

 protected:
  void draw(QCPPainter* painter) override;
  void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

 private:
  // Draws bars_ and the steep ones of segments_ through strokes_ and keeps only the others in
  // segments_.
  void DrawCovered(QCPPainter* painter, const QTransform& toDevice);

  TPointStore points_;
  double deviceScale_ = 1;
  // Scratch of the last redraw, kept to avoid reallocating.
  std::vector<TColumn> columns_;
  std::vector<std::size_t> vertices_;
  std::vector<QLineF> segments_;
  std::vector<QRectF> bars_;
  TStrokeCoverage strokes_;
  QImage layer_;
};
