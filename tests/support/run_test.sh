#!/usr/bin/env bash
# Runs one test executable in a private home: its own settings, documents and runtime folders,
# offscreen, on one of these desktops:
#   plain           no D-Bus session at all: the keychain is unreachable
#   bus             a private D-Bus session with nothing on it but what the test registers:
#                   no service can be started on demand, the secret service included
#   keyring-locked  a private D-Bus session with gnome-keyring, whose login collection does not
#                   exist (a fresh account that never unlocked it)
#   keyring         a private D-Bus session with an unlocked gnome-keyring
#   wayland         that, and a headless Weston compositor of its own, on the Wayland platform
#                   (skipped, exit 77, without Weston or Qt's Wayland plugin)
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
# No sound device here: a fake audio sink that keeps time as a real one does, rather than
# probing every audio output (PulseAudio, JACK, OSS, OpenAL) at each start, which fails and logs
# a refused connection that reads like a network fault.
export GST_PLUGIN_FEATURE_RANK=${GST_PLUGIN_FEATURE_RANK:-fakeaudiosink:MAX}

# The keyring daemon lives on a private bus and goes away with it.
with_keyring() {
    dbus-run-session -- bash -c '
        eval "$(printf pw | gnome-keyring-daemon --unlock --components=secrets)"
        export GNOME_KEYRING_CONTROL
        exec "$@"
    ' _ "$@"
}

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
wayland)
    if ! command -v weston >/dev/null 2>&1; then
        echo "SKIP: Weston is not installed (scripts/setup installs it): no Wayland session to test in"
        exit 77
    fi
    plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
    if [[ ! -e $plugins/platforms/libqwayland-generic.so ]]; then
        echo "SKIP: Qt's Wayland platform plugin is not installed (qt6-wayland; scripts/setup installs it)"
        exit 77
    fi
    weston --backend=headless-backend.so --socket=wayland-test --width=1280 --height=800 \
        --idle-time=0 --log="$scratch/weston.log" &
    weston_pid=$!
    trap 'kill "$weston_pid" 2>/dev/null; wait "$weston_pid" 2>/dev/null; rm -rf "$scratch"' EXIT
    for _ in $(seq 100); do
        [[ -S $XDG_RUNTIME_DIR/wayland-test ]] && break
        sleep 0.1
    done
    if [[ ! -S $XDG_RUNTIME_DIR/wayland-test ]]; then
        echo "run_test.sh: Weston did not start:" >&2
        cat "$scratch/weston.log" >&2
        exit 1
    fi
    # Weston has no input devices here, and Qt 6.4's Wayland input method then crashes on the
    # first key: keys go straight to the widgets instead.
    export WAYLAND_DISPLAY=wayland-test QT_QPA_PLATFORM=wayland QT_IM_MODULE=none
    # As on a desktop: a session bus with an unlocked keyring (a locked one would put up a
    # password prompt on the compositor and wait for it).
    with_keyring "$@"
    ;;
keyring)
    with_keyring "$@"
    ;;
*)
    echo "run_test.sh: unknown mode $mode" >&2
    exit 2
    ;;
esac
