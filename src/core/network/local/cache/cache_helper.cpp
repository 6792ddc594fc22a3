/*
 * Wraps one static SettingsStore behind static functions. init() opens the store and seeds two
 * defaults; the getters read from memory; the savers convert JSON values into the four
 * SettingValue kinds before handing them on. The readers and writers assert that init() has run.
 * At exit, finishWrites pumps a local event loop until the keychain settles or three seconds pass.
 * resetForTests drops the store and is registered under the name "CacheHelper" through
 * StaticState::add during static initialisation.
 */
#include "core/network/local/cache/cache_helper.h"

#include "core/helper/static_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTimer>

namespace {
// The service name under which the token vault is opened in the system keychain.
const QString kKeychainService = QStringLiteral("orvane");
// How long quitting waits for the keychain.
constexpr qint64 kFinishWritesMs = 3000;
}  // namespace

QString CacheHelper::settingsFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/settings.json");
}

QString CacheHelper::tokenFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/session-token");
}

QCoro::Task<> CacheHelper::init() {
    s_store = co_await SettingsStore::open(settingsFilePath(), kKeychainService, tokenFilePath());
    // Defaults fill only absent keys. An existing theme of any kind, even an integer, is left as
    // it is.
    if (!get(QStringLiteral("theme"))) {
        co_await save(QStringLiteral("theme"), QStringLiteral("light"));
    }
    if (!get(QStringLiteral("first_use"))) {
        co_await save(QStringLiteral("first_use"), boost::json::value(true));
    }
}

std::optional<SettingValue> CacheHelper::get(const QString& key) {
    Q_ASSERT(s_store);
    return s_store->get(key);
}

std::optional<QString> CacheHelper::getText(const QString& key) {
    const auto value = get(key);
    // A key that holds another kind yields nothing. For example, an integer 3 stored under the key
    // gives nullopt, not "3".
    if (const auto* text = value ? std::get_if<QString>(&*value) : nullptr) {
        return *text;
    }
    return std::nullopt;
}

// Examples: "dark" becomes a QString, 42 becomes qint64 42, 1.5 becomes a double, and null, an
// array or an object gives nullopt. Boost.JSON only uses uint64 for integers above the int64
// maximum, which is why that kind is refused.
std::optional<SettingValue> CacheHelper::toSettingValue(const boost::json::value& value) {
    // Kinds are tried in a fixed order: text, integer, boolean, real number.
    if (value.is_string()) {
        const auto& text = value.get_string();
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    if (value.is_int64()) {
        return static_cast<qint64>(value.get_int64());
    }
    if (value.is_uint64()) {
        // Integers beyond the 64-bit signed range have no exact home in the store.
        return std::nullopt;
    }
    if (value.is_bool()) {
        return value.get_bool();
    }
    if (value.is_double()) {
        return value.get_double();
    }
    return std::nullopt;
}

QCoro::Task<bool> CacheHelper::save(QString key, boost::json::value value) {
    Q_ASSERT(s_store);
    auto setting = toSettingValue(value);
    if (!setting) {
        co_return false;
    }
    co_return co_await s_store->set(std::move(key), std::move(*setting));
}

QCoro::Task<bool> CacheHelper::save(QString key, QString text) {
    Q_ASSERT(s_store);
    co_return co_await s_store->set(std::move(key), SettingValue(std::move(text)));
}

// Always returns true, even when every entry is skipped or a later file write fails. No caller
// learns of either.
bool CacheHelper::map(boost::json::object entries) {
    Q_ASSERT(s_store);
    for (const auto& entry : entries) {
        auto setting = toSettingValue(entry.value());
        if (!setting) {
            continue;
        }
        const auto& key = entry.key();
        // Started, not awaited: the value is visible at once and its file write follows.
        s_store->set(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())),
                     std::move(*setting));
    }
    return true;
}

// Only SettingsStore::kTokenKey is removed, so the change goes to the token vault and never
// touches the settings file.
QCoro::Task<bool> CacheHelper::remove() {
    Q_ASSERT(s_store);
    co_return co_await s_store->remove(SettingsStore::kTokenKey);
}

QCoro::Task<bool> CacheHelper::removeAll() {
    Q_ASSERT(s_store);
    co_return co_await s_store->clear();
}

// An empty `value` removes the key instead of storing anything, so the store ends as it was before
// the earlier get().
QCoro::Task<bool> CacheHelper::restore(QString key, std::optional<SettingValue> value) {
    Q_ASSERT(s_store);
    if (value) {
        co_return co_await s_store->set(std::move(key), std::move(*value));
    }
    co_return co_await s_store->remove(std::move(key));
}

void CacheHelper::finishWrites() {
    if (!s_store) {
        return;
    }
    // Writing first means the settings file never depends on the wait below.
    s_store->flushNow();
    if (s_store->busy()) {
        QEventLoop loop;
        QElapsedTimer waited;
        waited.start();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, &waited] {
            // The poll runs every 20 ms, so the loop ends at most about one tick after the vault
            // goes idle or after 3000 ms has passed.
            if (!s_store->busy() || waited.elapsed() > kFinishWritesMs) {
                loop.quit();
            }
        });
        poll.start(20);
        // The nested loop also delivers the queued resumptions of writers that flushNow released.
        loop.exec();
    }
    // What the finished requests wrote in turn.
    s_store->flushNow();
}

void CacheHelper::resetForTests() {
    if (!s_store) {
        return;
    }
    s_store->flushNow();
    // Let writers that were waiting for that write finish before the store goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    // Destroying the store calls flushNow again. Nothing is dirty by then, so no second write
    // happens.
    s_store.reset();
}

[[maybe_unused]] const bool kCacheHelperResetRegistered =
    StaticState::add("CacheHelper", &CacheHelper::resetForTests);
