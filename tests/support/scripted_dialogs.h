/*
 * Stands in for TDialogs in tests. Each dialog call appends a TShown entry to Shown in call order,
 * then answers from the queues filled beforehand, taking one answer from the front per call.
 */
#pragma once

#include <QPrinter>
#include <QString>
#include <deque>
#include <vector>

#include "ui/dialogs.h"

// Answers the program's dialogs from a script and records what was shown.
class TScriptedDialogs : public TDialogs {
 public:
  struct TShown {
    QString Kind;  // "message", "confirm", "open", "save", "print"
    QString Caption;
    QString Text;
  };

  std::vector<TShown> Shown;
  std::deque<bool> ConfirmAnswers;  // empty: No
  // Open and save share this queue, so answers are used in call order across both kinds.
  std::deque<QString> FileAnswers;  // for open and save; empty: cancelled
  QString PrintToPdf;               // empty: the print dialog is cancelled

  void Message(QWidget*, const QString& caption, const QString& text) override {
    Shown.push_back({QStringLiteral("message"), caption, text});
  }
  bool Confirm(QWidget*, const QString& text) override {
    // The call carries no caption, so the entry always gets "Confirm".
    Shown.push_back({QStringLiteral("confirm"), QStringLiteral("Confirm"), text});
    if (ConfirmAnswers.empty()) return false;
    const bool yes = ConfirmAnswers.front();
    ConfirmAnswers.pop_front();
    return yes;
  }
  QString OpenFileName(QWidget*) override { return NextFile(QStringLiteral("open")); }
  QString SaveFileName(QWidget*) override { return NextFile(QStringLiteral("save")); }
  bool ChoosePrinter(QWidget*, QPrinter& printer) override {
    Shown.push_back({QStringLiteral("print"), QString(), QString()});
    // A set path makes the printer write a PDF there and the print goes ahead.
    if (PrintToPdf.isEmpty()) return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(PrintToPdf);
    return true;
  }

  std::vector<TShown> Messages() const {
    std::vector<TShown> m;
    for (const auto& s : Shown)
      if (s.Kind == QStringLiteral("message")) m.push_back(s);
    return m;
  }

 private:
  QString NextFile(const QString& kind) {
    // Recorded even when the queue is empty and the dialog counts as cancelled.
    Shown.push_back({kind, QString(), QString()});
    if (FileAnswers.empty()) return {};
    QString f = FileAnswers.front();
    FileAnswers.pop_front();
    return f;
  }
};
