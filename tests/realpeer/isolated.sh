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
    # Root makes the namespaces directly; anyone else gets a user namespace around them. The test
    # also gets a process namespace of its own, so that two real-peer tests running side by side
    # never see, count or stop each other's gateways; its first process reaps what the tool leaves
    # behind, and when the test ends everything started inside ends with it.
    user_namespace=
    [ "$(id -u)" -eq 0 ] || user_namespace=--map-root-user
    if ! refusal="$(unshare $user_namespace --net --pid --fork --mount-proc true 2>&1)"; then
        echo "isolated.sh: this machine gives no network namespace to the real-peer tests (${refusal:-unshare failed});" \
            "they need root or unprivileged user namespaces" >&2
        exit 1
    fi
    exec unshare $user_namespace --net --pid --fork --kill-child --mount-proc -- /bin/sh -c '
        PATH="$PATH:/usr/sbin:/sbin"
        ip link set lo up || { echo "isolated.sh: cannot bring up loopback" >&2; exit 1; }
        exec perl -e '"'"'
            my $test = fork() // die "isolated.sh: cannot fork: $!\n";
            if ($test == 0) { exec { $ARGV[0] } @ARGV or die "isolated.sh: cannot run $ARGV[0]: $!\n"; }
            $SIG{$_} = sub { kill $_[0], $test } for qw(TERM INT HUP);
            while ((my $reaped = wait()) != -1) {
                next unless $reaped == $test;
                exit(($? & 127) ? 128 + ($? & 127) : $? >> 8);
            }
        '"'"' "$@"' isolated.sh "$@"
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
