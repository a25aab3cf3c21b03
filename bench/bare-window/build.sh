#!/usr/bin/env bash
# Sourced by the benchmarks that measure the application beside a bare Qt Quick window:
# `bare_window <build folder>` builds that window when it is missing or older than its sources,
# and prints its path.
bare_window() {
  local bare="$1/bench/bare-window/bare-window"
  if [[ ! -x "$bare" || bench/bare-window/main.cpp -nt "$bare" || Sources/shell/ObjectCount.cpp -nt "$bare" ]]; then
    mkdir -p "$(dirname "$bare")"
    # shellcheck disable=SC2046
    c++ -std=c++20 -O2 -fPIC -ISources bench/bare-window/main.cpp Sources/shell/ObjectCount.cpp -o "$bare" \
      $(pkg-config --cflags --libs Qt6Quick Qt6Qml Qt6Gui Qt6Core) >&2
  fi
  echo "$bare"
}
