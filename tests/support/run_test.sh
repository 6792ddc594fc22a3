#!/usr/bin/env bash
# Runs one test executable in a private home: its own settings, documents and runtime folders,
# offscreen, on one of these desktops:
#   plain           no D-Bus session at all: the keychain is unreachable
#   bus             a private D-Bus session with nothing on it but what the test registers:
#                   no service can be started on demand, the secret service included
#   keyring-locked  a private D-Bus session with gnome-keyring, whose login collection does not
#                   exist (a fresh account that never unlocked it)
#   keyring         a private D-Bus session with an unlocked gnome-keyring
# The test sees its desktop in ORVANE_TEST_MODE.
set -uo pipefail
mode=$1
shift
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvane-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

export HOME=$scratch/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$HOME/Documents" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
# Requests go direct unless a test sets a proxy itself.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
export ORVANE_TEST_MODE=$mode

case $mode in
plain)
    "$@"
    ;;
bus)
    # No service folders: nothing can be started on demand, the secret service included.
    cat >"$scratch/bus.conf" <<EOF
<busconfig>
  <type>session</type>
  <listen>unix:dir=$scratch</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
    dbus-run-session --config-file="$scratch/bus.conf" -- "$@"
    ;;
keyring-locked)
    dbus-run-session -- bash -c '
        eval "$(gnome-keyring-daemon --daemonize --components=secrets)"
        export GNOME_KEYRING_CONTROL
        exec "$@"
    ' _ "$@"
    ;;
keyring)
    # The keyring daemon lives on the private bus and goes away with it.
    dbus-run-session -- bash -c '
        eval "$(printf pw | gnome-keyring-daemon --unlock --components=secrets)"
        export GNOME_KEYRING_CONTROL
        exec "$@"
    ' _ "$@"
    ;;
*)
    echo "run_test.sh: unknown mode $mode" >&2
    exit 2
    ;;
esac
