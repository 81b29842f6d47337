#!/usr/bin/env bash
# Starts each program under Xvfb in a scratch working directory and saves PNGs of its main window
# and its settings window into the folder given (default docs/screenshots).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/screenshots}")
mkdir -p "$out"
tools/deps.sh xdotool imagemagick x11-utils >/dev/null
[ -x build/thermolog-en ] || { cmake -S . -B build >/dev/null && cmake --build build -j"$(nproc)"; }

shoot() {  # program
  local program=$1 work display pid wid
  work=$(mktemp -d)
  tools/demo/write-config.sh "$work"
  display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp &>/dev/null &
  local xvfb=$!
  sleep 1
  (cd "$work" && DISPLAY=$display exec "$OLDPWD/build/$program") &>/dev/null &
  pid=$!
  for _ in $(seq 50); do
    wid=$(DISPLAY=$display xdotool search --pid "$pid" --onlyvisible 2>/dev/null | head -1) && [ -n "$wid" ] && break
    sleep 0.2
  done
  sleep 1
  DISPLAY=$display import -window "$wid" "$out/$program-main.png"
  # Settings menu, then its one entry: the menu bar's second title.
  local x
  x=$(DISPLAY=$display xdotool getwindowgeometry "$wid" >/dev/null; echo 70)
  DISPLAY=$display xdotool mousemove --window "$wid" "$x" 10 click 1
  sleep 0.5
  DISPLAY=$display xdotool mousemove --window "$wid" $((x + 10)) 32 click 1
  sleep 1
  local settings
  settings=$(DISPLAY=$display xdotool search --pid "$pid" --onlyvisible 2>/dev/null | grep -v "^$wid$" | head -1 || true)
  if [ -n "$settings" ]; then
    DISPLAY=$display import -window "$settings" "$out/$program-settings.png"
  else
    echo "screenshot.sh: the settings window of $program did not open" >&2
  fi
  kill "$pid" "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}

for program in thermolog-en thermolog-pl; do shoot "$program"; done
ls -l "$out"
