#pragma once

#include <QByteArray>

// Where the desktop gives no session bus address (a plain X session, ssh -X), D-Bus libraries
// fall back to "autolaunch": they start dbus-launch, which starts a bus daemon of its own, and
// the keyring daemon then starts on that bus; all three stay running after the program quits.
// Settled before anything touches D-Bus, the address is the user's bus when it exists in the
// runtime folder, else one that no library can connect to, so the paths built for no bus (the
// token file, the lock file) are taken instead.
class SessionBusAddress {
public:
    SessionBusAddress() = delete;

    // An address no D-Bus library connects to or launches anything for.
    static constexpr const char* kDisabled = "disabled:";

    // Sets DBUS_SESSION_BUS_ADDRESS when it is unset or empty; leaves a set one alone.
    static void settle();
    // What settle() would set, given the runtime folder ("" for none), or "" for a set address.
    static QByteArray chosen(const QByteArray& current, const QByteArray& runtimeDir);
};
