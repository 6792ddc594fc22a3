#include "core/desktop/session_bus_address.h"

#include <sys/stat.h>
#include <QtGlobal>

namespace {

bool isSocket(const QByteArray& path) {
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 && S_ISSOCK(status.st_mode);
}

// D-Bus addresses escape every byte outside a small safe set as %XX.
QByteArray escaped(const QByteArray& value) {
    QByteArray out;
    for (const char c : value) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '/' || c == '.' ||
                          c == '\\' || c == '*';
        if (safe) {
            out += c;
        } else {
            out +=
                '%' + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
        }
    }
    return out;
}

}  // namespace

QByteArray SessionBusAddress::chosen(const QByteArray& current, const QByteArray& runtimeDir) {
    if (!current.isEmpty()) {
        return {};
    }
    // The per-user bus of a systemd session; libraries look there too, but only some of them.
    if (!runtimeDir.isEmpty()) {
        const QByteArray socket = runtimeDir + "/bus";
        if (isSocket(socket)) {
            return "unix:path=" + escaped(socket);
        }
    }
    return kDisabled;
}

void SessionBusAddress::settle() {
    const QByteArray address =
        chosen(qgetenv("DBUS_SESSION_BUS_ADDRESS"), qgetenv("XDG_RUNTIME_DIR"));
    if (!address.isEmpty()) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    }
}
