#pragma once

#include "core/network/local/cache/setting_value.h"
#include "core/network/local/cache/settings_store.h"

#include <qcoro/qcorotask.h>
#include <QString>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <memory>
#include <optional>

// The program's only way into the settings store.
class CacheHelper {
public:
    CacheHelper() = delete;

    // Opens the store at settingsFilePath() and gives `theme` and `first_use` their defaults.
    // Throws std::runtime_error naming the file when the file cannot be read as a store.
    static QCoro::Task<> init();

    // The opened store; null before init().
    static SettingsStore* sharedPreferences() { return s_store.get(); }
    static QString settingsFilePath();
    // Where the session token is kept when no keychain answers.
    static QString tokenFilePath();

    static std::optional<SettingValue> get(const QString& key);
    // The stored text, or nothing when the key is absent or holds another kind.
    static std::optional<QString> getText(const QString& key);

    // Stores a text, integer, boolean or real number; anything else (null, an array, an object)
    // writes nothing and gives false.
    static QCoro::Task<bool> save(QString key, boost::json::value value);
    static QCoro::Task<bool> save(QString key, QString text);

    // Starts one save per entry, in order, without waiting for the writes; skips entries of
    // unsupported kinds silently.
    static bool map(boost::json::object entries);

    // Removes the session token and nothing else.
    static QCoro::Task<bool> remove();
    // Removes every key, the defaults included.
    static QCoro::Task<bool> removeAll();

    // Puts back what get(key) gave earlier: that value, or no key at all when it gave nothing.
    static QCoro::Task<bool> restore(QString key, std::optional<SettingValue> value);

    // At exit: writes what is pending and lets keychain requests under way finish (a few seconds
    // at most), so that quitting loses no change.
    static void finishWrites();

    // Test hook: writes what is pending and forgets the opened store.
    static void resetForTests();

private:
    static std::optional<SettingValue> toSettingValue(const boost::json::value& value);

    static inline std::unique_ptr<SettingsStore> s_store;
};
