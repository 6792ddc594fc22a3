#include "core/helper/update_checker.h"

#include "core/network/local/cache/cache_helper.h"

const QStringList& UpdateChecker::savedSettingKeys() {
    static const QStringList keys = {QStringLiteral("userIgnoredVersion"),
                                     QStringLiteral("lastTimeAlerted"),
                                     QStringLiteral("lastVersionAlerted")};
    return keys;
}

QCoro::Task<> UpdateChecker::removeSavedSettings() {
    for (const QString& key : savedSettingKeys()) {
        co_await CacheHelper::sharedPreferences()->remove(key);
    }
}

void UpdateChecker::ready() {
    // No app store is known for desktop systems: nothing is asked over the network.
    m_storeVersion.reset();
    m_versionInfo.reset();
}
