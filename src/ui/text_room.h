#pragma once

#include <QString>
#include <QStringList>

class QLineEdit;
class QWidget;

// Whether a control shows its text whole, measured in the rectangle Qt's style draws the text in.
// The windows ask for Arial and MS Sans Serif; what the machine gives for them can be wider than
// the fixed layout was drawn for, so the layout makes room where a text needs it.

// The texts a control shows: a label's, a button's or a check box's text, a group box's title,
// every entry of a combo box, a line edit's text. Empty for other widgets.
QStringList ShownTexts(const QWidget* w);

// Width and height of the area where `w` draws `text`, and what `text` needs of it.
struct TTextRoom {
  int Width = 0, Height = 0;          // given by the control
  int NeedWidth = 0, NeedHeight = 0;  // needed by the text
  bool Fits() const { return NeedWidth <= Width && NeedHeight <= Height; }
};
TTextRoom TextRoom(const QWidget* w, const QString& text);

// A line edit also needs its start in view: one that scrolled to its end hides the sign of a value.
bool ShowsWhole(const QWidget* w, const QString& text);

// Texts the program may later put into `w` (the other captions of a button, the highest channel
// number): FitTexts makes room for them too, so a caption change never cuts a text.
void SetLaterTexts(QWidget* w, const QStringList& texts);

// Gives every text control of `window` the room its texts need: first the control's own width as
// laid out, then more to the right up to the next control or the edge of its parent, then to the
// left likewise; where that is not enough, a smaller size of the same font. Starts from the layout
// as built each time, so it can run after every change of texts.
void FitTexts(QWidget* window);

// Marks a value field: its size stays, its font follows its readings.
void MakeValueField(QLineEdit* field);

// Puts a reading into a value field so that it is seen whole, start first: a smaller size of the
// field's font when the text is wider than the field.
void ShowWholeValue(QLineEdit* field, const QString& text);
