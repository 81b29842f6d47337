#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

// One line of the read-out box, in its colour: the time, then one line per chart line, each led by
// a sample of the line's colour.
struct TReadoutLine {
  QString Text;
  QColor Colour;
};

// A transparent layer over the chart for what follows the mouse: the thin vertical cursor with its
// box of values, and the rectangle of a zoom being drawn. Painting it costs a blit of the chart's
// ready picture below plus a few lines and texts, never a redraw of the chart's lines; and as a
// widget of its own it stays out of every printed or rendered picture of the chart.
class TReadout : public QWidget {
 public:
  explicit TReadout(QWidget* parent);

  // The cursor at pixel column x within `plotArea`, with the box's lines (the first one black).
  void ShowCursor(int x, const QRect& plotArea, std::vector<TReadoutLine> lines);
  void HideCursor();
  bool CursorShown() const { return cursorShown_; }
  int CursorX() const { return cursorX_; }
  const std::vector<TReadoutLine>& Lines() const { return lines_; }
  QRect BoxRect() const { return box_; }  // where the box stands, in this widget's pixels

  void ShowBand(const QRect& band);  // the zoom rectangle being drawn
  void HideBand();
  QRect Band() const { return band_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect CursorArea() const;  // what the cursor and the box cover
  void Refresh();

  bool cursorShown_ = false;
  int cursorX_ = 0;
  QRect plotArea_;
  QRect box_;
  std::vector<TReadoutLine> lines_;
  QRect band_;
};
