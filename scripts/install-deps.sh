#!/usr/bin/env bash
# Installs what building, running and testing Quillmere needs, on Debian/Ubuntu (apt) or macOS
# (Homebrew). Safe to run again: it only installs what is missing. The program opens files and
# links with xdg-open (xdg-utils); the package test builds a .deb (dpkg-dev) and checks its desktop
# entry and AppStream data with Debian's validators, and the package itself with lintian.
set -euo pipefail

debian_packages=(
  build-essential cmake ninja-build ccache lld pkg-config zsh perl python3 git lsof iproute2 util-linux procps
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-declarative-dev qt6-declarative-dev-tools qt6-svg-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtqml-workerscript
  qml6-module-qtqml
  qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel qt6-webengine-dev qml6-module-qtwebengine
  qt6-qpa-plugins libqt6svg6 qt6-image-formats-plugins libgl-dev libxkbcommon-dev xvfb libgl1-mesa-dri xdotool
  fonts-noto-color-emoji
  xdg-utils
  dpkg-dev desktop-file-utils appstream lintian
  googletest libgtest-dev libgmock-dev libbenchmark-dev
)

if [[ "$(uname -s)" == "Darwin" ]]; then
  command -v brew >/dev/null || { echo "Homebrew is needed: https://brew.sh" >&2; exit 1; }
  brew install --quiet cmake ninja ccache qt@6 googletest google-benchmark node zsh
  exit 0
fi

missing=()
for p in "${debian_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm installs the real OpenClaw tool for the integration tests; any recent npm will do.
command -v npm >/dev/null || missing+=(nodejs npm)
if ((${#missing[@]})); then
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
