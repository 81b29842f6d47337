#pragma once

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QtGlobal>

#include "frame/settings.h"
#include "ui/chart/chart.h"
#include "ui/main_window.h"
#include "ui/settings_window.h"

// The controls of the program's windows, found by their object names, as a user's tool finds them.
// A name that is not there ends the test program: every later line would be meaningless.

template <typename T>
T* Find(TForm1& form, const QString& name) {
  // The settings window is a child of the main window: look in the menus and the client area only.
  T* found = form.menuBar()->findChild<T*>(name);
  if (!found) found = form.centralWidget()->findChild<T*>(name);
  if (!found) qFatal("the main window has no control %s", qPrintable(name));
  return found;
}

template <typename T>
T* Find(TForm3& form, const QString& name) {
  T* found = form.findChild<T*>(name);
  if (!found) qFatal("the settings window has no control %s", qPrintable(name));
  return found;
}

template <typename T, typename Form>
T* Find(Form& form, const char* name) {
  return Find<T>(form, QString::fromLatin1(name));
}

// The controls of channel k (1..9).
inline QLabel* NameLabel(TForm1& f, int k) { return Find<QLabel>(f, QStringLiteral("Label%1").arg(k + 6)); }
inline QLineEdit* ValueField(TForm1& f, int k) {
  return Find<QLineEdit>(f, QStringLiteral("Edit%1").arg(k + 2));
}
inline QCheckBox* LineBox(TForm1& f, int k) {
  return Find<QCheckBox>(f, QStringLiteral("CheckBox%1").arg(k + 2));
}
inline QComboBox* ColorBox(TForm1& f, int k) {
  return Find<QComboBox>(f, QStringLiteral("ColorBox%1").arg(k));
}
inline QLineEdit* NameField(TForm3& f, int k) { return Find<QLineEdit>(f, QStringLiteral("Edit%1").arg(k)); }
inline QCheckBox* AlarmBox(TForm3& f, int k) {
  return Find<QCheckBox>(f, QStringLiteral("CheckBox%1").arg(k + 1));
}
inline QLineEdit* UpperField(TForm3& f, int k) {
  return Find<QLineEdit>(f, QStringLiteral("Edit%1").arg(LimitFieldsOf(k).Upper));
}
inline QLineEdit* LowerField(TForm3& f, int k) {
  return Find<QLineEdit>(f, QStringLiteral("Edit%1").arg(LimitFieldsOf(k).Lower));
}
