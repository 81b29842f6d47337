#include "ui/chart/readout.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int kPadding = 4;
constexpr int kGap = 8;      // between the cursor and its box
constexpr int kSwatch = 14;  // the sample of a line's colour before its value, and the room after it

// Light line colours (yellow, lime, aqua, white) are written darker on the light box, so every
// value stays readable; the sample before it shows the colour itself.
QColor TextColour(const QColor& line) {
  const double luminance = 0.299 * line.red() + 0.587 * line.green() + 0.114 * line.blue();
  return luminance > 140 ? line.darker(200) : line;
}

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
  for (std::size_t i = 0; i < lines_.size(); ++i)
    width = std::max(width, metrics.horizontalAdvance(lines_[i].Text) + (i > 0 ? kSwatch + 4 : 0));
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
  const int left = box_.left() + kPadding;
  int top = box_.top() + kPadding;
  for (std::size_t i = 0; i < lines_.size(); ++i, top += metrics.height()) {
    const TReadoutLine& l = lines_[i];
    int x = left;
    if (i > 0) {  // a line's value: its colour's sample first
      painter.fillRect(QRect(x, top + metrics.height() / 2 - 1, kSwatch, 3), l.Colour);
      x += kSwatch + 4;
    }
    painter.setPen(TextColour(l.Colour));
    painter.drawText(x, top + metrics.ascent(), l.Text);
  }
}
