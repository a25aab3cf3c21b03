#!/usr/bin/env bash
# Chat turns through the application's chat path beside bare `openclaw agent --message … --json`
# calls on the same gateway: the real tool (the peer cache the real-tool tests use) on the stub
# model, in a temporary home, without network. Prints both medians and the ratio (goal 1.1x), and
# before them the gateway's readiness probe beside its status command.
#   bench/chat-turn-bench.sh [build folder] [turns] [busy loops]   (default build/dev, 10, 0)
# With busy loops, that many shell loops spin beside it for the whole run, as a local model does on
# a user's machine; pin the whole run to fewer processors with taskset to make it harder.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/dev}"
busy="${3:-0}"
bench="$build/bench/chat_turn_bench"
[[ -x "$bench" ]] || { echo "no chat_turn_bench in $build; build it first" >&2; exit 1; }
loops=()
trap 'for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null || true; done' EXIT
for ((i = 0; i < busy; i++)); do
  (while :; do :; done) &
  loops+=("$!")
done
QUILLMERE_BENCH_TURNS="${2:-10}" tests/realpeer/isolated.sh "$bench" --gtest_brief=1
