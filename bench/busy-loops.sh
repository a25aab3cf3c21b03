# shellcheck shell=bash
# Shell loops that keep processors busy beside a benchmark, as a local model does on a user's
# machine (sourced, not run). `busy_loops N` starts N of them; `busy_loops_end` ends them (the
# caller traps it on EXIT).
busy_loops_pids=()
busy_loops() {
  local i
  for ((i = 0; i < $1; i++)); do
    (while :; do :; done) &
    busy_loops_pids+=("$!")
  done
}
busy_loops_end() {
  local pid
  for pid in "${busy_loops_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  busy_loops_pids=()
}
