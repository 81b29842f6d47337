#include "ui/chart/line_plottable.h"

#include <cmath>

#include "ui/chart/axis_tickers.h"
#include "ui/chart/column_vertices.h"

namespace {

// Cuts segment a-b to `r` (Liang-Barsky); false when nothing of it lies inside. Keeps far-away
// neighbours of the view (a point a month off screen) from handing the rasteriser huge
// coordinates.
bool ClipSegment(const QRectF& r, QPointF& a, QPointF& b) {
  const double dx = b.x() - a.x();
  const double dy = b.y() - a.y();
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > t1) return false;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return false;
      if (t < t1) t1 = t;
    }
  }
  const QPointF start = a;
  if (t0 > 0) a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
  if (t1 < 1) b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
  return true;
}

// A column drawn as a bar holds at least this many points. The zigzag of fewer (a zoom of five to
// ten points a pixel column) leaves holes between its strokes that a filled bar would cover.
constexpr std::size_t kBarPoints = 12;

// `r` with its edges on the nearest whole pixels.
QRectF Snapped(const QRectF& r) {
  return QRectF(QPointF(std::round(r.left()), std::round(r.top())),
                QPointF(std::round(r.right()), std::round(r.bottom())));
}

}  // namespace

TLinePlottable::TLinePlottable(QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPAbstractPlottable(keyAxis, valueAxis) {
  setSelectable(QCP::stNone);
  setBrush(Qt::NoBrush);
}

double TLinePlottable::selectTest(const QPointF&, bool, QVariant*) const { return -1; }

QCPRange TLinePlottable::getKeyRange(bool& foundRange, QCP::SignDomain) const {
  foundRange = !points_.Empty();
  if (!foundRange) return QCPRange();
  return QCPRange(KeyOfDays(points_.MinX()), KeyOfDays(points_.MaxX()));
}

QCPRange TLinePlottable::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const {
  foundRange = !points_.Empty();
  if (!foundRange) return QCPRange();
  return QCPRange(points_.MinY(), points_.MaxY());
}

void TLinePlottable::draw(QCPPainter* painter) {
  QCPAxis* keyAxis = mKeyAxis.data();
  QCPAxis* valueAxis = mValueAxis.data();
  if (!keyAxis || !valueAxis || points_.Size() < 2) return;

  // Both axes are linear: pixel = origin + (value - low) * scale.
  const QCPRange keys = keyAxis->range();
  const double xLo = DaysOfKey(keys.lower);
  const double xHi = DaysOfKey(keys.upper);
  const double pxLo = keyAxis->coordToPixel(keys.lower);
  const double pxPerDay = (keyAxis->coordToPixel(keys.upper) - pxLo) / (xHi - xLo);
  const QCPRange values = valueAxis->range();
  const double pyLo = valueAxis->coordToPixel(values.lower);
  const double pyPerUnit = (valueAxis->coordToPixel(values.upper) - pyLo) / (values.upper - values.lower);
  if (!(pxPerDay > 0) || !std::isfinite(pyPerUnit)) return;

  // Columns one device pixel wide: on a printer the same drawing resolves its finer pixels.
  const QTransform toDevice = painter->deviceTransform();
  const double devicePerUnit = std::hypot(toDevice.m11(), toDevice.m12()) * deviceScale_;
  const TColumnGrid grid{xLo, pxPerDay * (devicePerUnit > 0 ? devicePerUnit : 1)};

  const TIndexRange range = VisibleRange(points_, xLo, xHi);
  columns_.clear();
  PixelColumns(points_, range.First, range.End, grid, columns_);

  const double margin = mPen.widthF() + 2;
  const QRectF bounds = QRectF(clipRect()).adjusted(-margin, -margin, margin, margin);
  auto pixelY = [&](double y) { return pyLo + (y - values.lower) * pyPerUnit; };
  auto pixel = [&](std::size_t i) {
    return QPointF(pxLo + (points_.X(i) - xLo) * pxPerDay, pixelY(points_.Y(i)));
  };
  segments_.clear();
  bars_.clear();
  bool started = false;
  QPointF previous;
  auto lineTo = [&](const QPointF& p) {
    QPointF a = previous, b = p;
    if (started && ClipSegment(bounds, a, b)) segments_.emplace_back(a, b);
    previous = p;
    started = true;
  };
  // A column of kBarPoints or more whose points go up and down over more than two pen widths is
  // drawn as a bar: its zigzag covers the band from its first to its last point's x (widened by
  // half the pen) and from its lowest to its highest y, and a filled rectangle costs a fraction of
  // stroking tall antialiased segments. A column running one way keeps its segments.
  const double halfPen = mPen.widthF() / 2;
  const double barHeight = 2 * mPen.widthF();
  double barTop = 0, barBottom = 0;  // the previous column's bar, when it was one
  bool previousIsBar = false;
  for (const TColumn& column : columns_) {
    if (column.End - column.First >= kBarPoints) {
      const TMinMax& m = column.Extremes;
      const bool turns = (m.LoAt != column.First && m.LoAt != column.End - 1) ||
                         (m.HiAt != column.First && m.HiAt != column.End - 1);
      const double top = pixelY(m.Hi), bottom = pixelY(m.Lo);
      const double low = std::min(top, bottom), high = std::max(top, bottom);
      if (turns && high - low >= barHeight) {
        const QPointF first = pixel(column.First), last = pixel(column.End - 1);
        // Two neighbouring bars cover the step between them when each end lies in both bars.
        const bool covered = previousIsBar && started && previous.y() >= low && previous.y() <= high &&
                             first.y() >= barTop && first.y() <= barBottom;
        if (!covered) lineTo(first);
        const QRectF bar =
            QRectF(QPointF(first.x() - halfPen, low), QPointF(last.x() + halfPen, high)).intersected(bounds);
        if (!bar.isEmpty()) bars_.push_back(bar);
        previous = last;
        previousIsBar = true;
        barTop = low;
        barBottom = high;
        continue;
      }
    }
    previousIsBar = false;
    vertices_.clear();
    AppendVertices(column, vertices_);
    for (std::size_t i : vertices_) lineTo(pixel(i));
  }

  applyDefaultAntialiasingHint(painter);
  // Bars and steep segments through the own coverage map where the result lands on pixels one to
  // one: a raster device (the screen's buffer), no rotation, antialiased flat-capped solid lines.
  const QPaintEngine* engine = painter->paintEngine();
  if (engine && engine->type() == QPaintEngine::Raster && deviceScale_ == 1 &&
      painter->testRenderHint(QPainter::Antialiasing) && toDevice.type() <= QTransform::TxScale &&
      mPen.style() == Qt::SolidLine && mPen.capStyle() == Qt::FlatCap &&
      (!segments_.empty() || !bars_.empty())) {
    DrawCovered(painter, toDevice);
  } else if (!bars_.empty()) {
    // Bars on whole device pixels without antialiasing: the raster engine fills those as plain
    // spans, many times faster than antialiased edges, and a bar edge moves by under a pixel.
    bool invertible = false;
    const QTransform toLogical = toDevice.inverted(&invertible);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    for (const QRectF& bar : bars_) {
      const QRectF snapped = Snapped(toDevice.mapRect(bar));
      painter->fillRect(invertible ? toLogical.mapRect(snapped) : bar, mPen.color());
    }
    painter->restore();
  }
  painter->setPen(mPen);
  painter->setBrush(Qt::NoBrush);
  painter->drawLines(segments_.data(), int(segments_.size()));
}

void TLinePlottable::DrawCovered(QCPPainter* painter, const QTransform& toDevice) {
  // The map spans what the painter lets through (QCustomPlot widens the clip beyond clipRect()).
  const QRectF clip = painter->hasClipping() ? painter->clipBoundingRect() : QRectF(clipRect());
  const QRect area = toDevice.mapRect(clip).toAlignedRect();
  if (area.isEmpty()) return;
  ResetCoverage(strokes_, area.width(), area.height());
  const double width = mPen.isCosmetic() ? std::max(1.0, mPen.widthF()) : mPen.widthF() * toDevice.m11();
  const QPointF origin = area.topLeft();
  // A bar covers its pixels fully, as its plain fill does; covering them in the map spares the
  // painter a span call for each row of every bar, a few pixels wide each.
  for (const QRectF& bar : bars_) {
    const QRectF d = Snapped(toDevice.mapRect(bar)).translated(-origin);
    FillCoverage(strokes_, int(d.left()), int(d.top()), int(d.right()), int(d.bottom()));
  }
  std::size_t kept = 0;
  for (const QLineF& s : segments_) {
    const QPointF a = toDevice.map(s.p1()) - origin, b = toDevice.map(s.p2()) - origin;
    if (toDevice.m11() == toDevice.m22() && IsSteep(a.x(), a.y(), b.x(), b.y()))
      AddSteepStroke(strokes_, a.x(), a.y(), b.x(), b.y(), width);
    else
      segments_[kept++] = s;
  }
  segments_.resize(kept);
  if (strokes_.Left >= strokes_.Right) return;

  QRgb shades[256];
  const QColor colour = mPen.color();
  for (int a = 0; a < 256; ++a)
    shades[a] = qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), colour.alpha() * a / 255));
  if (layer_.size() != area.size()) layer_ = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
  const QRect touched(strokes_.Left, strokes_.Top, strokes_.Right - strokes_.Left,
                      strokes_.Bottom - strokes_.Top);
  for (int y = touched.top(); y <= touched.bottom(); ++y) {
    const std::uint8_t* alpha = strokes_.Alpha.data() + std::size_t(y) * std::size_t(area.width());
    QRgb* out = reinterpret_cast<QRgb*>(layer_.scanLine(y));
    for (int x = touched.left(); x <= touched.right(); ++x) out[x] = shades[alpha[x]];
  }
  painter->save();
  painter->setWorldTransform(toDevice.inverted(), true);  // from here on, device pixels
  painter->drawImage(area.topLeft() + touched.topLeft(), layer_, touched);
  painter->restore();
}

void TLinePlottable::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
  applyDefaultAntialiasingHint(painter);
  painter->setPen(mPen);
  const double y = rect.center().y();
  painter->drawLine(QLineF(rect.left(), y, rect.right(), y));
}
