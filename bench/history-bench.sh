#!/usr/bin/env bash
# A returning user's history against a new user's: a small home (1 discussion of 10 messages, 5
# board cards) and a big one (100 discussions of 1,000 messages, 500 cards), both laid through the
# stores (bench/HistoryHome.cpp), each started offscreen and walked through every screen by the
# screen tour. Prints the medians side by side: launch to the first frame, the tour's processor
# time (user and system, the whole run) and its peak resident memory, and the big home's figures
# as ratios of the small one's.
# Goals: first frame at most 1.2 times the small home's, processor time at most 2 times, peak memory
# at most 1.5 times.
# Then a year of history against an empty home: a start, five seconds past its first frame, in the empty home and in
# one of 300 discussions of 1,000 messages (peak memory and processor time at most 1.2 times the
# empty home's); in a real X window (DISPLAY set), the chat shown and ten 1,000-message discussions
# opened one after the other, then six switches between the last two (each settled within 0.5 s;
# the resident memory after ten at most 1.2 times that after one), and the same with two
# discussions of 10,000 messages; and the first start after the build before the message rows, with 100
# discussions of 1,000 messages kept a discussion a part (its first frame at most 1.2 times the
# small home's, the move of them into rows at most 5 s, what the start writes at most about 2 times
# the database it leaves); and a start of a small home with one 50 MB reply in a discussion it does
# not open (peak memory at most 1.2 times the small home's).
#   bench/history-bench.sh [build folder] [runs]   (default build/dev, 3; build/release for the real figure)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/dev}"
runs="${2:-3}"
app="$build/Quillmere.app/Contents/MacOS/Quillmere"
maker="$build/bench/history_home"
[[ -x "$app" && -x "$maker" ]] || { echo "no application or history_home in $build; build them first" >&2; exit 1; }

work="$(mktemp -d)"
pid=""
cleanup() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
now_ms() { date +%s%3N; }

# A home with the history: <name> <discussions> <messages> <cards>. It is laid at the path the
# tours run it from and kept aside under its name, because the board is stored under a key made
# from the home's canonical path: a home laid elsewhere would show an empty board.
lay_home() {
  local home="$work/run"
  rm -rf "$home"
  mkdir -p -m 0700 "$home/.config" "$home/runtime"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" "$maker" "$2" "$3" "$4" ${5:-}
  mv "$home" "$work/$1"
}

# One tour in a copy of the home: prints "<first frame ms> <processor s> <peak KB>".
tour() {
  local home="$work/run"
  rm -rf "$home"
  cp -a "$work/$1" "$home"
  mkfifo "$home/marks"
  local start first_frame="" finished="" line
  start=$(now_ms)
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen \
    PATH=/usr/bin:/bin QUILLMERE_BENCH_MARKS=1 QUILLMERE_SCREEN_TOUR=1 \
    /usr/bin/time -f '%U %S %M' -o "$home/time" "$app" > "$home/marks" 2>"$home/stderr" &
  pid=$!
  exec 3<"$home/marks"
  while IFS= read -r -t 600 line <&3; do
    case "$line" in
      first-frame) [[ -z "$first_frame" ]] && first_frame=$(( $(now_ms) - start )) ;;
      tour-finished*) finished=1 ;;
    esac
  done
  exec 3<&-
  wait "$pid" || { echo "$1: the tour ended with a failure" >&2; cat "$home/stderr" >&2; exit 1; }
  pid=""
  [[ -n "$first_frame" && -n "$finished" ]] || { echo "$1: no first frame or unfinished tour" >&2; exit 1; }
  read -r user system peak < "$home/time"
  echo "$first_frame $(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }') $peak"
}

# A start in a copy of the home <home> to its first frame and its records, <linger> seconds more and
# a quit. Sets first_frame (ms from the start) and leaves "<user s> <system s> <peak KB> <blocks
# written>" in $work/run/time. The records are read once the first frame is out; the start-up's own
# checks of the tools (which may wait for the network) are no part of what the history costs.
run_start() {
  local home="$work/run" linger="$2"
  rm -rf "$home"
  cp -a "$work/$1" "$home"
  mkfifo "$home/marks"
  local start restored="" line
  first_frame=""
  start=$(now_ms)
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen \
    PATH=/usr/bin:/bin QUILLMERE_BENCH_MARKS=1 \
    /usr/bin/time -f '%U %S %M %O' -o "$home/time" "$app" > "$home/marks" 2>"$home/stderr" &
  pid=$!
  exec 3<"$home/marks"
  while IFS= read -r -t 600 line <&3; do
    case "$line" in
      first-frame) [[ -z "$first_frame" ]] && first_frame=$(( $(now_ms) - start )) ;;
      records-restored) [[ -z "$restored" ]] && { restored=1; sleep "$linger"; kill -TERM $(pgrep -P "$pid"); } ;;
    esac
  done
  exec 3<&-
  wait "$pid" || true
  pid=""
  [[ -n "$first_frame" && -n "$restored" ]] || { echo "$1: no first frame or no records" >&2; cat "$home/stderr" >&2; exit 1; }
}

# A start to its first frame and its records, five seconds more and a quit: prints "<first frame ms>
# <processor s> <peak KB>".
start_and_quit() {
  run_start "$1" 5
  local user system peak blocks
  read -r user system peak blocks < "$work/run/time"
  echo "$first_frame $(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }') $peak"
}

# The first start after an earlier build to the moment its moved records are in, two seconds more
# and a quit: prints "<first frame ms> <bytes written> <database bytes after it> <peak KB>". The
# bytes written are the whole run's (the process's block writes, its quit and the last checkpoint of
# the write-ahead log included).
first_start() {
  run_start "$1" 2
  local user system peak blocks database
  read -r user system peak blocks < "$work/run/time"
  database=$(cat "$work/run/.local/share/Quillmere/Records.sqlite"* | wc -c)
  echo "$first_frame $((blocks * 512)) $database $peak"
}

# Discussions opened in a real X window, then switches between the last two: <home> <opened>
# <switches>; prints "<median ms> <slowest ms> <KB after one> <KB after the last> <switch median ms>
# <slowest switch ms>".
open_discussions() {
  local home="$work/run"
  rm -rf "$home"
  cp -a "$work/$1" "$home"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=xcb \
    PATH=/usr/bin:/bin QUILLMERE_DISCUSSION_TOUR="$2" QUILLMERE_DISCUSSION_TOUR_SWITCHES="$3" \
    timeout 600 "$app" > "$home/opened" 2>"$home/stderr" \
    || { echo "$1: the discussion tour ended with a failure" >&2; cat "$home/stderr" >&2; exit 1; }
  grep -q '^discussion-tour-finished' "$home/opened" || { echo "$1: unfinished discussion tour" >&2; exit 1; }
  local times switches
  times=$(awk '/^discussion-opened/ { print $3 }' "$home/opened")
  switches=$(awk '/^discussion-switched/ { print $3 }' "$home/opened")
  echo "$(echo "$times" | median) $(echo "$times" | sort -n | tail -1)" \
    "$(awk '/^discussion-opened 0 / { print $4 }' "$home/opened")" "$(awk '/^discussion-opened/ { k = $4 } END { print k }' "$home/opened")" \
    "$(echo "$switches" | median) $(echo "$switches" | sort -n | tail -1)"
}

# The move of the earlier form into rows, as a start makes it, in a copy of the home: prints its ms.
move_once() {
  local home="$work/run"
  rm -rf "$home"
  cp -a "$work/$1" "$home"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" "$maker" move | cut -d' ' -f1
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

lay_home small 1 10 5
lay_home big 100 1000 500
lay_home empty 0 0 0
lay_home year 300 1000 500
lay_home earlier 100 1000 500 earlier
lay_home long 3 10 0 long
[[ -n "${DISPLAY:-}" ]] && lay_home tenthousand 3 10000 0
: > "$work/small.runs"; : > "$work/big.runs"; : > "$work/empty.runs"; : > "$work/year.runs"
: > "$work/earlier.runs"; : > "$work/small-start.runs"; : > "$work/move.runs"; : > "$work/opened.runs"
: > "$work/tenthousand.runs"; : > "$work/long.runs"
for ((i = 0; i < runs; i++)); do
  tour small >> "$work/small.runs"
  tour big >> "$work/big.runs"
  start_and_quit small >> "$work/small-start.runs"
  start_and_quit empty >> "$work/empty.runs"
  start_and_quit year >> "$work/year.runs"
  first_start earlier >> "$work/earlier.runs"
  start_and_quit long >> "$work/long.runs"
  move_once earlier >> "$work/move.runs"
  if [[ -n "${DISPLAY:-}" ]]; then
    open_discussions year 10 6 >> "$work/opened.runs"
    open_discussions tenthousand 2 6 >> "$work/tenthousand.runs"
  fi
done
column() { cut -d' ' -f"$2" "$work/$1.runs" | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
s_frame=$(column small 1); b_frame=$(column big 1)
s_cpu=$(column small 2); b_cpu=$(column big 2)
s_peak=$(column small 3); b_peak=$(column big 3)
printf '%-30s %12s %12s %8s\n' "median of $runs" "small home" "big home" "ratio"
printf '%-30s %9s ms %9s ms %7sx   (goal 1.2x)\n' "launch to first frame" "$s_frame" "$b_frame" "$(ratio "$b_frame" "$s_frame")"
printf '%-30s %10s s %10s s %7sx   (goal 2x)\n' "screen tour processor time" "$s_cpu" "$b_cpu" "$(ratio "$b_cpu" "$s_cpu")"
printf '%-30s %9s MB %9s MB %7sx   (goal 1.5x)\n' "screen tour peak memory" "$((s_peak / 1024))" "$((b_peak / 1024))" \
  "$(ratio "$b_peak" "$s_peak")"

echo
e_peak=$(column empty 3); y_peak=$(column year 3)
e_cpu=$(column empty 2); y_cpu=$(column year 2)
l_frame=$(column earlier 1); ss_frame=$(column small-start 1); move_ms=$(median < "$work/move.runs")
printf '%-36s %12s %12s %8s\n' "median of $runs" "empty home" "300 x 1,000" "ratio"
printf '%-36s %9s MB %9s MB %7sx   (goal 1.2x)\n' "start-up peak memory" "$((e_peak / 1024))" "$((y_peak / 1024))" \
  "$(ratio "$y_peak" "$e_peak")"
printf '%-36s %10s s %10s s %7sx   (goal 1.2x)\n' "start-up processor time" "$e_cpu" "$y_cpu" "$(ratio "$y_cpu" "$e_cpu")"
if [[ -s "$work/opened.runs" ]]; then
  o_median=$(column opened 1); o_slowest=$(column opened 2); o_one=$(column opened 3); o_ten=$(column opened 4)
  printf '%-36s %9s ms %9s ms            (goal 500 ms; median, slowest of ten)\n' "opening a 1,000-message discussion" "$o_median" "$o_slowest"
  printf '%-36s %9s ms %9s ms            (goal 500 ms; median, slowest of six)\n' "switching between two of 1,000" \
    "$(column opened 5)" "$(column opened 6)"
  printf '%-36s %9s MB %9s MB %7sx   (goal 1.2x; after one, after ten)\n' "resident memory, discussions opened" \
    "$((o_one / 1024))" "$((o_ten / 1024))" "$(ratio "$o_ten" "$o_one")"
  printf '%-36s %9s ms %9s ms            (goal 500 ms; median, slowest of two)\n' "opening a 10,000-message discussion" \
    "$(column tenthousand 1)" "$(column tenthousand 2)"
  printf '%-36s %9s ms %9s ms            (goal 500 ms; median, slowest of six)\n' "switching between two of 10,000" \
    "$(column tenthousand 5)" "$(column tenthousand 6)"
else
  echo "opening and switching discussions: no DISPLAY, not measured"
fi
printf '%-36s %9s ms %9s ms %7sx   (goal 1.2x; small home, earlier form)\n' "first start after the build before" "$ss_frame" "$l_frame" \
  "$(ratio "$l_frame" "$ss_frame")"
printf '%-36s %12s %9s ms            (goal 5000 ms)\n' "move of 100 x 1,000 messages into rows" "" "$move_ms"
w_bytes=$(column earlier 2); d_bytes=$(column earlier 3)
printf '%-36s %9s MB %9s MB %7sx   (goal 2x; database after it, written by the start)\n' "first start after the build before" \
  "$((d_bytes / 1048576))" "$((w_bytes / 1048576))" "$(ratio "$w_bytes" "$d_bytes")"
s_start_peak=$(column small-start 3); l_peak=$(column long 3)
printf '%-36s %9s MB %9s MB %7sx   (goal 1.2x; small home, one unopened)\n' "start-up peak, a 50 MB message" \
  "$((s_start_peak / 1024))" "$((l_peak / 1024))" "$(ratio "$l_peak" "$s_start_peak")"
