#pragma once

#include <QByteArray>
#include <QString>

// Files that only the user may read (the settings, the session when no keychain answers):
// written whole or not at all, mode 0600, in a folder made 0700 when it is new.
class PrivateFile {
public:
    static bool write(const QString& path, const QByteArray& bytes);
};
