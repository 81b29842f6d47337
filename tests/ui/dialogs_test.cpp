#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include "files/test_files.h"

namespace {

// The program's real open dialog, answered as a user does: the name typed in, then Open. A dialog
// that refuses the name (its message box, or staying open) is cancelled: the answer is then "".
QString TypeIntoOpenDialog(const QString& name) {
  QTimer user;
  bool typed = false;
  QObject::connect(&user, &QTimer::timeout, [&typed, &name] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      box->reject();
      return;
    }
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog || typed) return;
    typed = true;
    dialog->selectFile(name);
    // Queued, so this handler never waits inside the dialog; the second runs after Open was handled.
    QMetaObject::invokeMethod(
        dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        dialog,
        [dialog] {
          if (dialog->isVisible()) dialog->reject();
        },
        Qt::QueuedConnection);
  });
  user.start(0);
  return QtDialogs().OpenFileName(nullptr);
}

TEST(OpenDialog, LetsAnyNameThrough) {
  QTemporaryDir dir;
  const QString existing = dir.filePath(QStringLiteral("run.txt"));
  ASSERT_TRUE(WriteBytes(existing, "VRAXO"));
  for (const QString& name : {existing, dir.filePath(QStringLiteral("no such log.txt"))})
    EXPECT_EQ(TypeIntoOpenDialog(name), name);
}

}  // namespace
