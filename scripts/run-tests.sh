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
processors="$(nproc 2>/dev/null || sysctl -n hw.ncpu)"
# The real tool's tests are CPU-heavy: two lanes of them where there are more than two processors,
# one where there are two or fewer, so that a small machine does not starve one of them past its
# deadlines while the unit tests run alongside. A lane is two slots: a test that starts a gateway
# takes both, one that only runs the tool's commands takes one. One slot more lets such a test run
# beside the gateways, as a unit test would, so that no processor idles while the last gateway
# tests run alone. Not three on eight processors: with a build beside, the gateways then started so
# slowly that the tool's own five-second limit for its state worker ended some of them, and on a
# quiet machine each test took so much longer that the run ended no sooner.
lanes=2
((processors > 2)) || lanes=1
lanes_file="$PWD/build/$preset/realpeer-lanes.json"
printf '{\n  "version": { "major": 1, "minor": 0 },\n  "local": [ { "openclaw_peer": [ { "id": "lanes", "slots": %d } ] } ]\n}\n' \
  "$((lanes * 2 + 1))" >"$lanes_file"
echo "Running the tests on $processors processors, $lanes real-tool lane(s)"
ctest --preset "$preset" -j "$processors" --resource-spec-file "$lanes_file" "$@"
