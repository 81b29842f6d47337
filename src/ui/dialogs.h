#pragma once

#include <QString>

class QPrinter;
class QWidget;

// Every message box and standard dialog of the program goes through this interface, so tests can
// answer them and see what was shown. Production shows the real Qt dialogs.
class TDialogs {
 public:
  virtual ~TDialogs() = default;
  // A modal message box: the caption as title, the text, one OK button, no icon.
  virtual void Message(QWidget* parent, const QString& caption, const QString& text) = 0;
  // The Yes/No confirmation: title "Confirm", question icon; true for Yes.
  virtual bool Confirm(QWidget* parent, const QString& text) = 0;
  // The open dialog (no filter): any name, also one no file has; empty when cancelled.
  virtual QString OpenFileName(QWidget* parent) = 0;
  // The save dialog ("Text Files|*.txt|All Files|*.*", default extension txt); empty when cancelled.
  virtual QString SaveFileName(QWidget* parent) = 0;
  // The print dialog for `printer`; false when cancelled.
  virtual bool ChoosePrinter(QWidget* parent, QPrinter& printer) = 0;
};

// The real dialogs: the program's unless it was given others.
TDialogs& QtDialogs();
