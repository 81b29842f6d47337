#pragma once

class QCoreApplication;

// Qt's own texts (the buttons and labels of the open, save and print dialogs and of message
// boxes) in the language of the build: qtbase_pl from Qt's translations folder for the Polish
// program. Returns false when the translation is not installed (package qt6-translations-l10n).
bool LoadQtTranslations(QCoreApplication& app);
