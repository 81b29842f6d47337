#pragma once

#include <span>
#include <string_view>

// One file of the page, built into the program from src/web/page/.
struct TPageFile {
  std::string_view Path;  // "/index.html", "/app.js", ...
  std::string_view Body;
};

// Every file of the page, sorted by path.
std::span<const TPageFile> PageFiles();
