#include "frame/edition.h"

// thermolog-en: English texts, one meter behind a channel switch (TALVEK-9).
const TEdition& Edition() {
  static constexpr TEdition kEdition{.EnglishTexts = true, .AddressedMeters = false};
  return kEdition;
}
