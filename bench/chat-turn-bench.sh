#!/usr/bin/env bash
# Chat turns through the application's chat path beside bare `openclaw agent --message … --json`
# calls on the same gateway: the real tool (the peer cache the real-tool tests use) on the stub
# model, in a temporary home, without network. Prints both medians and the ratio (goal 1.1x).
#   bench/chat-turn-bench.sh [build folder] [turns]   (default build/dev, 10)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/dev}"
bench="$build/bench/chat_turn_bench"
[[ -x "$bench" ]] || { echo "no chat_turn_bench in $build; build it first" >&2; exit 1; }
QUILLMERE_BENCH_TURNS="${2:-10}" exec tests/realpeer/isolated.sh "$bench" --gtest_brief=1
