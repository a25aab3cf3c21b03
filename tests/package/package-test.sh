#!/usr/bin/env bash
# The Debian package as a user gets it: made by CPack from this build folder, unpacked into a
# scratch root, its desktop entry and AppStream data checked by Debian's validators, its copyright
# and changelog checked (by lintian too, where it is installed), its launcher
# started offscreen by a new user until the first screen is drawn, and its dependencies resolved by
# apt on this system. Prints the package's size and its dependency line.
#
#   tests/package/package-test.sh <build folder> <cpack>
set -euo pipefail
build=$1
cpack=$2
app_id=app.quillmere.Quillmere
scratch="$(mktemp -d)"
app=
cleanup() {
  [[ -z "$app" ]] || kill -KILL "$app" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Made under the most permissive umask a packager may have: the modes in the package must not follow it.
(umask 000 && "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out") >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack could not make the package"; }
deb="$(ls "$scratch"/out/*.deb)"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
echo "Depends: $depends"
# The libraries dpkg-shlibdeps found, the QML modules found from the imports, and what the program runs.
for package in libqt6core6 libqt6gui6 libqt6qml6 libqt6quick6 qml6-module-qtquick qml6-module-qtquick-controls \
  qml6-module-qtquick-layouts qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel qml6-module-qtwebengine \
  libqt6sql6-sqlite xdg-utils zsh; do
  [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends does not name $package"
done

# Every entry of the package, its control files too, belongs to root, with 0755 for a folder and
# 0644 for a file, but the program itself, 0755.
{ dpkg-deb --ctrl-tarfile "$deb" | tar -tvf - && dpkg-deb --fsys-tarfile "$deb" | tar -tvf -; } >"$scratch/entries"
modes="$(awk '{ path = $6; sub(/^\.\//, "", path); sub(/\/$/, "", path)
                program = path == "usr/lib/quillmere/Quillmere.app/Contents/MacOS/Quillmere"
                kind = substr($1, 1, 1)
                if ($2 != "root/root") print $2 " " path
                else if (kind == "d" && $1 != "drwxr-xr-x") print $1 " " path
                else if (kind == "l" && $1 != "lrwxrwxrwx") print $1 " " path
                else if (kind == "-" && $1 != (program ? "-rwxr-xr-x" : "-rw-r--r--")) print $1 " " path
                else if (kind != "d" && kind != "l" && kind != "-") print $1 " " path
                seen += program }
              END { if (seen != 1) print "no program" }' "$scratch/entries")"
[[ -z "$modes" ]] || fail "entries whose modes or owners follow the packager (umask 000):"$'\n'"$modes"

# The description as apt shows it: no line past 80 columns.
long="$(dpkg-deb -f "$deb" Description | awk 'length > 80')"
[[ -z "$long" ]] || fail "description lines past 80 columns:"$'\n'"$long"

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
# Debian's copyright file in its machine-readable format, and a changelog compressed to the full,
# whose first entry is this package's version.
doc="$root/usr/share/doc/quillmere"
head -1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "no copyright file in Debian's format"
version="$(dpkg-deb -f "$deb" Version)"
[[ "$(gzip -dc "$doc/changelog.Debian.gz" | head -1)" == "quillmere ($version) "* ]] ||
  fail "the changelog's first entry is not $version"
gzip -dc "$doc/changelog.Debian.gz" | gzip -9n | cmp -s - "$doc/changelog.Debian.gz" ||
  fail "the changelog is not compressed with gzip -9n"
# Where lintian is installed, it finds no error in the package.
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" >"$scratch/lintian.log" 2>&1 ||
    { cat "$scratch/lintian.log" >&2; fail "lintian finds errors in the package"; }
  echo "lintian: $(grep -c '^E:' "$scratch/lintian.log" || true) errors, $(grep -c '^W:' "$scratch/lintian.log" || true) warnings"
fi
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "the desktop entry is not valid"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" >"$scratch/appstream.log" 2>&1 ||
  { cat "$scratch/appstream.log" >&2; fail "the AppStream data is not valid"; }
for size in 16 24 32 48 64 128 256; do
  icon="$root/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png"
  python3 -c 'import struct, sys; header = open(sys.argv[1], "rb").read(24)
sys.exit(header[:8] != b"\x89PNG\r\n\x1a\n" or struct.unpack(">II", header[16:24]) != (int(sys.argv[2]),) * 2)' \
    "$icon" "$size" || fail "no $size-pixel icon"
done
[[ -L "$root/usr/bin/quillmere" ]] || fail "the launcher is not a link"

# Through the launcher the program finds its bundle, and in it the repair script it ships.
resources="$("$root/usr/bin/quillmere" --check-recovery-resources)" || fail "recovery resources: $resources"
[[ "$resources" == *'"ok":true'* ]] || fail "recovery resources: $resources"

# A new user starts it; it must draw its first frame, finish its start-up sequence behind the
# first-run guide and quit as asked.
home="$scratch/home"
mkdir -m 0700 "$home" "$scratch/runtime"
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME -u DISPLAY -u WAYLAND_DISPLAY \
  HOME="$home" XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen QUILLMERE_BENCH_MARKS=1 \
  "$root/usr/bin/quillmere" >"$scratch/app.out" 2>"$scratch/app.err" &
app=$!
for ((waited = 0; waited < 300; ++waited)); do
  grep -q '^start-up-finished' "$scratch/app.out" && break
  kill -0 "$app" 2>/dev/null || break
  sleep 1
done
grep -qx first-frame "$scratch/app.out" && grep -q '^start-up-finished' "$scratch/app.out" ||
  { cat "$scratch/app.out" "$scratch/app.err" >&2; fail "the installed program did not come to its first screen"; }
kill -TERM "$app"
status=0
wait "$app" || status=$?
app=
((status == 0)) || { cat "$scratch/app.err" >&2; fail "the installed program ended with status $status"; }

# apt finds every dependency on this system.
(cd "$scratch/out" && apt-get install --simulate -q "./$(basename "$deb")") >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log" >&2; fail "apt cannot resolve the package's dependencies"; }
echo "PASS"
