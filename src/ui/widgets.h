#pragma once

#include <QAction>
#include <QColor>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>
#include <optional>

#include "frame/colours.h"

// Small helpers the two windows share to build their fixed layouts.

inline QColor ToQColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

template <typename W>
W* Place(W* widget, const QString& name, int x, int y, int w, int h) {
  widget->setObjectName(name);
  widget->setGeometry(x, y, w, h);
  return widget;
}
template <typename W>
W* Place(W* widget, const char* name, int x, int y, int w, int h) {
  return Place(widget, QString::fromLatin1(name), x, y, w, h);
}

inline QAction* Named(QAction* action, const char* name) {
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

// Sets a window title that shows `title` byte for byte: Qt takes "[*]" for its "modified" mark and
// removes it, but shows "[*][*]" as "[*]".
inline void SetShownTitle(QWidget* window, QString title) {
  window->setWindowTitle(title.replace(QLatin1String("[*]"), QLatin1String("[*][*]")));
}

// Background and text colour of a value field; no text colour means the system's window text.
inline void SetFieldColours(QLineEdit* field, TColor background, std::optional<TColor> text) {
  QPalette p = field->palette();
  p.setColor(QPalette::Base, ToQColor(background));
  p.setColor(QPalette::Text, text ? ToQColor(*text) : QPalette().color(QPalette::WindowText));
  field->setPalette(p);
}
