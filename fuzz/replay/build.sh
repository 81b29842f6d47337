#!/usr/bin/env bash
# Builds the fuzz target of the log replay reader (libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) into fuzz/replay/out/. Not part of the CMake build.
#
#   fuzz/replay/build.sh
#   mkdir -p /tmp/replay-corpus
#   fuzz/replay/out/fuzz_replay -runs=3000000 -max_len=4096 /tmp/replay-corpus fuzz/replay/corpus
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
  "$here/fuzz_replay.cpp" \
  "$root/src/files/log_replay.cpp" "$root/src/files/code_page.cpp" "$root/src/files/io_error.cpp" \
  "$root/src/files/posix_file.cpp" "$root/src/frame/date_time.cpp" "$root/src/frame/number_text.cpp" \
  $(pkg-config --libs Qt6Core) -o "$out/fuzz_replay"
echo "$out/fuzz_replay"
