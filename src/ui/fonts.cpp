/*
 * Maps the two family names the windows ask for onto one substitute through Qt's application-wide
 * substitution table, or removes those mappings. MapWindowFontsTo clears them first, so each name
 * keeps a single substitute.
 */
#include "ui/fonts.h"

#include <QFont>
#include <QFontDatabase>

namespace {
const char* const kAsked[] = {"Arial", "MS Sans Serif"};
}  // namespace

void UnmapWindowFonts() {
  for (const char* family : kAsked) QFont::removeSubstitutions(QString::fromLatin1(family));
}

void MapWindowFontsTo(const QString& family) {
  UnmapWindowFonts();
  for (const char* asked : kAsked) QFont::insertSubstitution(QString::fromLatin1(asked), family);
}

void MapWindowFonts() {
  const QString metricTwin = QStringLiteral("Liberation Sans");
  if (QFontDatabase::hasFamily(metricTwin))
    MapWindowFontsTo(metricTwin);
  else
    UnmapWindowFonts();
}
