/*
 * Derives a per-student folder under the app data location from a SHA-256 digest of the stored
 * identity.
 */
#include "core/network/local/cache/user_data_folder.h"

#include "core/network/local/cache/cache_helper.h"

#include <QCryptographicHash>
#include <QStandardPaths>
#include <variant>

namespace {

// Any other variant alternative yields an empty text, so that key is skipped. Precision 17 makes a
// double's text round-trip.
QString identityText(const SettingValue& value) {
    if (const auto* text = std::get_if<QString>(&value)) {
        return *text;
    }
    if (const auto* integer = std::get_if<qint64>(&value)) {
        return QString::number(*integer);
    }
    if (const auto* real = std::get_if<double>(&value)) {
        return QString::number(*real, 'g', 17);
    }
    return {};
}

}  // namespace

QString UserDataFolder::current() {
    if (CacheHelper::sharedPreferences() == nullptr) {
        return {};
    }
    // Here `id` is tried before `username`. The key prefix keeps id 42 and username "42" in
    // different folders.
    for (const QString& key : {QStringLiteral("id"), QStringLiteral("username")}) {
        const std::optional<SettingValue> value = CacheHelper::get(key);
        if (value) {
            const QString identity = identityText(*value);
            if (!identity.isEmpty()) {
                return forIdentity(key + QLatin1Char(':') + identity);
            }
        }
    }
    return {};
}

QString UserDataFolder::forIdentity(const QString& identity) {
    const QByteArray digest =
        QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/users/") + QString::fromLatin1(digest);
}
