#!/usr/bin/env bash
# Builds the reply fuzzer with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer).
# Not part of the CMake build. Usage:
#   fuzz/reply/build.sh [OUTPUT_DIR]          (default: <repo>/build-fuzz)
#   <OUTPUT_DIR>/reply_fuzz -runs=5000000 fuzz/reply/corpus
# Running it adds new inputs to the corpus folder given first; pass a scratch folder first to keep
# the committed seeds as they are:  reply_fuzz -runs=5000000 /tmp/reply-corpus fuzz/reply/corpus
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="${1:-$root/build-fuzz}"
mkdir -p "$out"
clang++ -std=c++20 -g -O1 -fPIC -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I "$root/src" $(pkg-config --cflags Qt6Core) \
  "$here/reply_fuzz.cpp" "$root/src/device/commands.cpp" "$root/src/frame/number_text.cpp" \
  $(pkg-config --libs Qt6Core) \
  -o "$out/reply_fuzz"
echo "$out/reply_fuzz"
