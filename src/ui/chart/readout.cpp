#include "ui/chart/readout.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int kPadding = 4;
constexpr int kGap = 8;  // between the cursor and its box

}  // namespace

TReadout::TReadout(QWidget* parent) : QWidget(parent) {
  // The chart below keeps every mouse event; this layer only shows.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  hide();
}

QRect TReadout::CursorArea() const {
  if (!cursorShown_) return QRect();
  return QRect(cursorX_, plotArea_.top(), 1, plotArea_.height()).united(box_.adjusted(-1, -1, 1, 1));
}

void TReadout::ShowCursor(int x, const QRect& plotArea, std::vector<TReadoutLine> lines) {
  const QRect before = CursorArea();
  cursorShown_ = true;
  cursorX_ = x;
  plotArea_ = plotArea;
  lines_ = std::move(lines);
  const QFontMetrics metrics(font());
  int width = 0;
  for (const TReadoutLine& l : lines_) width = std::max(width, metrics.horizontalAdvance(l.Text));
  const QSize size(width + 2 * kPadding, int(lines_.size()) * metrics.height() + 2 * kPadding);
  // Right of the cursor at the top of the plot area; left of it where the right side has no room.
  int left = x + kGap;
  if (left + size.width() > plotArea.right() && x - kGap - size.width() >= plotArea.left())
    left = x - kGap - size.width();
  box_ = QRect(QPoint(left, plotArea.top() + kGap), size);
  update(before.united(CursorArea()));
  Refresh();
}

void TReadout::HideCursor() {
  if (!cursorShown_) return;
  update(CursorArea());
  cursorShown_ = false;
  Refresh();
}

void TReadout::ShowBand(const QRect& band) {
  update(band_.adjusted(-1, -1, 1, 1));
  band_ = band.normalized();
  update(band_.adjusted(-1, -1, 1, 1));
  Refresh();
}

void TReadout::HideBand() {
  update(band_.adjusted(-1, -1, 1, 1));
  band_ = QRect();
  Refresh();
}

void TReadout::Refresh() {
  const bool wanted = cursorShown_ || !band_.isNull();
  if (wanted != isVisible()) setVisible(wanted);
}

void TReadout::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!band_.isNull()) {
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(band_);
  }
  if (!cursorShown_) return;
  painter.setPen(QPen(Qt::darkGray, 1));
  painter.drawLine(cursorX_, plotArea_.top(), cursorX_, plotArea_.bottom());
  painter.setPen(QPen(Qt::gray, 1));
  painter.setBrush(QColor(255, 255, 240));
  painter.drawRect(box_.adjusted(0, 0, -1, -1));
  const QFontMetrics metrics(font());
  int y = box_.top() + kPadding + metrics.ascent();
  for (const TReadoutLine& l : lines_) {
    painter.setPen(l.Colour);
    painter.drawText(box_.left() + kPadding, y, l.Text);
    y += metrics.height();
  }
}
