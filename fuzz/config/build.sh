#!/usr/bin/env bash
# Builds the fuzz target of the configuration loader (libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) into fuzz/config/out/. Not part of the CMake build.
#
#   fuzz/config/build.sh
#   mkdir -p /tmp/config-corpus
#   fuzz/config/out/fuzz_config -runs=3000000 /tmp/config-corpus fuzz/config/corpus
#
# New inputs go to the first directory; the committed seeds in corpus/ are only read.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out="$here/out"
mkdir -p "$out"
# Qt is built with -reduce-relocations, so code using it must be position independent.
clang++ -std=c++20 -g -O1 -fPIC -Wall -Wextra \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src" $(pkg-config --cflags Qt6Core) \
  "$here/fuzz_config.cpp" \
  "$root/src/files/config_file.cpp" "$root/src/files/code_page.cpp" "$root/src/files/io_error.cpp" \
  "$root/src/files/posix_file.cpp" "$root/src/files/text_lines.cpp" "$root/src/frame/settings.cpp" \
  "$root/src/frame/texts.cpp" "$root/app/edition_en.cpp" \
  $(pkg-config --libs Qt6Core) -o "$out/fuzz_config"
echo "$out/fuzz_config"
