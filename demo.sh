#!/usr/bin/env bash
# The main job: thermolog-en against the built-in instrument simulator. Installs what is missing,
# builds, starts thermolog-sim with a heating process as COM1 (under a temporary HOME), and starts
# thermolog-en in a temporary working directory with a config.nexo that shows four channels.
# Press Connect, then Measure, and watch the process heat up (simulated time runs 10x).
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target thermolog-en thermolog-sim

demo=$(mktemp -d /tmp/thermolog-demo.XXXXXX)
mkdir -p "$demo/home" "$demo/work"
tools/demo/write-config.sh "$demo/work"
link="$demo/home/.config/thermolog/ports/COM1"
build/tools/sim/thermolog-sim --chain switched --family A --speed 10 \
  --channel 1=heat:20:80:900 --channel 2=heat:20:75:1000 --channel 3=heat:18:70:1100 \
  --channel 4=heat:21:68:1200 --link "$link" --record "$demo/commands.txt" &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done

echo "working directory: $demo/work (the log is talvek1.txt there)"
echo "instrument: $link -> $(readlink "$link")"
# The live view on this computer only, on a port the system picks: the program prints its address.
run=(env HOME="$demo/home" XDG_CONFIG_HOME="$demo/home/.config" THERMOLOG_WEB="${THERMOLOG_WEB:-127.0.0.1:0}")
if [ -z "${DISPLAY:-}" ]; then
  echo "no DISPLAY: running under Xvfb for 5 seconds, as a smoke test" >&2
  (cd "$demo/work" && timeout 5 xvfb-run -a "${run[@]}" "$OLDPWD/build/thermolog-en") || [ $? -eq 124 ]
else
  (cd "$demo/work" && "${run[@]}" "$OLDPWD/build/thermolog-en")
fi
