#!/usr/bin/env bash
# Starts thermolog-en under Xvfb against the simulator (four channels heating up, simulated time at
# 60x), presses Connect and Measure, shows the markers, lets it measure for a while and saves a PNG
# of the main window into the folder given (default docs/screenshots).
# Fonts: the program is drawn with DejaVu only, as on a default Debian 12 installation
# (tools/shot/dejavu-only.conf), whatever fonts this machine has (imagemagick, installed here for
# its import command, brings fonts of its own); FONTS=system uses this machine's fonts instead.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/screenshots}")
seconds=${2:-40}
mkdir -p "$out"
tools/deps.sh xdotool imagemagick x11-utils >/dev/null
[ -x build/thermolog-en ] && [ -x build/tools/sim/thermolog-sim ] ||
  { cmake -S . -B build >/dev/null && cmake --build build -j"$(nproc)" --target thermolog-en thermolog-sim; }

scratch=$(mktemp -d)
mkdir -p "$scratch/home" "$scratch/work"
tools/demo/write-config.sh "$scratch/work"
link="$scratch/home/.config/thermolog/ports/COM1"
build/tools/sim/thermolog-sim --chain switched --speed 60 --channel 1=heat:20:80:900 \
  --channel 2=heat:20:75:1000 --channel 3=heat:18:70:1100 --channel 4=heat:21:68:1200 \
  --link "$link" --record "$scratch/commands.txt" 2>/dev/null &
sim=$!
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp &>/dev/null &
xvfb=$!
trap 'kill $sim $xvfb $program 2>/dev/null || true; rm -rf "$scratch"' EXIT
sleep 1
export DISPLAY=$display
fonts=()
[ "${FONTS:-dejavu}" = system ] || fonts=(FONTCONFIG_FILE="$PWD/tools/shot/dejavu-only.conf")
(cd "$scratch/work" && exec env HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" "${fonts[@]}" \
  "$OLDPWD/build/thermolog-en") &>/dev/null &
program=$!
for _ in $(seq 50); do
  wid=$(xdotool search --pid "$program" --onlyvisible 2>/dev/null | head -1 || true)
  [ -n "$wid" ] && break
  sleep 0.2
done
sleep 1
# The main button's middle, below the menu bar: Connect, the box naming the family, then Measure.
xdotool mousemove --window "$wid" 688 70 click 1
sleep 4
xdotool key Return
sleep 1
xdotool mousemove --window "$wid" 688 70 click 1
sleep 1
xdotool mousemove --window "$wid" 688 502 click 1  # Markers ON
sleep "$seconds"
import -window "$wid" "$out/thermolog-en-measuring.png"
echo "$out/thermolog-en-measuring.png"
