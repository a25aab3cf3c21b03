#!/usr/bin/env bash
# Builds Quillmere and runs every test: the unit suites, the offscreen view checks, and the suite
# against the real OpenClaw command line (label "realpeer"; its tools are installed into a cache
# outside the checkout on first use). QUILLMERE_PRESET picks the preset (default: dev).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${QUILLMERE_PRESET:-dev}"
./scripts/build.sh "$preset"
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
  export XDG_RUNTIME_DIR="/tmp/runtime-$(id -u)"
  mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
fi
if [[ -x scripts/install-openclaw-peer.sh ]]; then
  ./scripts/install-openclaw-peer.sh
fi
ctest --preset "$preset" -j "$(nproc 2>/dev/null || sysctl -n hw.ncpu)" "$@"
