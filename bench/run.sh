#!/usr/bin/env bash
# Runs every benchmark of Taliwor and sums them up on the last line.
#   bench/run.sh BUILD_DIR [ASAN_BUILD_DIR]
# BUILD_DIR is a Release build with TALIWOR_BUILD_BENCH=ON (tools/taliwor.sh bench makes
# build/release); ASAN_BUILD_DIR (default: build/bench-asan beside it) holds the soak built under
# the sanitizers. Figures are ratios against baselines measured in the same run (for start-up,
# memory and the X server's work: a bare Qt Widgets window with the same controls and texts,
# bench/bare_probe.cpp). Nothing here
# fails on a figure: the exit status says only whether the benchmarks could run.
set -euo pipefail

build=$(cd "${1:?usage: bench/run.sh BUILD_DIR [ASAN_BUILD_DIR]}" && pwd)
asan_build=${2:-$(dirname "$build")/bench-asan}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=$build/bench
startup_runs=${TALIWOR_STARTUP_RUNS:-21}
seconds=5
cpu_seconds=10
soak_frames=${TALIWOR_SOAK_FRAMES:-200000}

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Returns the value of KEY=VALUE in the text on stdin.
field() { tr ' ' '\n' | sed -n "s/^$1=//p" | tail -n 1; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "== machine: $(nproc) processors, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), load average $(cut -d' ' -f1-3 /proc/loadavg)"

# Starts a fresh Xvfb on a display it picks itself (-displayfd: it writes the number once it is
# ready to take clients, so no two runs can race for one display) and exports DISPLAY and
# TALIWOR_BENCH_XPID (the probes read the server's CPU time from its /proc entry).
start_xvfb() {
    local number=
    rm -f "$work/xvfb-display"
    mkfifo "$work/xvfb-display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/xvfb-display" >/dev/null 2>&1 &
    xvfb_pid=$!
    # The number, or nothing when the server ends before it is ready; bounded either way.
    read -r -t 10 number <"$work/xvfb-display" || true
    [ -n "$number" ] || { echo "Xvfb did not start" >&2; exit 1; }
    display=:$number
    export QT_QPA_PLATFORM=xcb DISPLAY=$display TALIWOR_BENCH_XPID=$xvfb_pid
}
stop_xvfb() {
    kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
    unset DISPLAY TALIWOR_BENCH_XPID
    export QT_QPA_PLATFORM=offscreen
}

# Start-up: process start (stamped by bench_spawn just before exec) to the first frame painted in
# Panel1, against the bare window's first paint of its panel; alternated, one unrecorded run of
# each first. Prints the two medians and their ratio.
startup() {
    local label=$1
    "$bin/bench_spawn" "$bin/taliwor_probe" --startup >/dev/null 2>&1
    "$bin/bench_spawn" "$bin/bare_probe" --startup >/dev/null 2>&1
    : >"$work/startup-taliwor-$label"
    : >"$work/startup-bare-$label"
    for _ in $(seq "$startup_runs"); do
        "$bin/bench_spawn" "$bin/taliwor_probe" --startup 2>/dev/null | field startup-ms >>"$work/startup-taliwor-$label"
        "$bin/bench_spawn" "$bin/bare_probe" --startup 2>/dev/null | field startup-ms >>"$work/startup-bare-$label"
    done
    [ -s "$work/startup-taliwor-$label" ] && [ -s "$work/startup-bare-$label" ] \
        || { echo "the start-up probes did not run ($label)" >&2; exit 1; }
    local taliwor bare
    taliwor=$(median <"$work/startup-taliwor-$label")
    bare=$(median <"$work/startup-bare-$label")
    echo "taliwor ms: $(tr '\n' ' ' <"$work/startup-taliwor-$label")" >&2
    echo "bare ms:    $(tr '\n' ' ' <"$work/startup-bare-$label")" >&2
    echo "median taliwor=${taliwor} ms bare=${bare} ms ratio=$(ratio "$taliwor" "$bare")" >&2
    ratio "$taliwor" "$bare"
}

# Start-up seen from outside, under Xvfb: process start (stamped just before exec) to the first
# painted preview as the X server reports it through XDamage (bench/damage_watch.cpp), the real
# program against the bare window, alternated, one unrecorded run of each first; the resident
# memory of each at that moment. Prints the two medians and their ratio; leaves the program's
# memory median in $work/rss-plain.
startup_outside() {
    "$bin/damage_watch" --startup "$build/app/taliwor" >/dev/null 2>&1 || true
    "$bin/damage_watch" --startup "$bin/bare_probe" --run 60 >/dev/null 2>&1 || true
    : >"$work/outside-taliwor"
    : >"$work/outside-bare"
    for _ in $(seq "$startup_runs"); do
        "$bin/damage_watch" --startup "$build/app/taliwor" 2>/dev/null >>"$work/outside-taliwor" || true
        "$bin/damage_watch" --startup "$bin/bare_probe" --run 60 2>/dev/null >>"$work/outside-bare" || true
    done
    local taliwor bare
    taliwor=$(tr ' ' '\n' <"$work/outside-taliwor" | sed -n 's/^startup-ms=//p' | median)
    bare=$(tr ' ' '\n' <"$work/outside-bare" | sed -n 's/^startup-ms=//p' | median)
    tr ' ' '\n' <"$work/outside-taliwor" | sed -n 's/^rss-kb=//p' | median >"$work/rss-plain"
    [ -n "$taliwor" ] && [ -n "$bare" ] || { echo "the start-up watch did not run" >&2; exit 1; }
    echo "taliwor ms: $(tr ' ' '\n' <"$work/outside-taliwor" | sed -n 's/^startup-ms=//p' | tr '\n' ' ')" >&2
    echo "bare ms:    $(tr ' ' '\n' <"$work/outside-bare" | sed -n 's/^startup-ms=//p' | tr '\n' ' ')" >&2
    echo "median taliwor=${taliwor} ms bare=${bare} ms ratio=$(ratio "$taliwor" "$bare")" >&2
    ratio "$taliwor" "$bare"
}

# 1. Start-up offscreen (reported only, from inside the probes), then seen from outside under
#    Xvfb (the goal's figure). TALIWOR_BENCH_ONLY=sheets runs only the plain start under Xvfb and
#    the own sheets' start (1b), and sums up those.
only=${TALIWOR_BENCH_ONLY:-}
export QT_QPA_PLATFORM=offscreen
if [ "$only" != sheets ]; then
    echo "== start-up, offscreen, $startup_runs runs each, alternated"
    startup_offscreen=$(startup offscreen)
fi
start_xvfb
echo "== start-up under Xvfb $display, seen through XDamage, $startup_runs runs each, alternated"
startup_xvfb=$(startup_outside)

# 1b. taliwor --sheets with four own sheets of the largest size (384 x 32768): the first painted
#     preview seen from outside against decoding the largest of them alone (a fresh process,
#     Qt's PNG reader), and the resident memory then above the plain start's; alternated.
echo "== taliwor --sheets, four sheets of 384 x 32768, under Xvfb $display"
pixels_mb=$("$bin/sheet_probe" --write "$work/sheets" | field sheets-pixels-mb)
largest=$(ls -S "$work/sheets"/*.png | head -n 1)
"$bin/damage_watch" --startup "$build/app/taliwor" --sheets "$work/sheets" >/dev/null 2>&1 || true
: >"$work/sheets-start"
: >"$work/sheets-decode"
for _ in $(seq 7); do
    "$bin/damage_watch" --startup "$build/app/taliwor" --sheets "$work/sheets" 2>/dev/null >>"$work/sheets-start" || true
    "$bin/sheet_probe" --decode "$largest" 2>/dev/null >>"$work/sheets-decode" || true
done
sheets_start=$(tr ' ' '\n' <"$work/sheets-start" | sed -n 's/^startup-ms=//p' | median)
sheets_rss=$(tr ' ' '\n' <"$work/sheets-start" | sed -n 's/^rss-kb=//p' | median)
sheets_decode=$(sed -n 's/^decode-ms=//p' <"$work/sheets-decode" | median)
echo "first painted preview ms: $(tr ' ' '\n' <"$work/sheets-start" | sed -n 's/^startup-ms=//p' | tr '\n' ' ')"
echo "decoding $(basename "$largest") alone ms: $(sed -n 's/^decode-ms=//p' <"$work/sheets-decode" | tr '\n' ' ')"
sheets_start_ratio=$(awk -v a="${sheets_start:-NA}" -v b="${sheets_decode:-NA}" 'BEGIN { printf "%.2f", a / b }')
sheets_cli_copies=$(awk -v a="${sheets_rss:-0}" -v b="$(cat "$work/rss-plain")" -v p="$pixels_mb" \
    'BEGIN { printf "%.2f", (a - b) / 1024 / p }')
echo "median ${sheets_start} ms against ${sheets_decode} ms (${sheets_start_ratio}); resident ${sheets_rss} kB against $(cat "$work/rss-plain") kB plain, ${pixels_mb} MB of pixels (${sheets_cli_copies})"
if [ "$only" = sheets ]; then
    echo "startup-ratio-xvfb=$startup_xvfb sheets-startup-ratio=$sheets_start_ratio sheets-cli-rss-per-pixels=$sheets_cli_copies"
    exit 0
fi
stop_xvfb

# 2. Frame cost, in one run of bench_frame together with the memset + memcpy baseline.
echo "== frame cost, offscreen"
"$bin/bench_frame" --benchmark_repetitions=15 --benchmark_min_time=0.2 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true 2>/dev/null | tee "$work/frame"
frame_line=$(grep '^frame-ratios' "$work/frame" || echo 'frame-ratios frame-ratio-1x=NA frame-ratio-2x=NA frame-ratio-4x=NA')

# 3, 4. The real frame loop in a real X server of its own, for 10 s: the program's own CPU, frame
#    rate, walk against real time, peak memory and the X server's CPU, with the loop that sleeps
#    between the walk's steps; then the program's CPU with the back-to-back loop
#    (taliwor --busy-loop), and that loop with busy work per frame that halves its frame rate.
#    Then the bare window, in another fresh X server.
start_xvfb
echo "== frame loop under Xvfb $display, $cpu_seconds s each"
natural=$("$bin/taliwor_probe" --run "$cpu_seconds" 2>/dev/null)
echo "sleeping: $natural"
busy=$("$bin/taliwor_probe" --run "$cpu_seconds" --busy-loop 2>/dev/null)
echo "back to back: $busy"
fps=$(field fps <<<"$natural")
fps_busy=$(field fps <<<"$busy")
[ -n "$fps" ] && [ -n "$fps_busy" ] || { echo "the probe did not run under Xvfb" >&2; exit 1; }
frame_us=$(awk -v f="$fps_busy" 'BEGIN { printf "%.1f", 1e6 / f }')
loaded=$("$bin/taliwor_probe" --run "$seconds" --busy-loop --load-us "$frame_us" 2>/dev/null)
echo "back to back, loaded with ${frame_us} us a frame: $loaded"
stop_xvfb
cpu=$(field cpu-pct <<<"$natural")
cpu_busy=$(field cpu-pct <<<"$busy")
cpu_ratio=$(awk -v a="$cpu" -v b="$cpu_busy" 'BEGIN { printf "%.4f", a / b }')
start_xvfb
bare=$("$bin/bare_probe" --run "$seconds" 2>/dev/null)
echo "bare window under Xvfb $display: $bare"
stop_xvfb
rss_delta=$(awk -v a="$(field vmhwm-kb <<<"$natural")" -v b="$(field vmhwm-kb <<<"$bare")" \
    'BEGIN { printf "%.1f", (a - b) / 1024 }')
phase_error=$(awk -v a="$(field phase-error-pct <<<"$natural")" -v b="$(field phase-error-pct <<<"$loaded")" \
    'BEGIN { printf "%.4f", (a + 0 > b + 0) ? a : b }')
xcpu=$(field xcpu-pct <<<"$natural")
xcpu_bare=$(field xcpu-pct <<<"$bare")

# 4b. The walk seen from outside: the cycle as the screen shows it through XDamage over 60 s,
#     the sleeping loop against the back-to-back loop, each in a fresh Xvfb.
walk_seconds=${TALIWOR_WALK_SECONDS:-60}
echo "== the walk seen through XDamage, $walk_seconds s each"
start_xvfb
walk=$("$bin/damage_watch" --walk "$walk_seconds" "$bin/taliwor_probe" --run $((walk_seconds + 1)) 2>/dev/null || true)
stop_xvfb
echo "sleeping: $walk"
start_xvfb
walk_busy=$("$bin/damage_watch" --walk "$walk_seconds" "$bin/taliwor_probe" --run $((walk_seconds + 1)) --busy-loop 2>/dev/null || true)
stop_xvfb
echo "back to back: $walk_busy"
walk_cycle=$(field cycle-us <<<"$walk")
walk_cycle_busy=$(field cycle-us <<<"$walk_busy")
walk_error=$(awk -v a="${walk_cycle:-NA}" -v b="${walk_cycle_busy:-NA}" 'BEGIN { d = (a / b - 1) * 100; printf "%.4f", d < 0 ? -d : d }')

# 5. Export: 1,000 lines at 1:1, 2:1 and 4:1, each against the export as it was before its pool
#    of workers, in one process restricted to 4 processors and in one restricted to 2 (taskset;
#    the workers follow the processors allowed), and against the limit of its encoding (the same
#    pages, already drawn, filtered by the encoder's rule and deflated by libdeflate at level 6 in
#    the same bands on the same workers, bench_export's limit_*) on 1, 2, 4 and all processors;
#    on 1 and 8 processors for the scaling (8 processors' time against one's); the PNG bytes of
#    each against the older ones'; the GIFs of 100 lines at each scale against what gifsicle -O3
#    makes of them; then the peak resident memory of exporting 1,000 and 5,000 lines and the
#    largest list file (4 MiB) at 1:1, one process each. And, reported only, the 1:1 export with
#    all five animations against the walk alone, on 4 processors.
export_run() {
    local cpus=$1 label=$2 filter=${3:-}
    echo "== export, 1,000 lines, on processors $cpus"
    taskset -c "$cpus" "$bin/bench_export" --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true \
        --benchmark_report_aggregates_only=true ${filter:+--benchmark_filter="$filter"} 2>/dev/null | tee "$work/export-$label"
}
all_cpus=0-$(($(nproc) - 1))
export_run 0-3 4cores
export_run 0-1 2cores
export_run 0 1core 'now_|limit_'
if [ "$(nproc)" -ge 8 ]; then export_run 0-7 8cores 'now_'; fi
export_run "$all_cpus" allcores 'now_|limit_'
export_fields=
for scale in 1 2 4; do
    export_fields+=" export-ratio-${scale}x-4cores=$(field "export-ratio-${scale}x" <"$work/export-4cores")"
    export_fields+=" export-ratio-${scale}x-2cores=$(field "export-ratio-${scale}x" <"$work/export-2cores")"
done
for scale in 1 2 4; do
    export_fields+=" png-bytes-ratio-${scale}x=$(field "png-bytes-ratio-${scale}x" <"$work/export-4cores")"
done
for scale in 1 2 4; do
    export_fields+=" json-bytes-${scale}x=$(field "json-bytes-${scale}x" <"$work/export-4cores")"
done
for scale in 1 2 4; do
    for cores in 1core 2cores 4cores allcores; do
        export_fields+=" limit-ratio-${scale}x-${cores}=$(field "limit-ratio-${scale}x" <"$work/export-$cores")"
    done
done
if [ -s "$work/export-8cores" ]; then
    for scale in 1 2 4; do
        export_fields+=" scaling-8cores-${scale}x=$(awk -v a="$(field "export-ms-${scale}x" <"$work/export-1core")" \
            -v b="$(field "export-ms-${scale}x" <"$work/export-8cores")" 'BEGIN { printf "%.2f", a / b }')"
    done
fi
export_fields+=" export-animations-ratio-1x=$(field export-animations-ratio-1x <"$work/export-4cores")"
export_ratio=$(field export-ratio <"$work/export-4cores")
echo "== GIFs of 100 lines against gifsicle -O3 of the same GIFs"
: >"$work/gif-list.txt"
for line in $(seq 0 99); do
    printf '%d %d %d %d\r\n' $((line % 22 * 12)) $((line % 7 ? line % 29 * 12 : -1)) \
        $((line % 5 ? line % 33 * 12 : -1)) $((line % 26 * 12)) >>"$work/gif-list.txt"
done
for scale in 1 2 4; do
    mkdir -p "$work/gif-$scale"
    "$build/exporter/cli/taliwor-export" "$work/gif-list.txt" --out "$work/gif-$scale/walk" --scale "$scale" --gif >/dev/null
    ours=0
    theirs=0
    for gif in "$work/gif-$scale"/*.gif; do
        ours=$((ours + $(stat -c %s "$gif")))
        theirs=$((theirs + $(gifsicle -O3 "$gif" | wc -c)))
    done
    echo "${scale}:1: ours $ours bytes, gifsicle -O3 $theirs bytes"
    export_fields+=" gif-gifsicle-ratio-${scale}x=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.3f", a / b }')"
done
export_peak_1000=$("$bin/bench_export" --peak 1000 2>/dev/null | field export-peak-kb)
export_peak_5000=$("$bin/bench_export" --peak 5000 2>/dev/null | field export-peak-kb)
export_peak_max=$("$bin/bench_export" --peak max 2>/dev/null | field export-peak-kb)
export_peak_ratio=$(awk -v a="${export_peak_max:-0}" -v b="${export_peak_1000:-1}" 'BEGIN { printf "%.2f", a / b }')
export_peak_1000=$(awk -v k="${export_peak_1000:-0}" 'BEGIN { printf "%.1f", k / 1024 }')
export_peak_5000=$(awk -v k="${export_peak_5000:-0}" 'BEGIN { printf "%.1f", k / 1024 }')
export_peak_max=$(awk -v k="${export_peak_max:-0}" 'BEGIN { printf "%.1f", k / 1024 }')
echo "peak resident memory: 1,000 lines ${export_peak_1000} MB, 5,000 lines ${export_peak_5000} MB, the largest list ${export_peak_max} MB"
# What the exporter's list itself costs a line, the largest list read as taliwor-export reads it.
list_read=$("$bin/list_probe" max 2>/dev/null || true)
echo "the largest list read alone: $list_read"
list_held=$(field list-held-bytes-per-line <<<"$list_read")

# 5b. Recolouring: one layer's row made ready to draw against copying it, and 1,000 recoloured
#     lines exported against the same lines without recolours, each pair in one run.
echo "== recolouring"
"$bin/bench_recolour" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null | tee "$work/recolour"
recolour_row=$(field recolour-row-ratio <"$work/recolour")
recolour_export=$(field recolour-export-ratio <"$work/recolour")

# The window while it exports 5,000 lines at 1:1 from its menu, offscreen: the GUI thread's
# longest gap between 10 ms ticks and the window's paints a second (goal: at least 10), against
# the same export run on the GUI thread, whose gap is the whole export.
echo "== the window during an export of 5,000 lines at 1:1"
QT_QPA_PLATFORM=offscreen "$bin/bench_export_window" 5000 2>/dev/null | tee "$work/export-window"
export_window_gap=$(field export-window-gap-ms <"$work/export-window")
export_window_paints=$(field export-window-paints-per-s <"$work/export-window")
export_blocking_gap=$(field export-blocking-gap-ms <"$work/export-window")

# 6b. Stalls: the longest time the window does not answer while it opens the largest list read
#     (4 MiB), while it changes the direction once with that list open (and the memory each
#     such step keeps for undo), and while it loads four own sheets of the largest size
#     (384 x 32768), offscreen; the ratios
#     are against the goal of 100 ms, and the sheets' resident memory against their pixels; and
#     the resident memory holding that list adds to the window as started (and the peak while
#     opening it, above the same start), against the file's bytes.
echo "== stalls, the largest list and the largest own sheets"
stall=$(QT_QPA_PLATFORM=offscreen "$bin/stall_probe" 2>/dev/null || true)
echo "$stall"
stall_list=$(field stall-ms-list <<<"$stall")
stall_sheets=$(field stall-ms-sheets <<<"$stall")
stall_step=$(field stall-ms-step <<<"$stall")
undo_step=$(field undo-kb-per-step <<<"$stall")
undo_add=$(field undo-kb-per-add <<<"$stall")
list_rss=$(field window-list-rss-ratio <<<"$stall")
list_peak=$(field window-list-peak-ratio <<<"$stall")
stall_ratio_list=$(awk -v a="${stall_list:-NA}" 'BEGIN { printf "%.2f", a / 100 }')
stall_ratio_sheets=$(awk -v a="${stall_sheets:-NA}" 'BEGIN { printf "%.2f", a / 100 }')
sheets_copies=$(awk -v a="$(field sheets-rss-mb <<<"$stall")" -v b="$(field sheets-pixels-mb <<<"$stall")" \
    'BEGIN { printf "%.2f", a / b }')

# 6. Soak: under the sanitizers for their reports, then in Release for resident memory (the
#    address sanitizer's quarantine of freed blocks grows the resident set by design).
echo "== soak, $soak_frames frames"
if [ -x "$asan_build/bench/soak" ]; then
    if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        LSAN_OPTIONS=suppressions=$root/tests/lsan.supp \
        "$asan_build/bench/soak" "$soak_frames" >"$work/soak-asan" 2>"$work/soak-asan.err" \
        && ! grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$work/soak-asan.err"; then
        echo "sanitizers: no report; $(grep '^soak frames' "$work/soak-asan" | sed 's/^soak //; s/ rss-.*//')"
    else
        echo "sanitizers: REPORT (first lines follow)"
        grep -v XDG_RUNTIME_DIR "$work/soak-asan.err" | head -n 40
    fi
else
    echo "sanitizers: skipped, no soak in $asan_build (cmake --preset bench-asan && cmake --build --preset bench-asan)"
fi
echo "release, resident memory:"
"$bin/soak" "$soak_frames" 2>/dev/null | sed 's/^soak //'
echo

echo "startup-ratio-xvfb=$startup_xvfb startup-ratio-offscreen=$startup_offscreen sheets-startup-ratio=$sheets_start_ratio sheets-cli-rss-per-pixels=$sheets_cli_copies walk-cycle-us=${walk_cycle:-NA} walk-cycle-us-busy=${walk_cycle_busy:-NA} walk-cycle-error-pct=$walk_error rss-delta-mb=$rss_delta cpu-pct=$cpu cpu-pct-busy=$cpu_busy cpu-ratio=$cpu_ratio xcpu-pct=$xcpu xcpu-pct-bare=$xcpu_bare $(sed 's/^frame-ratios //; s/ baseline-us=.*//' <<<"$frame_line") fps-xvfb=$fps fps-xvfb-busy=$fps_busy phase-error-pct=$phase_error export-ratio=${export_ratio:-NA}$export_fields export-peak-mb-1000=$export_peak_1000 export-peak-mb-5000=$export_peak_5000 export-peak-mb-max=$export_peak_max export-peak-ratio-max=$export_peak_ratio export-list-bytes-per-line=${list_held:-NA} recolour-row-ratio=${recolour_row:-NA} recolour-export-ratio=${recolour_export:-NA} export-window-gap-ms=${export_window_gap:-NA} export-window-paints-per-s=${export_window_paints:-NA} export-blocking-gap-ms=${export_blocking_gap:-NA} stall-ms-list=${stall_list:-NA} stall-ms-step=${stall_step:-NA} undo-kb-per-step=${undo_step:-NA} undo-kb-per-add=${undo_add:-NA} stall-ms-sheets=${stall_sheets:-NA} window-list-rss-ratio=${list_rss:-NA} window-list-peak-ratio=${list_peak:-NA} stall-ratio-list=$stall_ratio_list stall-ratio-sheets=$stall_ratio_sheets sheets-rss-per-pixels=$sheets_copies"
