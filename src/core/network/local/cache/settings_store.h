#pragma once

#include "core/network/local/cache/setting_value.h"
#include "core/network/local/cache/token_vault.h"

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QTimer>
#include <boost/json/object.hpp>
#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

// The program's one key-value store: a JSON object file (mode 0600) loaded whole into memory, plus
// the session token, which lives in the system keychain (or, without one, a file of its own) and
// never in the settings file.
//
// Reads come from memory. A write changes memory at once; the file follows through one coalesced,
// atomic write (QSaveFile) after the current event-loop turn, and again at exit if anything is
// still pending. Every writer that waits is told the result of the file write that carried it.
class SettingsStore : public QObject {
    Q_OBJECT

public:
    static inline const QString kTokenKey = QStringLiteral("token");

    // Opens the store at filePath. Throws std::runtime_error naming the file when it is not a JSON
    // object of the four value kinds; the file is then left untouched.
    static QCoro::Task<std::unique_ptr<SettingsStore>> open(QString filePath,
                                                            QString keychainService,
                                                            QString tokenFilePath);
    ~SettingsStore() override;

    std::optional<SettingValue> get(const QString& key) const;
    QStringList keys() const;
    QString filePath() const { return m_filePath; }

    QCoro::Task<bool> set(QString key, SettingValue value);
    QCoro::Task<bool> remove(QString key);
    QCoro::Task<bool> clear();

    // Writes pending changes now, synchronously.
    void flushNow();
    // True while the token is on its way to or from the keychain.
    bool busy() const { return m_vault.busy(); }

    // Parses the file format; throws std::runtime_error (with `origin` in the message) on anything
    // but an object of text, integer, boolean and real values.
    static boost::json::object parse(std::string_view text, const QString& origin);

private:
    // Suspends a writer until the file write that carries its change has finished.
    struct FlushAwaiter {
        SettingsStore* store;
        bool result = false;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) {
            store->m_waiters.push_back({handle, &result});
        }
        bool await_resume() const noexcept { return result; }
    };
    struct Waiter {
        std::coroutine_handle<> handle;
        bool* result;
    };

    SettingsStore(QString filePath, QString keychainService, QString tokenFilePath);
    void load();
    QCoro::Task<bool> scheduleFlush();
    bool writeFile();

    QString m_filePath;
    boost::json::object m_values;
    std::optional<SettingValue> m_token;
    TokenVault m_vault;
    QTimer m_flushTimer;
    bool m_dirty = false;
    std::vector<Waiter> m_waiters;
};
