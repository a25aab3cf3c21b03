#!/bin/sh
# Runs a command where nothing it tries can leave the machine: on Linux in a network namespace of
# its own with only loopback up; on macOS in a sandbox that refuses every connection but loopback.
# CTest starts the real-peer tests (and their discovery) through this script.
#
#   tests/realpeer/isolated.sh PROGRAM [ARGUMENT...]
set -eu
if [ "$#" -eq 0 ]; then
    echo "usage: $0 PROGRAM [ARGUMENT...]" >&2
    exit 2
fi
# The tests refuse to run without it, so that running them by hand cannot reach the network.
export QUILLMERE_NETWORK_ISOLATED=1

case "$(uname -s)" in
Linux)
    if ! command -v unshare >/dev/null 2>&1; then
        echo "isolated.sh: unshare is needed (Debian package util-linux)" >&2
        exit 1
    fi
    # Root makes the network namespace directly; anyone else gets a user namespace around it.
    user_namespace=
    [ "$(id -u)" -eq 0 ] || user_namespace=--map-root-user
    exec unshare $user_namespace --net -- /bin/sh -c '
        PATH="$PATH:/usr/sbin:/sbin"
        ip link set lo up || { echo "isolated.sh: cannot bring up loopback" >&2; exit 1; }
        exec "$@"' isolated.sh "$@"
    ;;
Darwin)
    exec /usr/bin/sandbox-exec -p '(version 1)
(allow default)
(deny network-outbound)
(allow network-outbound (remote ip "localhost:*"))
(allow network-outbound (remote unix-socket))' "$@"
    ;;
*)
    echo "isolated.sh: no network isolation on $(uname -s)" >&2
    exit 1
    ;;
esac
