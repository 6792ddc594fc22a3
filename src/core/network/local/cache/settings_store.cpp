/*
 * Implements SettingsStore. Ordinary values live in a boost::json::object mirror of the settings
 * file; the session token is kept apart in m_token and the TokenVault. open() builds the store,
 * loads and validates the file through parse(), then awaits the vault for a saved token. Each set,
 * remove or clear of an ordinary key marks the store dirty, starts a zero-interval single-shot
 * timer and suspends the caller on a FlushAwaiter. When flushNow runs, from the timer, at exit or
 * in the destructor, one file write covers every change made in the meantime, and each waiting
 * coroutine is resumed later from the event loop with that write's result.
 */
#include "core/network/local/cache/settings_store.h"

#include "core/helper/log_categories.h"
#include "core/network/local/cache/private_file.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <boost/json/serialize.hpp>
#include <stdexcept>
#include "core/helper/json_text.h"

namespace {

// Produces messages of the form "Settings file <origin>: <what>", so that every failure names the
// file it came from.
std::runtime_error storeError(const QString& origin, const QString& what) {
    return std::runtime_error(
        QStringLiteral("Settings file %1: %2").arg(origin, what).toStdString());
}

QString toQString(boost::json::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A QString is stored as a UTF-8 JSON string. qint64, bool and double become the matching JSON
// kinds through the value constructor.
boost::json::value toJson(const SettingValue& value) {
    return std::visit(
        [](const auto& v) -> boost::json::value {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>) {
                const QByteArray utf8 = v.toUtf8();
                return boost::json::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
            } else {
                return boost::json::value(v);
            }
        },
        value);
}

// The inverse of toJson for the four kinds parse() admits.
SettingValue fromJson(const boost::json::value& value) {
    switch (value.kind()) {
        case boost::json::kind::string:
            return toQString(value.get_string());
        case boost::json::kind::int64:
            return static_cast<qint64>(value.get_int64());
        case boost::json::kind::bool_:
            return value.get_bool();
        case boost::json::kind::double_:
            return value.get_double();
        default:
            break;
    }
    // parse() lets no other kind into the store.
    Q_UNREACHABLE();
    return SettingValue{};
}

}  // namespace

SettingsStore::SettingsStore(QString filePath, QString keychainService, QString tokenFilePath)
    : m_filePath(std::move(filePath)),
      m_vault(std::move(keychainService), std::move(tokenFilePath)) {
    // A zero interval makes the timer fire on the next event-loop turn. For example, three set()
    // calls in one turn lead to one writeFile, and three waiters resume with the same result.
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(0);
    connect(&m_flushTimer, &QTimer::timeout, this, &SettingsStore::flushNow);
    // Without an application object there is no aboutToQuit hook. The destructor's flush is then
    // the last chance to write.
    if (QCoreApplication::instance() != nullptr) {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &SettingsStore::flushNow);
    }
}

SettingsStore::~SettingsStore() {
    flushNow();
}

QCoro::Task<std::unique_ptr<SettingsStore>> SettingsStore::open(QString filePath,
                                                                QString keychainService,
                                                                QString tokenFilePath) {
    // The constructor is private, so make_unique cannot reach it and the store is built with new.
    std::unique_ptr<SettingsStore> store(new SettingsStore(
        std::move(filePath), std::move(keychainService), std::move(tokenFilePath)));
    // A throw from load() leaves the coroutine before the vault is asked. The exception surfaces
    // to whoever awaits open().
    store->load();
    if (auto token = co_await store->m_vault.read()) {
        store->m_token = *token;
    }
    co_return store;
}

// Rejects text that does not parse, a top level that is not an object, and any null, array, object
// or uint64 value. The uint64 case covers integers above the int64 range, so those make the whole
// file fail.
boost::json::object SettingsStore::parse(std::string_view text, const QString& origin) {
    boost::system::error_code ec;
    boost::json::value root = JsonText::parse(text, ec);
    if (ec) {
        throw storeError(
            origin,
            QStringLiteral("not valid JSON (%1)").arg(QString::fromStdString(ec.message())));
    }
    if (!root.is_object()) {
        throw storeError(origin, QStringLiteral("the top level is not a JSON object"));
    }
    for (const auto& entry : root.get_object()) {
        switch (entry.value().kind()) {
            case boost::json::kind::string:
            case boost::json::kind::int64:
            case boost::json::kind::bool_:
            case boost::json::kind::double_:
                break;
            default:
                throw storeError(origin,
                                 QStringLiteral("the value of \"%1\" is not text, an integer, a "
                                                "boolean or a real number")
                                     .arg(toQString(entry.key())));
        }
    }
    return std::move(root.get_object());
}

void SettingsStore::load() {
    QFile file(m_filePath);
    // A missing file means an empty store. Nothing is written until the first change.
    if (!file.exists()) {
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw storeError(m_filePath, file.errorString());
    }
    const QByteArray data = file.readAll();
    m_values = parse(std::string_view(data.constData(), static_cast<std::size_t>(data.size())),
                     m_filePath);
    // The token never belongs in the file; an entry there is not trusted and is dropped on the
    // next write.
    if (m_values.erase(kTokenKey.toStdString()) > 0) {
        // Marking the store dirty and starting the timer makes the cleaned file be written on the
        // next turn, even when no other change follows.
        m_dirty = true;
        m_flushTimer.start();
    }
}

std::optional<SettingValue> SettingsStore::get(const QString& key) const {
    // The token key is answered from m_token only, never from the file values.
    if (key == kTokenKey) {
        return m_token;
    }
    const QByteArray utf8 = key.toUtf8();
    const auto it = m_values.find(boost::json::string_view(utf8.constData(), utf8.size()));
    if (it == m_values.end()) {
        return std::nullopt;
    }
    return fromJson(it->value());
}

// Keys come in the file object's order, with the token key last and only when a token is held.
QStringList SettingsStore::keys() const {
    QStringList result;
    for (const auto& entry : m_values) {
        result << toQString(entry.key());
    }
    if (m_token) {
        result << kTokenKey;
    }
    return result;
}

QCoro::Task<bool> SettingsStore::set(QString key, SettingValue value) {
    if (key == kTokenKey) {
        // m_token changes before the vault is asked. A non-text token returns true without any
        // vault call.
        m_token = value;
        // Only a text token is a credential worth keeping; other kinds stay in memory.
        if (const auto* text = std::get_if<QString>(&value)) {
            QString token = *text;
            co_return co_await m_vault.write(std::move(token));
        }
        co_return true;
    }
    const QByteArray utf8 = key.toUtf8();
    // operator[] inserts the key or replaces its value, whatever kind the value held before.
    m_values[boost::json::string_view(utf8.constData(), utf8.size())] = toJson(value);
    // The caller resumes only after the coalesced file write has finished.
    co_return co_await scheduleFlush();
}

QCoro::Task<bool> SettingsStore::remove(QString key) {
    if (key == kTokenKey) {
        m_token.reset();
        co_return co_await m_vault.erase();
    }
    const QByteArray utf8 = key.toUtf8();
    // Removing an absent key is a no-op that reports success without scheduling a write.
    if (m_values.erase(boost::json::string_view(utf8.constData(), utf8.size())) == 0) {
        co_return true;
    }
    co_return co_await scheduleFlush();
}

QCoro::Task<bool> SettingsStore::clear() {
    m_values.clear();
    m_token.reset();
    // The vault is erased before the write of the now-empty object. The result is true only if
    // both steps succeed.
    const bool erased = co_await m_vault.erase();
    const bool written = co_await scheduleFlush();
    co_return erased&& written;
}

QCoro::Task<bool> SettingsStore::scheduleFlush() {
    m_dirty = true;
    // When a flush is already pending, this writer simply joins the waiters that flush will serve.
    if (!m_flushTimer.isActive()) {
        m_flushTimer.start();
    }
    const bool ok = co_await FlushAwaiter{this};
    co_return ok;
}

void SettingsStore::flushNow() {
    // Stopping the timer here keeps it from firing a second, empty flush after a direct call.
    m_flushTimer.stop();
    if (!m_dirty) {
        return;
    }
    // The flag is cleared before writing, so a failed write is not retried until another change
    // marks the store dirty again. The change stays in memory either way.
    m_dirty = false;
    const bool ok = writeFile();
    if (!ok) {
        qCWarning(lcSettings).noquote() << "Could not write the settings file" << m_filePath;
    }
    // Writers resume from the event loop, never from inside this call (which may run in the
    // destructor or at exit), and the application object outlives the store.
    for (const Waiter& waiter : std::exchange(m_waiters, {})) {
        *waiter.result = ok;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle = waiter.handle] { handle.resume(); },
            Qt::QueuedConnection);
    }
}

bool SettingsStore::writeFile() {
    // The whole object is serialised on every write. The file is always replaced in full, never
    // patched.
    QByteArray text = QByteArray::fromStdString(boost::json::serialize(m_values));
    text.append('\n');
    return PrivateFile::write(m_filePath, text);
}
