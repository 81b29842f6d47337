#!/usr/bin/env bash
# Builds the benchmark programs, runs them one after the other on this machine and prints one
# markdown table of the figures that matter, ours beside the reference measured in the same run:
# chart redraw (our chart and a plain QCustomPlot graph), memory per stored point, replay of a
# 100 MB log (and wc -l on it), one measuring pass's own processor time, start-up time, and the
# serial transport, the window's longest wait while connecting, measuring and saving a 100 MB log.
# The programs' own outputs (JSON and console) stay in the folder named at the end.
#   bench/run-all.sh [BUILD_DIR]     (default: build; configured RelWithDebInfo when new)
# The runs take about five minutes; the machine should be otherwise idle for figures worth comparing.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
export QT_QPA_PLATFORM=offscreen

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
fi
# Build output to standard error: standard output is the table alone.
cmake --build "$build" -j"$(nproc)" --target chart_bench zoom_bench replay_bench measuring_bench startup_bench_en device_bench window_bench \
  series_bench load_bench >&2

out=$(mktemp -d "${TMPDIR:-/tmp}/thermolog-bench.XXXXXX")
run() {  # name program [arguments...]
  local name=$1 program=$2
  shift 2
  echo "running $name..." >&2
  "$build/bench/$program" --benchmark_out="$out/$name.json" --benchmark_out_format=json "$@" >"$out/$name.txt" 2>&1 ||
    { tail -n 20 "$out/$name.txt" >&2; echo "$name failed" >&2; exit 1; }
}
# Only the sizes the table shows: 10 000 and 1 000 000 points a line, both kinds of data.
run chart chart/chart_bench --benchmark_filter='^(OurChart|PlainGraph)/(10000|1000000)/'
# Every zoom level of both kinds of data at a month's size, and the read-out.
run zoom chart/zoom_bench --benchmark_filter='^(OurChart/1000000/|ReadoutMove/1000000)'
run series web/series_bench --benchmark_repetitions=3
echo "running load..." >&2
"$build/bench/web/load_bench" 10 >"$out/load.txt" 2>&1 || true  # its verdict is the table's row
run replay replay/replay_bench --benchmark_filter='BM_(WcL|ReplayIntoChart)'
run measuring measuring/measuring_bench
run startup startup/startup_bench_en
run device device/device_bench --benchmark_filter='BM_SendCommandAndReadAvailable'
run window window/window_bench

python3 - "$out" <<'EOF'
import json, os, sys

out = sys.argv[1]
def load(name):
    with open(os.path.join(out, name + ".json")) as f:
        return json.load(f)

def find(data, run_name):
    """The median of repeated runs, else the single run, of the benchmark named run_name."""
    runs = [b for b in data["benchmarks"] if b.get("run_name", b["name"]).startswith(run_name)]
    medians = [b for b in runs if b.get("aggregate_name") == "median"]
    plain = [b for b in runs if b.get("run_type", "iteration") == "iteration"]
    if medians:
        return medians[0]
    if plain:
        return plain[0]
    sys.exit("no result for " + run_name)

SCALE = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
def ms(b, key="real_time"):
    return b[key] * SCALE[b["time_unit"]]

def fmt_ms(v):
    return f"{v:.3f} ms" if v < 1 else f"{v:.1f} ms" if v < 100 else f"{v:.0f} ms"

rows = []
chart = load("chart")
for data, label in ((0, "heating curves"), (1, "worst case: every reading random")):
    for n, size in ((10000, "9 × 10 000"), (1000000, "9 × 1 000 000")):
        ours = ms(find(chart, f"OurChart/{n}/{data}"))
        plain = ms(find(chart, f"PlainGraph/{n}/{data}"))
        rows.append((f"chart redraw, {size} points, {label} (641 × 369, all in view)",
                     fmt_ms(ours), f"plain QCustomPlot graph: {fmt_ms(plain)}", f"{plain / ours:.0f}× faster"))

zoom = load("zoom")
for data, label in ((0, "heating curves"), (1, "every reading random")):
    frames = [b for b in zoom["benchmarks"] if b["name"].startswith(f"OurChart/1000000/{data}/")
              and b.get("run_type", "iteration") == "iteration"]
    worst = max(frames, key=lambda b: ms(b, "cpu_time"))
    rows.append((f"slowest frame of a zoom, scroll or wheel step at any zoom level, 9 × 1 000 000 points, {label}",
                 fmt_ms(ms(worst, "cpu_time")), f"of {len(frames)} gestures and zoom levels", "goal 16 ms"))
move = find(zoom, "ReadoutMove/1000000")
rows.append(("read-out: one mouse move over 9 × 1 000 000 points (values found and repainted)",
             fmt_ms(ms(move, "cpu_time")), "", "goal 2 ms"))

series = load("series")
rows.append(("/api/series of the web view, a whole month at 1 000 columns, 9 × 1 000 000 points",
             fmt_ms(ms(find(series, "BM_WholeMonth1000"), "cpu_time")),
             f"the last hour: {fmt_ms(ms(find(series, 'BM_LastHour1000'), 'cpu_time'))}", "goal 5 ms"))

import re
with open(os.path.join(out, "load.txt")) as f:
    load_text = f.read()
for what, label in (("a measuring pass's own CPU", "one measuring pass's own processor time"),
                    ("the window's longest wait, own share", "the window's longest wait while measuring, own share")):
    m = re.search(re.escape(what) + r"\s+without clients\s+([\d.]+) ms, with\s+([\d.]+) ms, ratio\s+([\d.]+) "
                  r"\(limit ([\d.]+) ms\)", load_text)
    if not m:
        sys.exit("load_bench gave no figure for " + what + ":\n" + load_text[-2000:])
    rows.append((f"web view under load (100 /events clients, /api/series 10 times a second): {label}",
                 fmt_ms(float(m.group(2))), f"without clients: {fmt_ms(float(m.group(1)))}",
                 f"{float(m.group(3)):.2f}× (limit {fmt_ms(float(m.group(4)))})"))

replay = load("replay")
into = find(replay, "BM_ReplayIntoChart/")
wc = find(replay, "BM_WcL")
per_line = into["points"] / 9
rows.append(("memory per stored point (chart line, 1 000 000 points a line)",
             f"{into['MB/line'] * 1e6 / per_line:.1f} bytes", "x and y as two doubles: 16 bytes", ""))
rows.append((f"replay of a {into['MB']:.0f} MB log (1 000 000 rows) into the chart",
             fmt_ms(ms(into)), f"wc -l on the same file: {fmt_ms(ms(wc))}", f"{ms(into) / ms(wc):.1f}× wc -l"))

measuring = load("measuring")
alone = find(measuring, "BM_PassOwnWork/with_display:0")
shown = find(measuring, "BM_PassOwnWork/with_display:1")
rows.append(("one measuring pass, own processor time (log append, hand-over, alarm check)",
             fmt_ms(ms(alone, "cpu_time")), f"with its display changes and redraw: {fmt_ms(ms(shown, 'cpu_time'))}", ""))
month = find(measuring, "BM_MeasuringCpuWithAMonthOfData")
rows.append(("processor load while measuring in real time, 9 × 1 000 000 points in the chart",
             f"{month['cpu_percent']:.2f} % of one core", "", ""))

startup = load("startup")
start = find(startup, "BM_StartToShownWindow")
app_ms = float(startup["context"].get("application_object_ms", "nan"))
rows.append(("start-up to the shown main window (English program, offscreen)", fmt_ms(ms(start)),
             f"plus the application object, once: {fmt_ms(app_ms)}", ""))

device = load("device")
exchange = find(device, "BM_SendCommandAndReadAvailable")
rows.append(("one serial exchange (command out, reply in) on a pseudo-terminal, processor time",
             fmt_ms(ms(exchange, "cpu_time")), "", ""))

window = find(load("window"), "BM_WindowWhileConnectingMeasuringAndSavingAs")
for stage, label in (("connect", "Connect (scan, identification command and its 300 ms pause, header)"),
                     ("measuring", "measuring 9 channels at full speed"),
                     ("save_as", f"Save as of a {window['log_mb']:.0f} MB log")):
    rows.append((f"longest wait of the window's event loop during {label}, the program's own share",
                 fmt_ms(window[stage + "_own_wait_ms"]), f"as felt, the machine's share included: "
                 f"{fmt_ms(window[stage + '_max_wait_ms'])}", "limit 50 ms"))

ctx = chart["context"]
print(f"Measured {ctx.get('date', '')} on {ctx.get('host_name', '')}, {ctx.get('num_cpus', '?')} CPUs at "
      f"{ctx.get('mhz_per_cpu', '?')} MHz, one run of bench/run-all.sh (medians of repeated runs where repeated).\n")
print("| measure | ours | reference | ratio |")
print("|---|---|---|---|")
for r in rows:
    print("| " + " | ".join(r) + " |")
EOF
echo >&2
echo "raw outputs: $out" >&2
