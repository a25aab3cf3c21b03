# shellcheck shell=bash disable=SC2034,SC2154  # its variables are read, and $app set, by the scripts that source it
# What the benchmarks that drive the built application in a real X window share (sourced, not run):
# the X display, the application's start with its marks (QUILLMERE_BENCH_MARKS) read from a pipe,
# the keyboard given to its window, and the processor time it takes. The caller sets $app to the
# executable.

# Makes $1 the display, starting an Xvfb there when none answers; that Xvfb's pid is window_xvfb
# (empty when one answered already). Xvfb's OpenGL is Mesa's software driver (llvmpipe), as in a
# virtual machine or a remote desktop.
window_display() {
  export DISPLAY="$1"
  window_xvfb=""
  if ! xdotool getdisplaygeometry >/dev/null 2>&1; then
    Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
    window_xvfb=$!
    for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
  fi
}

# The processor time of process $1's own threads (utime + stime), and that of the children it has
# waited for (cutime + cstime), in clock ticks.
window_cpu_ticks() { awk '{ print $14 + $15 }' /proc/"$1"/stat; }
window_child_ticks() { awk '{ print $16 + $17 }' /proc/"$1"/stat; }

# Starts $app as the user whose home is $1, with the environment given after it (NAME=value ...):
# its marks come on descriptor 3, its errors go to $1/stderr, its pid is window_pid. Xvfb has no
# window manager to make the window the active one: the X server is asked to give it the keyboard
# once it shows.
window_start() {
  local home="$1"
  shift
  mkdir -p -m 0700 "$home/runtime"
  rm -f "$home/marks"
  mkfifo "$home/marks"
  env HOME="$home" XDG_RUNTIME_DIR="$home/runtime" QUILLMERE_BENCH_MARKS=1 "$@" "$app" > "$home/marks" 2>"$home/stderr" &
  window_pid=$!
  ( for _ in $(seq 600); do
      xdotool search --onlyvisible --pid "$window_pid" windowfocus >/dev/null 2>&1 && break
      sleep 0.2
    done ) &
  exec 3<"$home/marks"
  window_renderer=""
}

# Reads the marks until one begins with $1, waiting at most $2 seconds for each line: that line is
# then window_mark. The renderer the application chose is kept in window_renderer. False when the
# application ended or said nothing for $2 seconds.
window_wait_mark() {
  local line
  while IFS= read -r -t "$2" line <&3; do
    case "$line" in renderer*) window_renderer="$line" ;; esac
    if [[ "$line" == "$1"* ]]; then
      window_mark="$line"
      return 0
    fi
  done
  return 1
}

# Asks the application to quit as a session that ends does (SIGTERM), reads its last marks and waits
# for it.
window_quit() {
  [[ -n "${window_pid:-}" ]] || return 0
  kill "$window_pid" 2>/dev/null || true
  timeout 180 cat <&3 >/dev/null || true
  exec 3<&-
  wait "$window_pid" 2>/dev/null || true
  window_pid=""
}
