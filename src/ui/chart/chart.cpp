#include "ui/chart/chart.h"

#include <qcustomplot.h>

#include <QLocale>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "frame/date_time.h"
#include "frame/texts.h"
#include "ui/chart/auto_range.h"
#include "ui/chart/axis_tickers.h"
#include "ui/chart/chart_mouse.h"
#include "ui/chart/line_plottable.h"

namespace {

constexpr int kLines = 9;
constexpr double kLinePenWidth = 2;
// Half the span an axis shows around a single value (all counted values equal, or a manual
// range of zero width): one degree, one minute.
constexpr double kFlatHalfSpan[2] = {1.0 / 1440, 1.0};
// The left axis runs from 2 % to 98 % of the plot height.
constexpr double kLeftAxisMargin = 0.02;
const char* const kMinimumRefused = "Axis Minimum Value must be <= Maximum";
const char* const kMaximumRefused = "Axis Maximum Value must be >= Minimum";

int Index(TAxis axis) { return axis == TAxis::Bottom ? 0 : 1; }

QColor ToQColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// A reading as the instruments give it: one decimal, more only where the value has them.
QString ValueText(double y) {
  int decimals = 1;
  while (decimals < 3 && std::abs(std::round(y * std::pow(10, decimals)) - y * std::pow(10, decimals)) > 1e-6)
    ++decimals;
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(y, 'f', decimals);
}

QPen LinePen(TColor colour) {
  // Flat caps: the separate segments of a line then cover what one polyline through them covers.
  return QPen(ToQColor(colour), kLinePenWidth, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin);
}

}  // namespace

TChart::TChart(QWidget* parent) : QWidget(parent), plot_(new QCustomPlot(this)) {
  resize(641, 369);
  plot_->setGeometry(rect());

  // No fill of the chart's own: the window face colour shows through.
  plot_->setBackground(palette().brush(QPalette::Window));
  plot_->setAutoAddPlottableToLegend(false);

  // Fonts sized in pixels of the chart's layout, not in points: printing lays the chart out at
  // its screen size and scales it to the page, where a point size would be resolved a second
  // time at the printer's resolution.
  auto fontOf = [this](double points, bool bold = false) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(std::max(1, int(std::lround(points * logicalDpiY() / 72.0))));
    f.setBold(bold);
    return f;
  };
  const QFont text = fontOf(8);
  titleLines_ = {QStringLiteral("Temperature graph")};
  plot_->plotLayout()->insertRow(0);
  title_ = new QCPTextElement(plot_, titleLines_.join(QLatin1Char('\n')), fontOf(10, true));
  plot_->plotLayout()->addElement(0, 0, title_);
  for (QCPAxis* axis : plot_->axisRect()->axes()) {
    axis->setLabelFont(text);
    axis->setSelectedLabelFont(text);
    axis->setTickLabelFont(text);
    axis->setSelectedTickLabelFont(text);
  }
  plot_->legend->setFont(text);
  plot_->legend->setSelectedFont(text);

  plot_->xAxis->setLabel(QStringLiteral("Time"));
  plot_->xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new TTimeTicker));
  plot_->xAxis->setTickLabelRotation(-90);  // written upwards
  plot_->yAxis->setLabel(QStringLiteral("Temperature [C]"));
  plot_->yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new TTemperatureTicker));
  manual_ = {TLimits{0, 1}, TLimits{0, 100}};
  lastAutomatic_ = manual_;

  // Creation order is drawing order: the lines, then Series10, Series12 and Series11 on top.
  for (int k = 0; k < kLines; ++k) {
    auto* line = new TLinePlottable(plot_->xAxis, plot_->yAxis);
    colours_[k] = kStartColours[k];
    line->setPen(LinePen(colours_[k]));
    line->setName(QStringLiteral("Kana\u0142 %1").arg(k + 1));
    line->setVisible(false);
    lines_[k] = line;
  }
  for (int id : {kStartShape, kStopShape, kTemperatureShape}) {
    TShape& shape = *ShapeAt(id);
    shape.Vertical = id != kTemperatureShape;
    shape.Align = id == kStartShape ? Qt::AlignLeft : id == kStopShape ? Qt::AlignRight : Qt::AlignHCenter;
    shape.Text = id == kStartShape  ? QStringList{QStringLiteral("Start")}
                 : id == kStopShape ? QStringList{QString(), QString(), QStringLiteral("Stop")}
                                    : QStringList{};
    shape.Line = new QCPItemLine(plot_);
    shape.Line->setPen(QPen(shape.Vertical ? Qt::red : Qt::black, 1));
    // Aliased, so the 1-pixel line covers one pixel column or row in its pure colour instead of
    // two in a pale blend.
    shape.Line->setAntialiased(false);
    shape.Label = new QCPItemText(plot_);
    shape.Label->setFont(text);  // Arial 8 point
    shape.Label->setColor(Qt::black);
    shape.Label->setPen(Qt::NoPen);
    shape.Label->setBrush(Qt::NoBrush);
    shape.Label->setTextAlignment(shape.Align);
    shape.Label->setPadding(QMargins(3, 0, 3, 0));
    PlaceShape(shape);
  }
  plot_->legend->setVisible(false);
  // The legend stands right of the plot area, clear of the lines, at the top of a column of its
  // own that the layout holds only while the legend is shown.
  plot_->axisRect()->insetLayout()->take(plot_->legend);
  legendColumn_ = new QCPLayoutGrid;
  legendColumn_->setParent(plot_);
  legendColumn_->setMargins(QMargins(6, 0, 6, 0));
  auto* tops = new QCPMarginGroup(plot_);  // the legend's top level with the plot area's
  legendColumn_->setAutoMargins(QCP::msTop);
  legendColumn_->setMarginGroup(QCP::msTop, tops);
  plot_->axisRect()->setMarginGroup(QCP::msTop, tops);
  legendColumn_->addElement(0, 0, plot_->legend);
  legendColumn_->addElement(1, 0, new QCPLayoutElement(plot_));  // takes the height below it
  legendColumn_->setRowStretchFactor(0, 0.001);
  legendColumn_->setVisible(false);

  // Axes and legend are brought up to date right before every redraw, so a burst of changes
  // costs one computation.
  connect(plot_, &QCustomPlot::beforeReplot, this, [this] {
    sinceRedraw_.start();
    PrepareDraw();
  });
  readout_ = new TReadout(plot_);
  readout_->setFont(text);
  readout_->setGeometry(plot_->rect());
  mouse_ = new TChartMouse(*this, *plot_, *readout_);

  redraw_.setSingleShot(true);
  connect(&redraw_, &QTimer::timeout, this, [this] { plot_->replot(QCustomPlot::rpRefreshHint); });
  Changed();
}

TChart::~TChart() = default;

void TChart::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  plot_->setGeometry(rect());
}

// One redraw for all the changes of an event-loop turn, and at most one a frame: readings that come
// faster than the eye can follow (a burst after a stall, an accelerated run) do not redraw for each.
void TChart::Changed() {
  if (redraw_.isActive()) return;
  constexpr qint64 kFrameMs = 40;
  const qint64 since = sinceRedraw_.isValid() ? sinceRedraw_.elapsed() : kFrameMs;
  redraw_.start(int(std::max<qint64>(0, kFrameMs - since)));
}

TLinePlottable* TChart::LineAt(int line) const {
  return line >= 1 && line <= kLines ? lines_[line - 1] : nullptr;
}

TChart::TShape* TChart::ShapeAt(int shape) {
  return shape >= kStartShape && shape <= kStopShape ? &shapes_[shape - kStartShape] : nullptr;
}

const TChart::TShape* TChart::ShapeAt(int shape) const {
  return shape >= kStartShape && shape <= kStopShape ? &shapes_[shape - kStartShape] : nullptr;
}

// ---- lines

void TChart::AddPoint(int line, double x, double y) {
  TLinePlottable* l = LineAt(line);
  if (!l || !std::isfinite(x) || !std::isfinite(y)) return;
  l->Points().Add(x, y);
  if (tap_) tap_->PointsAdded(line, &x, &y, 0, 1);
  Changed();
}

void TChart::AddPoints(int line, const void* x, const void* y, std::size_t stride, std::size_t n) {
  TLinePlottable* l = LineAt(line);
  if (!l || n == 0) return;
  l->Points().AddRun(static_cast<const unsigned char*>(x), static_cast<const unsigned char*>(y), stride, n);
  if (tap_) tap_->PointsAdded(line, x, y, stride, n);
  Changed();
}

void TChart::ClearLines() {
  KeepAutomaticLimits();
  // A view of the lines that were there means nothing for the next ones.
  EndView(TAxis::Bottom);
  EndView(TAxis::Left);
  for (TLinePlottable* l : lines_) l->Points().Clear();
  if (tap_) tap_->LinesCleared();
  Changed();
}

void TChart::SetLineVisible(int line, bool visible) {
  if (TLinePlottable* l = LineAt(line)) {
    KeepAutomaticLimits();
    l->setVisible(visible);
    legendStale_ = true;
    Changed();
  }
}

bool TChart::LineVisible(int line) const {
  const TLinePlottable* l = LineAt(line);
  return l && l->visible();
}

void TChart::SetLineColour(int line, TColor colour) {
  if (TLinePlottable* l = LineAt(line)) {
    colours_[line - 1] = colour;
    l->setPen(LinePen(colour));
    Changed();
  }
}

TColor TChart::LineColour(int line) const { return LineAt(line) ? colours_[line - 1] : TColor(0); }

void TChart::SetLineTitle(int line, const QString& title) {
  if (TLinePlottable* l = LineAt(line)) {
    l->setName(title);
    Changed();
  }
}

QString TChart::LineTitle(int line) const {
  const TLinePlottable* l = LineAt(line);
  return l ? l->name() : QString();
}

int TChart::PointCount(int line) const {
  const TLinePlottable* l = LineAt(line);
  return l ? int(l->Points().Size()) : 0;
}

QPointF TChart::Point(int line, int index) const {
  const TLinePlottable* l = LineAt(line);
  if (!l || index < 0 || std::size_t(index) >= l->Points().Size()) return QPointF();
  return QPointF(l->Points().X(index), l->Points().Y(index));
}

std::size_t TChart::LineBytes(int line) const {
  const TLinePlottable* l = LineAt(line);
  return l ? l->Points().Bytes() : 0;
}

// ---- titles

void TChart::SetTitle(const QString& text) {
  // A text with line breaks is a title of several lines, as a multi-line text property takes it.
  titleLines_ = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
  title_->setText(titleLines_.join(QLatin1Char('\n')));
  Changed();
}

void TChart::SetFirstTitleLine(const QString& text) {
  if (titleLines_.isEmpty())
    titleLines_.append(text);
  else
    titleLines_[0] = text;
  title_->setText(titleLines_.join(QLatin1Char('\n')));
  Changed();
}

QStringList TChart::TitleLines() const { return titleLines_; }

void TChart::SetAxisTitle(TAxis axis, const QString& text) {
  (axis == TAxis::Bottom ? plot_->xAxis : plot_->yAxis)->setLabel(text);
  Changed();
}

QString TChart::AxisTitle(TAxis axis) const {
  return (axis == TAxis::Bottom ? plot_->xAxis : plot_->yAxis)->label();
}

// ---- axes

TChart::TLimits TChart::LimitsInForce(TAxis axis) const {
  const int a = Index(axis);
  if (!automatic_[a]) return manual_[a];
  std::array<TSeriesExtent, kLines + 3> series;
  for (int k = 0; k < kLines; ++k) {
    const TPointStore& p = lines_[k]->Points();
    TSeriesExtent& s = series[k];
    s.Shown = lines_[k]->visible();
    s.HasPoints = !p.Empty();
    if (s.HasPoints) s = {s.Shown, true, p.MinX(), p.MaxX(), p.MinY(), p.MaxY()};
  }
  for (int k = 0; k < 3; ++k) {
    // A shape holds its two corners, and counts only while shown.
    const TShape& shape = shapes_[k];
    const TShapeCorners& c = shape.Corners;
    series[kLines + k] = {shape.Visible,        shape.Visible,        std::min(c.X0, c.X1),
                          std::max(c.X0, c.X1), std::min(c.Y0, c.Y1), std::max(c.Y0, c.Y1)};
  }
  const TExtent e =
      AutomaticExtent(series, axis == TAxis::Bottom ? TDirection::Horizontal : TDirection::Vertical);
  if (!e.Any) return lastAutomatic_[a];
  TLimits limits{e.Lo, e.Hi};
  if (!(e.Hi > e.Lo)) limits = {e.Lo - kFlatHalfSpan[a], e.Hi + kFlatHalfSpan[a]};
  lastAutomatic_[a] = limits;
  return limits;
}

// Notes the automatic limits in force before a change that may leave nothing to count, so that
// the axis then stays where it was.
void TChart::KeepAutomaticLimits() {
  for (TAxis axis : {TAxis::Bottom, TAxis::Left})
    if (automatic_[Index(axis)]) LimitsInForce(axis);
}

void TChart::SetAxisAutomatic(TAxis axis, bool automatic) {
  EndView(axis);
  const int a = Index(axis);
  if (automatic_[a] == automatic) return;
  if (!automatic) manual_[a] = LimitsInForce(axis);
  automatic_[a] = automatic;
  Changed();
}

bool TChart::AxisAutomatic(TAxis axis) const { return automatic_[Index(axis)]; }

QString TChart::SetAxisMinimum(TAxis axis, double v) {
  const TLimits now = LimitsInForce(axis);
  if (!std::isfinite(v) || !(v <= now.Max)) return QString::fromLatin1(kMinimumRefused);
  const int a = Index(axis);
  EndView(axis);
  automatic_[a] = false;
  manual_[a] = {v, now.Max};
  Changed();
  return QString();
}

QString TChart::SetAxisMaximum(TAxis axis, double v) {
  const TLimits now = LimitsInForce(axis);
  if (!std::isfinite(v) || !(v >= now.Min)) return QString::fromLatin1(kMaximumRefused);
  const int a = Index(axis);
  EndView(axis);
  automatic_[a] = false;
  manual_[a] = {now.Min, v};
  Changed();
  return QString();
}

void TChart::SetAxisRange(TAxis axis, double min, double max) {
  if (!std::isfinite(min) || !std::isfinite(max)) return;
  const int a = Index(axis);
  EndView(axis);
  automatic_[a] = false;
  manual_[a] = {std::min(min, max), std::max(min, max)};
  Changed();
}

double TChart::AxisMinimum(TAxis axis) const { return LimitsInForce(axis).Min; }
double TChart::AxisMaximum(TAxis axis) const { return LimitsInForce(axis).Max; }

// ---- the user's view

TChart::TLimits TChart::ShownLimits(TAxis axis) const {
  const std::optional<TLimits>& view = view_[Index(axis)];
  return view ? *view : LimitsInForce(axis);
}

void TChart::EndView(TAxis axis) {
  if (!view_[Index(axis)]) return;
  view_[Index(axis)].reset();
  Changed();
}

void TChart::ZoomTo(TAxis axis, double min, double max) {
  if (!std::isfinite(min) || !std::isfinite(max)) return;
  view_[Index(axis)] = TLimits{std::min(min, max), std::max(min, max)};
  Changed();
}

void TChart::UndoZoom() {
  EndView(TAxis::Bottom);
  EndView(TAxis::Left);
}

bool TChart::Zoomed(TAxis axis) const { return view_[Index(axis)].has_value(); }
double TChart::ShownMinimum(TAxis axis) const { return ShownLimits(axis).Min; }
double TChart::ShownMaximum(TAxis axis) const { return ShownLimits(axis).Max; }

TSpan TChart::DrawnSpan(TAxis axis) const {
  const int a = Index(axis);
  TLimits l = ShownLimits(axis);
  if (!(l.Max - l.Min > 1e-12 * std::max(1.0, std::abs(l.Min)))) {
    l = {l.Min - kFlatHalfSpan[a], l.Max + kFlatHalfSpan[a]};
  }
  if (axis == TAxis::Bottom) return {l.Min, l.Max};
  const double pad = (l.Max - l.Min) * kLeftAxisMargin / (1 - 2 * kLeftAxisMargin);
  return {l.Min - pad, l.Max + pad};
}

std::vector<TChart::TReading> TChart::ReadingsAt(double x) const {
  std::vector<TReading> readings;
  for (int k = 0; k < kLines; ++k) {
    if (!lines_[k]->visible()) continue;
    const TPointStore& points = lines_[k]->Points();
    if (const std::optional<std::size_t> i = NearestInTime(points, x))
      readings.push_back({k + 1, points.X(*i), points.Y(*i)});
  }
  return readings;
}

std::vector<TReadoutLine> TChart::ReadoutLines(double x) const {
  const QString when = readoutOrigin_
                           ? DateText(*readoutOrigin_ + x) + QLatin1Char(' ') + TimeText(*readoutOrigin_ + x)
                           : TimeText(x);
  std::vector<TReadoutLine> lines{{when, Qt::black}};
  for (const TReading& r : ReadingsAt(x))
    lines.push_back(
        {LineTitle(r.Line) + QStringLiteral(": ") + ValueText(r.Y), ToQColor(colours_[r.Line - 1])});
  return lines;
}

// ---- shapes

void TChart::PlaceShape(TShape& shape) {
  const TShapeCorners& c = shape.Corners;
  const double left = std::min(c.X0, c.X1), right = std::max(c.X0, c.X1);
  const double midX = (c.X0 + c.X1) / 2, midY = (c.Y0 + c.Y1) / 2;
  if (shape.Vertical) {
    shape.Line->start->setCoords(KeyOfDays(midX), c.Y0);
    shape.Line->end->setCoords(KeyOfDays(midX), c.Y1);
  } else {
    shape.Line->start->setCoords(KeyOfDays(c.X0), midY);
    shape.Line->end->setCoords(KeyOfDays(c.X1), midY);
  }
  // The text block is centred on the rectangle's middle height; left text starts just right of
  // the left edge, right text ends just left of the right edge, centred text sits on the middle.
  const double anchorX = shape.Align == Qt::AlignLeft ? left : shape.Align == Qt::AlignRight ? right : midX;
  shape.Label->position->setCoords(KeyOfDays(anchorX), midY);
  shape.Label->setPositionAlignment(shape.Align | Qt::AlignVCenter);
  shape.Label->setText(shape.Text.join(QLatin1Char('\n')));
  shape.Line->setVisible(shape.Visible);
  shape.Label->setVisible(shape.Visible);
}

void TChart::SetShapeCorner(int shape, double TShapeCorners::*corner, double v) {
  if (TShape* s = ShapeAt(shape)) {
    s->Corners.*corner = v;
    PlaceShape(*s);
    Changed();
  }
}

void TChart::SetShapeX0(int shape, double v) { SetShapeCorner(shape, &TShapeCorners::X0, v); }
void TChart::SetShapeX1(int shape, double v) { SetShapeCorner(shape, &TShapeCorners::X1, v); }
void TChart::SetShapeY0(int shape, double v) { SetShapeCorner(shape, &TShapeCorners::Y0, v); }
void TChart::SetShapeY1(int shape, double v) { SetShapeCorner(shape, &TShapeCorners::Y1, v); }

TShapeCorners TChart::ShapeCorners(int shape) const {
  const TShape* s = ShapeAt(shape);
  return s ? s->Corners : TShapeCorners{};
}

void TChart::SetShapeText(int shape, const QStringList& lines) {
  if (TShape* s = ShapeAt(shape)) {
    s->Text = lines;
    PlaceShape(*s);
    Changed();
  }
}

QStringList TChart::ShapeText(int shape) const {
  const TShape* s = ShapeAt(shape);
  return s ? s->Text : QStringList();
}

void TChart::SetShapeVisible(int shape, bool visible) {
  if (TShape* s = ShapeAt(shape)) {
    KeepAutomaticLimits();
    s->Visible = visible;
    PlaceShape(*s);
    Changed();
  }
}

bool TChart::ShapeVisible(int shape) const {
  const TShape* s = ShapeAt(shape);
  return s && s->Visible;
}

// ---- legend, drawing, printing

void TChart::SetLegendVisible(bool visible) {
  if (visible == legendVisible_) return;
  legendVisible_ = visible;
  plot_->legend->setVisible(visible);
  legendColumn_->setVisible(visible);
  QCPLayoutGrid* layout = plot_->plotLayout();
  if (visible) {
    layout->addElement(1, 1, legendColumn_);
    layout->setColumnStretchFactor(1, 0.001);  // only the width the legend needs
  } else {
    layout->take(legendColumn_);
    layout->simplify();
  }
  Changed();
}

bool TChart::LegendVisible() const { return legendVisible_; }

void TChart::PrepareDraw() {
  // A hidden widget gets its resize events only when shown; drawings before that use the size set.
  if (plot_->geometry() != rect()) plot_->setGeometry(rect());
  if (plot_->viewport() != plot_->rect()) plot_->setViewport(plot_->rect());
  plot_->setBackground(palette().brush(QPalette::Window));
  const TSpan x = DrawnSpan(TAxis::Bottom), y = DrawnSpan(TAxis::Left);
  plot_->xAxis->setRange(KeyOfDays(x.Min), KeyOfDays(x.Max));
  plot_->yAxis->setRange(y.Min, y.Max);
  if (legendStale_) {
    plot_->legend->clearItems();
    for (TLinePlottable* l : lines_)
      if (l->visible()) l->addToLegend();
    legendStale_ = false;
  }
}

void TChart::Draw(QCPPainter& painter, const QRect& target, double deviceScale, const QBrush& background) {
  PrepareDraw();
  plot_->setBackground(background);
  const int width = std::max(1, plot_->width());
  const int height = std::max(1, int(std::lround(double(width) * target.height() / target.width())));
  for (TLinePlottable* l : lines_) l->SetDeviceScale(deviceScale);
  painter.save();
  painter.setMode(QCPPainter::pmVectorized);
  painter.setMode(QCPPainter::pmNoCaching);
  painter.setMode(QCPPainter::pmNonCosmetic);  // hairlines scale with the drawing
  painter.translate(target.topLeft());
  painter.scale(double(target.width()) / width, double(target.height()) / height);
  plot_->toPainter(&painter, width, height);
  painter.restore();
  for (TLinePlottable* l : lines_) l->SetDeviceScale(1);
  plot_->setBackground(palette().brush(QPalette::Window));
}

void TChart::Render(QPainter& painter, const QRect& target) {
  if (target.width() <= 0 || target.height() <= 0) return;
  // QCustomPlot draws through its own painter class; a picture carries that drawing to any
  // painter, and the lines learn how fine the final device is, so they resolve its pixels.
  const QTransform& device = painter.deviceTransform();
  QPicture picture;
  {
    QCPPainter p(&picture);
    Draw(p, QRect(QPoint(0, 0), target.size()), std::hypot(device.m11(), device.m12()),
         palette().brush(QPalette::Window));
  }
  painter.drawPicture(target.topLeft(), picture);
}

QString TChart::PrintLandscape(QPrinter& printer) {
  const QPageLayout::Orientation previous = printer.pageLayout().orientation();
  printer.setPageOrientation(QPageLayout::Landscape);
  QString error;
  // Straight onto the printer, not through a picture: a picture's clip regions are lost on the
  // way to a printer, and with them everything QCustomPlot clips.
  QCPPainter painter;
  if (!printer.isValid()) {
    error = PrinterMissingText(printer.printerName());
  } else if (!painter.begin(&printer)) {
    const QString where =
        printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    error = PrintNotStartedText(where);
  } else {
    const QRect page(0, 0, printer.width(), printer.height());
    const QTransform& device = painter.deviceTransform();
    // Paper is white: the window face colour belongs to the screen.
    Draw(painter, page, std::hypot(device.m11(), device.m12()), Qt::white);
    if (!painter.end()) error = PrintFailedText();
  }
  printer.setPageOrientation(previous);
  return error;
}
