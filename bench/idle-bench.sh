#!/usr/bin/env bash
# What the idle window costs, in a real X window: starts the built application as a user who has
# been past the first-run guide (a temporary HOME), lets the start-up settle on Home, and prints the
# processor seconds a minute that the whole process (all its threads) takes while nothing changes,
# on Home and on the chat with the keyboard in its composer (the cursor blinks). Each is measured
# with the renderer the application chooses for the machine and, as the reference, with the OpenGL
# renderer forced (QSG_RHI_BACKEND=opengl: what every start used before the choice), beside a bare
# Qt Quick window of the same size (bench/bare-window) idle on the same display.
# Goal: at most 0.2 s a minute on Home and on the chat with the composer focused.
#   bench/idle-bench.sh [build folder] [seconds measured per figure] [history]
#   (default build/dev, 60; with "history" each home holds a year of history: 100 discussions of
#   1,000 messages and 500 cards, laid by history_home, and the chat shows one of them)
# The display is $IDLE_BENCH_DISPLAY (default :75); an Xvfb is started on it when none answers
# there. Xvfb's OpenGL is Mesa's software driver (llvmpipe), as in a virtual machine. Xvfb has no
# window manager to make the window the active one: the X server is asked to give it the keyboard,
# and the composer figure is taken only once the window is active with the keyboard in the composer.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/dev}"
seconds="${2:-60}"
history="${3:-}"
maker="$build/bench/history_home"
[[ -z "$history" || -x "$maker" ]] || { echo "no history_home in $build; build it first" >&2; exit 1; }
display="${IDLE_BENCH_DISPLAY:-:75}"
app="$build/Quillmere.app/Contents/MacOS/Quillmere"
[[ -x "$app" ]] || { echo "no application at $app; build it first" >&2; exit 1; }
command -v xdotool >/dev/null || { echo "xdotool is needed (scripts/install-deps.sh installs it)" >&2; exit 1; }

# shellcheck source=bench/bare-window/build.sh
source bench/bare-window/build.sh
bare="$(bare_window "$build")"

# shellcheck source=bench/real-window.sh
source bench/real-window.sh

work="$(mktemp -d)"
pid=""
window_pid=""
window_xvfb=""
cleanup() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [[ -n "$window_xvfb" ]] && kill "$window_xvfb" 2>/dev/null && wait "$window_xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
window_display "$display"
ticks=$(getconf CLK_TCK)

# Processor seconds a minute that process $1 takes over the next $seconds seconds.
per_minute() {
  local before after
  before=$(window_cpu_ticks "$1")
  sleep "$seconds"
  after=$(window_cpu_ticks "$1")
  awk -v t="$((after - before))" -v hz="$ticks" -v s="$seconds" 'BEGIN { printf "%.2f", t / hz * 60 / s }'
}

# Starts the application in a fresh home with the environment given as arguments, waits for the
# mark $1 on its standard output, lets it settle and prints its processor seconds a minute; the
# renderer it chose is written to $work/renderer.
measure_app() {
  local mark="$1" home
  shift
  home="$(mktemp -d "$work/home.XXXX")"
  mkdir -p -m 0700 "$home/.config/Quillmere"
  printf '[General]\nquillmere.onboardingCompleted=true\n' > "$home/.config/Quillmere/Quillmere.conf"
  if [[ -n "$history" ]]; then
    HOME="$home" XDG_CONFIG_HOME="$home/.config" "$maker" 100 1000 500 >/dev/null
    # A start moves the history into its rows once; the figure is a later start's.
    HOME="$home" XDG_CONFIG_HOME="$home/.config" "$maker" move >/dev/null
  fi
  window_start "$home" XDG_CONFIG_HOME="$home/.config" "$@"
  window_wait_mark "$mark" 120 || { echo "no '$mark' from the application" >&2; cat "$home/stderr" >&2; exit 1; }
  # Keep reading the marks so that the program never blocks on a full pipe.
  cat <&3 >/dev/null &
  exec 3<&-
  echo "$window_renderer" > "$work/renderer"
  # The start-up's own work (probes, the first refreshes) ends within seconds.
  sleep 10
  per_minute "$window_pid"
  kill "$window_pid" 2>/dev/null; wait "$window_pid" 2>/dev/null || true
}

measure_bare() {
  "$bare" >/dev/null 2>&1 &
  pid=$!
  sleep 5
  per_minute "$pid"
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  pid=""
}

printf 'idle window, processor seconds a minute (%s s each, display %s%s)\n' "$seconds" "$display" \
  "${history:+, a year of history}"
printf '%-26s %10s  %s\n' "" "s/min" "renderer"
for case in "Home|start-up-finished|" "Chat, composer focused|composer-focused|QUILLMERE_BENCH_SCREEN=chat-composer"; do
  IFS='|' read -r name mark extra <<<"$case"
  chosen=$(measure_app "$mark" ${extra:+"$extra"})
  printf '%-26s %10s  %s\n' "$name" "$chosen" "$(cat "$work/renderer")"
  forced=$(measure_app "$mark" QSG_RHI_BACKEND=opengl ${extra:+"$extra"})
  printf '%-26s %10s  %s\n' "  reference: OpenGL" "$forced" "$(cat "$work/renderer")"
done
printf '%-26s %10s\n' "bare Qt Quick window" "$(measure_bare)"
