#!/usr/bin/env bash
# Starts the built application offscreen, as a user who has been past the first-run guide (a
# temporary HOME whose preferences say so), and prints the time from launch to the first frame and
# the resident memory once the start-up has settled on Home. Goals: 350 ms and 150 MB.
#   bench/launch-bench.sh [build folder]        (default build/dev; build/release for the real figure)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/dev}"
app="$build/Quillmere.app/Contents/MacOS/Quillmere"
[[ -x "$app" ]] || { echo "no application at $app; build it first" >&2; exit 1; }

home="$(mktemp -d)"
marks="$home/marks"
cleanup() {
  [[ -n "${pid:-}" ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
mkdir -p -m 0700 "$home/.config/Quillmere" "$home/runtime"
printf '[General]\nquillmere.onboardingCompleted=true\n' > "$home/.config/Quillmere/Quillmere.conf"

now_ms() { date +%s%3N; }
mkfifo "$marks"
start=$(now_ms)
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen \
  QUILLMERE_BENCH_MARKS=1 "$app" > "$marks" 2>"$home/stderr" &
pid=$!
first_frame="" settled=""
exec 3<"$marks"
while IFS= read -r -t 60 line <&3; do
  case "$line" in
    first-frame) first_frame=$(( $(now_ms) - start )) ;;
    start-up-finished*) settled="${line#start-up-finished }" ;;
  esac
  # The two marks can come in either order.
  [[ -n "$first_frame" && -n "$settled" ]] && break
done
[[ -n "$first_frame" ]] || { echo "no frame within 60 s" >&2; cat "$home/stderr" >&2; exit 1; }
[[ "$settled" == home ]] || { echo "the start-up did not settle on Home (${settled:-no answer})" >&2; exit 1; }
# Idle: let the last answers and the first redraws of Home pass.
sleep 2
rss_kb=$(ps -o rss= -p "$pid" | tr -d " ")
echo "launch to first frame: ${first_frame} ms (goal 350 ms)"
echo "resident memory at idle Home: $(( rss_kb / 1024 )) MB (goal 150 MB)"
