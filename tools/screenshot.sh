#!/usr/bin/env bash
# Saves PNGs of the main window and the settings window of both programs, each started in a scratch
# working directory with the first configuration, of thermolog-en after Open of a 35-day log and of
# the same log zoomed with the mouse, with the read-out, into the folder given (default docs/screenshots). tools/screenshot-measuring.sh takes the picture
# of measuring against the simulator.
# Fonts: DejaVu only, as on a default Debian 12 installation (tools/shot/dejavu-only.conf), so the
# pictures show what a new user sees whatever fonts this machine has. FONTS=system uses this
# machine's fonts instead (with fonts-liberation2, Liberation Sans stands in for Arial).
#   tools/screenshot.sh [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$(realpath -m "${1:-docs/screenshots}")
mkdir -p "$out"
tools/deps.sh >/dev/null
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target thermolog-shot-en thermolog-shot-pl >/dev/null
if [ "${FONTS:-dejavu}" != system ]; then
  export FONTCONFIG_FILE=$root/tools/shot/dejavu-only.conf
fi
echo "Arial is drawn with: $(fc-match Arial)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tools/demo/write-config.sh "$work"
for e in en pl; do
  (cd "$work" && xvfb-run -a -s "-screen 0 1024x768x24" "$root/build/tools/shot/thermolog-shot-$e" "$out")
done
for mode in replay zoom; do
  (cd "$work" && xvfb-run -a -s "-screen 0 1024x768x24" "$root/build/tools/shot/thermolog-shot-en" "$out" $mode)
done
ls -l "$out"/thermolog-{en,pl}-{main,settings}.png "$out"/thermolog-en-{replay,zoom}.png
