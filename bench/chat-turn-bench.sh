#!/usr/bin/env bash
# Chat turns through the application's chat path beside bare `openclaw agent --message … --json`
# calls on the same gateway, alternated: the real tool (the peer cache the real-tool tests use) on
# the stub model, in a temporary home, without network. The application is started several times
# against the one gateway, each start sending its first turn while its start-up sequence runs.
# Prints the medians and ratios of the first turns after a start and of every turn (goal 1.1x
# each), and before them the gateway's first agent run and its readiness probe beside its status.
#   bench/chat-turn-bench.sh [build folder] [turns a start] [busy loops] [starts]
#   (default build/dev, 4, 0, 3)
# With busy loops, that many shell loops spin beside it for the whole run, as a local model does on
# a user's machine. A quiet pair and a busy pair of processors, as the goal is measured:
#   taskset -c 4,5 bench/chat-turn-bench.sh build/dev 4 0
#   taskset -c 4,5 bench/chat-turn-bench.sh build/dev 4 4
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/dev}"
busy="${3:-0}"
bench="$build/bench/chat_turn_bench"
[[ -x "$bench" ]] || { echo "no chat_turn_bench in $build; build it first" >&2; exit 1; }
# shellcheck source=bench/busy-loops.sh
source bench/busy-loops.sh
trap busy_loops_end EXIT
busy_loops "$busy"
QUILLMERE_BENCH_TURNS="${2:-4}" QUILLMERE_BENCH_STARTS="${4:-3}" tests/realpeer/isolated.sh "$bench" --gtest_filter=ChatTurnBench.* --gtest_brief=1
