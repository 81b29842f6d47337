#include "frame/edition.h"

// thermolog-pl: Polish texts, nine addressed meters (Ravlo 9).
const TEdition& Edition() {
  static constexpr TEdition kEdition{.EnglishTexts = false, .AddressedMeters = true};
  return kEdition;
}
