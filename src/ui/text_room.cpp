#include "ui/text_room.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

namespace {

const char* const kLaterTexts = "thermologLaterTexts";
const char* const kLaidOut = "thermologLaidOut";  // geometry as built
const char* const kBuiltFont = "thermologBuiltFont";
const char* const kValueField = "thermologValueField";  // sized by its readings, not by FitTexts

// Below this size a text is no longer worth reading: a text that needs a smaller one is cut instead.
constexpr double kSmallestPoint = 6.0;
// Free room kept between a grown control and its neighbour.
constexpr int kGap = 2;

// A button shows "&Connect" as "Connect" with the C underlined; "&&" is one "&".
QString WithoutMnemonic(const QString& text) {
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

int InkWidth(const QFontMetrics& fm, const QString& text) {
  if (text.isEmpty()) return 0;
  return std::max(fm.horizontalAdvance(text), fm.boundingRect(text).right() + 1);
}

QStyleOptionButton ButtonOption(const QAbstractButton* b, const QString& text) {
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = text;
  opt.icon = b->icon();
  opt.iconSize = b->iconSize();
  if (const auto* push = qobject_cast<const QPushButton*>(b)) {
    if (push->autoDefault()) opt.features |= QStyleOptionButton::AutoDefaultButton;
    if (push->isFlat()) opt.features |= QStyleOptionButton::Flat;
  }
  return opt;
}

TTextRoom RoomOfLabel(const QLabel* l, const QString& text) {
  const QRect area = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
  const QFontMetrics fm(l->font());
  return {area.width(), area.height(), InkWidth(fm, text), fm.height()};
}

TTextRoom RoomOfButton(const QAbstractButton* b, const QString& text) {
  const QStyleOptionButton opt = ButtonOption(b, text);
  const bool push = qobject_cast<const QPushButton*>(b) != nullptr;
  const QRect area =
      b->style()->subElementRect(push ? QStyle::SE_PushButtonContents : QStyle::SE_CheckBoxContents, &opt, b);
  const QFontMetrics fm(b->font());
  return {area.width(), area.height(), InkWidth(fm, WithoutMnemonic(text)), fm.height()};
}

TTextRoom RoomOfComboBox(const QComboBox* c, const QString& text) {
  QStyleOptionComboBox opt;
  opt.initFrom(c);
  opt.editable = c->isEditable();
  opt.frame = c->hasFrame();
  opt.iconSize = c->iconSize();
  opt.currentText = text;
  opt.subControls = QStyle::SC_All;
  const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
  // The entry's icon stands left of its text, 4 pixels apart; the text keeps 1 pixel each side.
  const int icon = c->count() > 0 && !c->itemIcon(0).isNull() ? c->iconSize().width() + 4 : 0;
  const QFontMetrics fm(c->font());
  return {field.width() - icon - 2, field.height(), InkWidth(fm, text), fm.height()};
}

TTextRoom RoomOfGroupBox(const QGroupBox* g, const QString& text) {
  QStyleOptionGroupBox opt;
  opt.initFrom(g);
  opt.text = text;
  opt.textAlignment = g->alignment();
  opt.lineWidth = 1;
  opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
  const QRect frame = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxFrame, g);
  // The title and the frame's top line must stand clear of the controls in the group: they begin below.
  int top = g->height();
  for (const QWidget* child : g->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    top = std::min(top, child->y());
  return {g->width() - label.left(), top, label.width(), std::max(label.bottom(), frame.top()) + 1};
}

TTextRoom RoomOfLineEdit(const QLineEdit* e, const QString& text) {
  QStyleOptionFrame opt;
  opt.initFrom(e);
  opt.rect = e->contentsRect();
  opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
  opt.midLineWidth = 0;
  opt.state |= QStyle::State_Sunken;
  const QRect area =
      e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).marginsRemoved(e->textMargins());
  // A line edit keeps 2 pixels each side free and needs one more for its cursor; above and below 1.
  const QFontMetrics fm(e->font());
  return {area.width() - 4, area.height() - 2, fm.horizontalAdvance(text) + 1, fm.height()};
}

QStringList LaterTexts(const QWidget* w) { return w->property(kLaterTexts).toStringList(); }

bool AllFit(const QWidget* w, const QStringList& texts) {
  return std::all_of(texts.begin(), texts.end(), [w](const QString& t) { return TextRoom(w, t).Fits(); });
}

// The part of the parent where a child may stand.
QRect ParentArea(const QWidget* parent) {
  if (qobject_cast<const QGroupBox*>(parent)) return parent->rect().adjusted(2, 0, -2, 0);
  if (const auto* frame = qobject_cast<const QFrame*>(parent)) return frame->contentsRect();
  return parent->rect();
}

bool IsContainer(const QWidget* w) {
  for (const QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!child->isWindow() && !child->objectName().startsWith(QStringLiteral("qt_"))) return true;
  return false;
}

QRect InWindow(const QWidget* w, const QRect& inParent) {
  return QRect(w->parentWidget()->mapTo(w->window(), inParent.topLeft()), inParent.size());
}

// Widens `w` to `need` pixels: to the right up to the next control beside it (in any part of the
// window) or the edge of its parent, then to the left likewise.
void Widen(QWidget* w, int need) {
  const QRect r = InWindow(w, w->geometry());
  const QRect area = InWindow(w, ParentArea(w->parentWidget()));
  int rightLimit = area.right() + 1, leftLimit = area.left();
  for (const QWidget* other : w->window()->findChildren<QWidget*>()) {
    if (other == w || other->isWindow() || other->window() != w->window() || IsContainer(other)) continue;
    const QRect o = InWindow(other, other->geometry());
    if (o.intersects(r) || o.bottom() < r.top() || o.top() > r.bottom()) continue;  // not beside it
    if (o.left() >= r.right()) rightLimit = std::min(rightLimit, o.left() - kGap);
    if (o.right() <= r.left()) leftLimit = std::max(leftLimit, o.right() + 1 + kGap);
  }
  const int right = std::max(r.right() + 1, std::min(rightLimit, r.left() + need));
  const int left = std::min(r.left(), std::max(leftLimit, right - need));
  const QPoint shift = r.topLeft() - w->pos();  // from the parent's coordinates to the window's
  w->setGeometry(left - shift.x(), w->y(), right - left, w->height());
}

void FitOne(QWidget* w, const QStringList& texts) {
  if (AllFit(w, texts)) return;
  int need = w->width();
  for (const QString& t : texts) {
    const TTextRoom room = TextRoom(w, t);
    need = std::max(need, w->width() - room.Width + room.NeedWidth);
  }
  Widen(w, need);
  QFont font = w->font();
  for (double size = font.pointSizeF() - 0.5; size >= kSmallestPoint && !AllFit(w, texts); size -= 0.5) {
    font.setPointSizeF(size);
    w->setFont(font);
  }
}

}  // namespace

QStringList ShownTexts(const QWidget* w) {
  if (const auto* l = qobject_cast<const QLabel*>(w)) return {l->text()};
  if (const auto* b = qobject_cast<const QAbstractButton*>(w)) return {b->text()};
  if (const auto* g = qobject_cast<const QGroupBox*>(w)) return {g->title()};
  if (const auto* e = qobject_cast<const QLineEdit*>(w)) return {e->text()};
  if (const auto* c = qobject_cast<const QComboBox*>(w)) {
    QStringList items;
    for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
    return items;
  }
  return {};
}

TTextRoom TextRoom(const QWidget* w, const QString& text) {
  if (const auto* l = qobject_cast<const QLabel*>(w)) return RoomOfLabel(l, text);
  if (const auto* b = qobject_cast<const QAbstractButton*>(w)) return RoomOfButton(b, text);
  if (const auto* c = qobject_cast<const QComboBox*>(w)) return RoomOfComboBox(c, text);
  if (const auto* g = qobject_cast<const QGroupBox*>(w)) return RoomOfGroupBox(g, text);
  if (const auto* e = qobject_cast<const QLineEdit*>(w)) return RoomOfLineEdit(e, text);
  return {};
}

void SetLaterTexts(QWidget* w, const QStringList& texts) { w->setProperty(kLaterTexts, texts); }

void FitTexts(QWidget* window) {
  // Labels, buttons, check boxes, combo boxes and edit fields make room; group boxes keep theirs.
  QList<QWidget*> fitted;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->isWindow() || w->window() != window || w->property(kValueField).toBool()) continue;
    if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QComboBox*>(w) &&
        !qobject_cast<QLineEdit*>(w))
      continue;
    if (!w->property(kLaidOut).isValid()) {
      w->setProperty(kLaidOut, w->geometry());
      // A font of its own is kept; an inherited one stays inherited.
      if (w->testAttribute(Qt::WA_SetFont)) w->setProperty(kBuiltFont, w->font());
    }
    w->setGeometry(w->property(kLaidOut).toRect());
    const QVariant built = w->property(kBuiltFont);
    w->setFont(built.isValid() ? built.value<QFont>() : QFont());
    fitted << w;
  }
  for (QWidget* w : fitted) {
    QStringList texts = ShownTexts(w) + LaterTexts(w);
    texts.removeAll(QString());
    FitOne(w, texts);
    // A field the program filled shows the start of its text.
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setCursorPosition(0);
  }
}

void MakeValueField(QLineEdit* field) { field->setProperty(kValueField, true); }

void ShowWholeValue(QLineEdit* field, const QString& text) {
  MakeValueField(field);
  if (!field->property(kBuiltFont).isValid()) field->setProperty(kBuiltFont, field->font());
  QFont font = field->property(kBuiltFont).value<QFont>();
  // Every reading has a sign and seven characters: one size for all of them keeps the fields calm.
  const QStringList texts{text, QStringLiteral("+0000.0")};
  const TTextRoom room = TextRoom(field, text);  // the field's room does not depend on its font
  const auto fits = [&](const QFont& f) {
    const QFontMetrics fm(f);
    return fm.height() <= room.Height && std::all_of(texts.begin(), texts.end(), [&](const QString& t) {
             return fm.horizontalAdvance(t) + 1 <= room.Width;
           });
  };
  for (double size = font.pointSizeF() - 0.5; size >= kSmallestPoint && !fits(font); size -= 0.5)
    font.setPointSizeF(size);
  if (field->font() != font) field->setFont(font);
  field->setText(text);
  field->setCursorPosition(0);  // the start, with the sign, is what must be seen
}
