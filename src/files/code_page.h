#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Texts on disk (configuration file, log header) are 8-bit Central European text (windows-1250),
// so a Polish letter takes one byte and files stay readable by the program's earlier versions.

// Every one of the 256 bytes has a character, so reading never fails and bytes written back
// come out unchanged.
QString FromCodePage(QByteArrayView bytes);

// Characters the code page does not have (an emoji, a Cyrillic letter typed by the user) are
// written as "?", one per character.
QByteArray ToCodePage(const QString& text);
