#!/usr/bin/env bash
# Builds Quillmere and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh dev
if [[ "$(uname -s)" == "Darwin" ]]; then
  exec open -W build/dev/Quillmere.app
fi
# Qt wants a private runtime folder; a desktop session has one, a bare login may not.
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
  export XDG_RUNTIME_DIR="/tmp/runtime-$(id -u)"
  mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
fi
exec build/dev/Quillmere.app/Contents/MacOS/Quillmere "$@"
