#!/usr/bin/env bash
# Writes a first config.nexo (CR LF lines) into the directory given: four channels shown, alarms off.
set -euo pipefail
dir=${1:?usage: write-config.sh DIR}
lines=(
  "VRAXO - TALVEK-9 Mulichannel temperature logger. Configuration file"
  "56"
  "Channel 1" "Channel 2" "Channel 3" "Channel 4" "Channel 5" "Channel 6" "Channel 7" "Channel 8" "Channel 9"
  "90" "10" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
  "4"
  "000000000"
  "00000"
  "0000"
  "auto"
  "100"
  "auto"
  "0"
  "1000"
  "111100000"
  "255" "16711680" "65280" "65535" "16711935" "0" "128" "16776960" "32896"
  "0"
)
[ ${#lines[@]} -eq 49 ] || { echo "write-config.sh: ${#lines[@]} lines, not 49" >&2; exit 1; }
printf '%s\r\n' "${lines[@]}" > "$dir/config.nexo"
