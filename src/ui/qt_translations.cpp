/*
 * Installs Qt's Polish texts, except in the English edition.
 */
#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "frame/edition.h"

bool LoadQtTranslations(QCoreApplication& app) {
  if (Edition().EnglishTexts) return true;  // Qt's texts are English already
  // Owned by app, so it lives as long as the application. When loading fails it is deleted here
  // instead.
  auto* translator = new QTranslator(&app);
  if (!translator->load(QStringLiteral("qtbase_pl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}
