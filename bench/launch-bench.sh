#!/usr/bin/env bash
# Starts the built application offscreen, as a user who has been past the first-run guide (a
# temporary HOME whose preferences say so), side by side with a bare Qt Quick window of the same
# size that this script builds itself (bench/bare-window), and prints for each the time from launch
# to the first frame, the time to the first frame that shows the whole first screen (the
# application builds the panels' contents and Home after its first frame, which shows the window's
# background and the empty panels of its sidebar and top bar), and
# the resident memory once the start-up has settled on Home (medians of five runs, taken in turns),
# the processor time all its threads had used by then (which a machine busy with other work changes
# far less than the times), the number of objects each window holds when its whole first screen
# shows, whether the controls library had been loaded by then, and the application's figures as
# ratios of the bare window's.
# Goals: first frame and whole first screen at most 1.5 times the bare window's first frame,
# resident memory at most 1.5 times. The first screen's objects have a budget: a screen that grows
# past it fails the run, so that a change that makes it cost more shows here.
#   bench/launch-bench.sh [build folder] [runs]   (default build/dev, 5; build/release for the real figure)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/dev}"
runs="${2:-5}"
objects_budget=700
app="$build/Quillmere.app/Contents/MacOS/Quillmere"
[[ -x "$app" ]] || { echo "no application at $app; build it first" >&2; exit 1; }

# shellcheck source=bench/bare-window/build.sh
source bench/bare-window/build.sh
bare="$(bare_window "$build")"

work="$(mktemp -d)"
pid=""
cleanup() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
now_ms() { date +%s%3N; }

# One launch of `program` in a fresh home: prints "<first frame ms> <resident KB> <screen frame ms>
# <objects in the first screen> <controls library at the first screen> <processor ms at the first
# screen>".
launch() {
  local program="$1" home
  home="$(mktemp -d "$work/home.XXXX")"
  mkdir -p -m 0700 "$home/.config/Quillmere" "$home/runtime"
  printf '[General]\nquillmere.onboardingCompleted=true\n' > "$home/.config/Quillmere/Quillmere.conf"
  mkfifo "$home/marks"
  local start first_frame="" first_screen="" objects="" controls="" cpu="" settled="" line
  start=$(now_ms)
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen \
    QUILLMERE_BENCH_MARKS=1 "$program" > "$home/marks" 2>"$home/stderr" &
  pid=$!
  exec 3<"$home/marks"
  while IFS= read -r -t 60 line <&3; do
    case "$line" in
      first-frame) first_frame=$(( $(now_ms) - start )) ;;
      first-screen)
        first_screen=$(( $(now_ms) - start ))
        cpu=$(cat /proc/"$pid"/task/*/schedstat 2>/dev/null | awk '{ ns += $1 } END { printf "%d", ns / 1000000 }') ;;
      first-screen-objects*) objects="${line#first-screen-objects }" ;;
      first-screen-controls*) controls="${line#first-screen-controls }" ;;
      start-up-finished*) settled="${line#start-up-finished }" ;;
    esac
    # The marks can come in any order.
    [[ -n "$first_frame" && -n "$first_screen" && -n "$objects" && -n "$settled" ]] && break
  done
  [[ -n "$first_frame" ]] || { echo "$program: no frame within 60 s" >&2; cat "$home/stderr" >&2; exit 1; }
  [[ "$settled" == home ]] || { echo "$program: the start-up did not settle on Home (${settled:-no answer})" >&2; exit 1; }
  # Idle: let the last answers and the first redraws of Home pass.
  sleep 2
  echo "$first_frame $(ps -o rss= -p "$pid" | tr -d ' ') $first_screen $objects ${controls:-none} ${cpu:-0}"
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  pid=""
  exec 3<&-
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: > "$work/app" ; : > "$work/bare"
for ((i = 0; i < runs; i++)); do
  launch "$bare" >> "$work/bare"
  launch "$app" >> "$work/app"
done
bare_frame=$(cut -d' ' -f1 "$work/bare" | median); bare_rss=$(cut -d' ' -f2 "$work/bare" | median)
app_frame=$(cut -d' ' -f1 "$work/app" | median); app_rss=$(cut -d' ' -f2 "$work/app" | median)
bare_screen=$(cut -d' ' -f3 "$work/bare" | median); app_screen=$(cut -d' ' -f3 "$work/app" | median)
bare_objects=$(cut -d' ' -f4 "$work/bare" | median); app_objects=$(cut -d' ' -f4 "$work/app" | median)
printf '%-34s %12s %12s %8s\n' "median of $runs" "Quillmere" "bare window" "ratio"
printf '%-34s %9s ms %9s ms %7.2fx   (goal 1.5x)\n' "launch to first frame" "$app_frame" "$bare_frame" \
  "$(awk -v a="$app_frame" -v b="$bare_frame" 'BEGIN { print a / b }')"
# The bare window's first frame is its whole screen.
printf '%-34s %9s ms %9s ms %7.2fx   (goal 1.5x)\n' "launch to the whole first screen" "$app_screen" "$bare_screen" \
  "$(awk -v a="$app_screen" -v b="$bare_screen" 'BEGIN { print a / b }')"
bare_cpu=$(cut -d' ' -f6 "$work/bare" | median); app_cpu=$(cut -d' ' -f6 "$work/app" | median)
printf '%-34s %9s ms %9s ms %7.2fx\n' "processor time to the first screen" "$app_cpu" "$bare_cpu" \
  "$(awk -v a="$app_cpu" -v b="$bare_cpu" 'BEGIN { print a / b }')"
printf '%-34s %12s %12s %8s   (budget %s)\n' "objects in the whole first screen" "$app_objects" "$bare_objects" "" "$objects_budget"
printf '%-34s %12s %12s\n' "controls library at first screen" "$(cut -d' ' -f5 "$work/app" | sort | uniq -c | awk '{ printf "%s%s %s", (NR > 1 ? ", " : ""), $1, $2 }')" "none"
printf '%-34s %9s MB %9s MB %7.2fx   (goal 1.5x)\n' "resident memory at idle Home" "$((app_rss / 1024))" "$((bare_rss / 1024))" \
  "$(awk -v a="$app_rss" -v b="$bare_rss" 'BEGIN { print a / b }')"
if (( app_objects > objects_budget )); then
  echo "the first screen holds $app_objects objects, over its budget of $objects_budget" >&2
  exit 1
fi
