#!/usr/bin/env bash
# Runs one test executable in a private home: its own settings, documents and runtime folders,
# offscreen, and either no D-Bus session at all ("plain": the keychain is unreachable), a private
# D-Bus session with nothing on it but what the test registers ("bus"), or a private D-Bus session
# with an unlocked gnome-keyring ("keyring").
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

case $mode in
plain)
    "$@"
    ;;
bus)
    dbus-run-session -- "$@"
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
