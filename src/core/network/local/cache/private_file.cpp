/*
 * Writes a file in one piece through QSaveFile, first creating a missing folder with owner-only
 * permissions. It returns false when making the folder, opening the file or the final commit
 * fails, and in each of those cases the earlier file is left in place.
 */
#include "core/network/local/cache/private_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool PrivateFile::write(const QString& path, const QByteArray& bytes) {
    QDir dir = QFileInfo(path).dir();
    if (!dir.exists()) {
        if (!dir.mkpath(QStringLiteral("."))) {
            return false;
        }
        QFile::setPermissions(
            dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(bytes);
    return file.commit();
}
