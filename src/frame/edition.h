#pragma once

// The two build switches. Each program links exactly one edition object (app/edition_*.cpp),
// so the switches are constants of the build without #ifdefs in the shared code.
struct TEdition {
  bool EnglishTexts;     // all texts English when set, Polish when not
  bool AddressedMeters;  // "Ravlo 9": a meter per channel at 01..09; else "TALVEK-9": one meter behind a switch
};

const TEdition& Edition();
