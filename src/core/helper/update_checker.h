#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>
#include <optional>

// Knows the installed version and an app store's published version. Only the mobile systems have
// a store it can ask; on the desktop it asks nothing and both versions stay unknown.
class UpdateChecker {
public:
    struct VersionInfo {
        QString installedVersion;
    };

    // Keys the checker keeps in the settings store, in the order they are removed.
    static const QStringList& savedSettingKeys();

    QCoro::Task<> removeSavedSettings();
    void ready();

    std::optional<QString> storeVersion() const { return m_storeVersion; }
    std::optional<VersionInfo> versionInfo() const { return m_versionInfo; }

private:
    std::optional<QString> m_storeVersion;
    std::optional<VersionInfo> m_versionInfo;
};
