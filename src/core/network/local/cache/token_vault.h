#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>

// The session token's home in the system keychain. When no keychain service answers, the vault
// turns itself off for the rest of the run and the token lives in memory only.
class TokenVault {
public:
    explicit TokenVault(QString service);

    // Reads the stored token; nothing when none is stored or no keychain is reachable.
    QCoro::Task<std::optional<QString>> read();
    QCoro::Task<bool> write(QString token);
    QCoro::Task<bool> erase();

    bool available() const { return m_available; }

private:
    void markUnavailable(const QString& reason);

    QString m_service;
    bool m_available = true;
};
