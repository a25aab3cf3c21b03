#!/usr/bin/env bash
# Chat turns through the application's real window beside bare `openclaw agent --message … --json`
# calls on the same gateway, alternated: the real tool (the peer cache the real-tool tests use) on
# the stub model, in a temporary home, without network (bench/ChatTurnBench.cpp lays the home and
# starts the gateway, then runs this script's driver). The built program is started several times
# as a returning user of the local model, each start in an X window (an Xvfb, whose OpenGL is Mesa's
# software driver); on Chat each message is typed into the composer and sent with Ctrl+Return as a
# user sends it (Return alone starts a new line), and the turn's end is the program's
# "chat-turn-finished" mark (QUILLMERE_BENCH_MARKS).
# Prints each turn beside its bare call (with the processor seconds the window's own threads took
# during the wait, those of the commands it ran, the bare call's, and the machine's load), then the
# medians and ratios of the first turns after a start and of every turn (goal 1.1x each), and first
# the gateway's first agent run after it started, which a bare call pays before any start.
#   bench/window-turn-bench.sh [build folder] [turns a start] [busy loops] [starts]
#   (default build/dev, 3, 0, 3; the display is $WINDOW_BENCH_DISPLAY, default :76; with
#   WINDOW_BENCH_COMMANDS=1 each turn is followed by the commands the window ran during its wait)
# With busy loops, that many shell loops spin beside it for the whole run, as a local model does on
# a user's machine. A quiet pair and a busy pair of processors, as the goal is measured:
#   taskset -c 4,5 bench/window-turn-bench.sh build/dev 3 0
#   taskset -c 4,5 bench/window-turn-bench.sh build/dev 3 4
set -euo pipefail
cd "$(dirname "$0")/.."

reply="Stub reply from the Quillmere test model."
now_ms() { date +%s%3N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# A bare call as a user types it, in session $1 with message $2: prints "<ms> <processor s>".
bare_call() {
  local began ended
  began=$(now_ms)
  /usr/bin/time -f '%U %S' -o "$work/bare-time" openclaw agent --agent main --session-id "$1" --message "$2" --json \
    > "$work/bare-out" 2>&1 || { echo "the bare call $1 failed:" >&2; cat "$work/bare-out" >&2; return 1; }
  ended=$(now_ms)
  grep -qF "$reply" "$work/bare-out" || { echo "the bare call $1 got no reply:" >&2; cat "$work/bare-out" >&2; return 1; }
  echo "$((ended - began)) $(awk '{ print $1 + $2 }' "$work/bare-time")"
}

# With WINDOW_BENCH_COMMANDS set, what process $1 runs (its descendants, each once, sampled every
# 0.2 s) is written to $2 until the file $3 exists.
sample_commands() {
  rm -f "$3"
  while [[ ! -e "$3" ]]; do
    ps -eo pid=,ppid=,args= | awk -v root="$1" '
      { parent[$1] = $2; line[$1] = $0 }
      END { for (p in parent) { q = p; while (q in parent && q != root && q > 1) q = parent[q]
            if (q == root && p != root) { l = shown(p); if (l == "openclaw" && parent[p] != root) l = l " (of " shown(parent[p]) ")"; print p " " l } } }
      # A command line, its middle left out when long; the tool names its processes "openclaw".
      function shown(p,  l) { l = line[p]; sub(/^ *[0-9]+ +[0-9]+ +/, "", l)
            return length(l) > 200 ? substr(l, 1, 60) " … " substr(l, length(l) - 140) : l }'
    sleep 0.2
  done | awk '!seen[$1]++ { print; fflush() }' > "$2"
}

# The driver, inside the benchmark program's isolation, its gateway running, HOME the user's home.
drive() {
  local build="$1" turns="$2" starts="$3"
  app="$build/Quillmere.app/Contents/MacOS/Quillmere"
  # shellcheck source=bench/real-window.sh
  source bench/real-window.sh
  work="$(mktemp -d)"
  window_pid=""
  window_xvfb=""
  trap 'window_quit; [[ -n "$window_xvfb" ]] && kill "$window_xvfb" 2>/dev/null; rm -rf "$work"' EXIT
  window_display "${WINDOW_BENCH_DISPLAY:-:76}"
  local hz home="$HOME"
  hz=$(getconf CLK_TCK)
  # What went wrong, with the screen as it was and the program's last errors.
  failed() {
    echo "$1" >&2
    import -window root "$build/window-turn-bench-failed.png" 2>/dev/null && echo "the screen: $build/window-turn-bench-failed.png" >&2
    tail -20 "$home/stderr" >&2
    return 1
  }
  # A returning user of the local model: past the first-run guide, the chat on the model the tool
  # runs its agents on, in Local mode.
  mkdir -p -m 0700 "$home/.config/Quillmere"
  printf '[General]\nquillmere.onboardingCompleted=true\nquillmere.chat.selectedModel.v1=lmstudio/stub/qm-test\nquillmere.chat.responseMode.v1=Local\n' \
    > "$home/.config/Quillmere/Quillmere.conf"

  # The gateway's first agent run after it started prepares what later runs reuse; whoever asks
  # first pays it, here a bare call before any start.
  local first last_run
  first=$(bare_call bench-window-gateway-first "Say hello.")
  last_run=$(now_ms)
  printf 'the gateway'"'"'s first agent run: %s ms (load %s)\n' "${first%% *}" "$(cut -d' ' -f1-3 /proc/loadavg)"
  printf '%5s %4s %9s %9s %7s %10s %10s %9s %8s %6s\n' start turn "window ms" "bare ms" ratio "window s" "commands s" \
    "bare s" "pause s" load
  local sampler start turn began ready message paused cpu child t0 t1 app_ms bare bare_ms bare_cpu window_s commands_s load
  : > "$work/turns"
  for ((start = 1; start <= starts; start++)); do
    began=$(now_ms)
    window_start "$home" QUILLMERE_BENCH_SCREEN=chat-composer
    window_wait_mark composer-focused 600 || { failed "start $start: the composer never had the keyboard"; return 1; }
    ready=$(($(now_ms) - began))
    echo "start $start: chat with the composer focused after $ready ms; $window_renderer"
    for ((turn = 1; turn <= turns; turn++)); do
      message="Say hello, start $start turn $turn."
      xdotool type --delay 20 "$message"
      sleep 0.5
      # How long the gateway has run no agent: after a minute its next run costs more (the tool's).
      paused=$(($(now_ms) - last_run))
      cpu=$(window_cpu_ticks "$window_pid")
      child=$(window_child_ticks "$window_pid")
      sampler=""
      if [[ -n "${WINDOW_BENCH_COMMANDS:-}" ]]; then
        sample_commands "$window_pid" "$work/commands" "$work/sampled" &
        sampler=$!
      fi
      t0=$(now_ms)
      xdotool key ctrl+Return
      window_wait_mark chat-turn-started 60 || { failed "start $start turn $turn: Ctrl+Return began no turn"; return 1; }
      window_wait_mark chat-turn-finished 900 || { failed "start $start turn $turn: the turn never ended"; return 1; }
      t1=$(now_ms)
      app_ms=$((t1 - t0))
      if [[ -n "$sampler" ]]; then
        touch "$work/sampled"
        wait "$sampler" || true
        echo "  commands the window ran during start $start turn $turn:"
        cut -d' ' -f2- "$work/commands" | sed 's/^/    /'
      fi
      window_s=$(awk -v t="$(($(window_cpu_ticks "$window_pid") - cpu))" -v hz="$hz" 'BEGIN { printf "%.2f", t / hz }')
      commands_s=$(awk -v t="$(($(window_child_ticks "$window_pid") - child))" -v hz="$hz" 'BEGIN { printf "%.2f", t / hz }')
      [[ "$window_mark" == "chat-turn-finished assistant ${reply// /%20}" ]] \
        || { failed "start $start turn $turn: no reply: $window_mark"; return 1; }
      last_run=$t1
      bare=$(bare_call "bench-window-bare-$start-$turn" "$message")
      last_run=$(now_ms)
      bare_ms=${bare%% *}
      bare_cpu=${bare##* }
      load=$(cut -d' ' -f1 /proc/loadavg)
      echo "$start $turn $app_ms $bare_ms $window_s $commands_s $bare_cpu $load" >> "$work/turns"
      printf '%5s %4s %9s %9s %6.2fx %10s %10s %9s %8.1f %6s\n' "$start" "$turn" "$app_ms" "$bare_ms" \
        "$(awk -v a="$app_ms" -v b="$bare_ms" 'BEGIN { print a / b }')" "$window_s" "$commands_s" "$bare_cpu" \
        "$(awk -v p="$paused" 'BEGIN { print p / 1000 }')" "$load"
    done
    window_quit
  done

  column() { awk -v c="$1" -v first="$2" '!first || $2 == 1 { print $c }' "$work/turns" | median; }
  printf '%-28s %12s %12s %8s\n' "median, $starts starts x $turns turns" window "bare agent" ratio
  for rows in "first turn after a start|1" "every turn|0"; do
    local name="${rows%|*}" only="${rows#*|}" a b
    a=$(column 3 "$only")
    b=$(column 4 "$only")
    printf '%-28s %9s ms %9s ms %7.2fx   (goal 1.1x)\n' "$name" "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }')"
  done
  printf '%-28s %9s s   (the window'"'"'s own threads; median of every turn)\n' "window processor, a wait" "$(column 5 0)"
  printf '%-28s %9s s %9s s   (the commands the window ran; the bare call)\n' "commands processor, a turn" \
    "$(column 6 0)" "$(column 7 0)"
  printf '%-28s %s to %s\n' "load during the turns" "$(cut -d' ' -f8 "$work/turns" | sort -n | head -1)" \
    "$(cut -d' ' -f8 "$work/turns" | sort -n | tail -1)"
}

if [[ "${1:-}" == --drive ]]; then
  shift
  drive "$@"
  exit
fi

build="${1:-build/dev}"
turns="${2:-3}"
busy="${3:-0}"
starts="${4:-3}"
bench="$build/bench/chat_turn_bench"
[[ -x "$bench" && -x "$build/Quillmere.app/Contents/MacOS/Quillmere" ]] \
  || { echo "no chat_turn_bench or application in $build; build them first" >&2; exit 1; }
command -v xdotool >/dev/null || { echo "xdotool is needed (scripts/install-deps.sh installs it)" >&2; exit 1; }
# shellcheck source=bench/busy-loops.sh
source bench/busy-loops.sh
trap busy_loops_end EXIT
busy_loops "$busy"
echo "processors: $(taskset -pc $$ | sed 's/.*: //'); busy loops: $busy; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
QUILLMERE_WINDOW_TURN_DRIVER="$(printf '%q ' "$PWD/bench/window-turn-bench.sh" --drive "$(realpath "$build")" "$turns" "$starts")" \
  tests/realpeer/isolated.sh "$bench" --gtest_filter=WindowTurnBench.* --gtest_brief=1
