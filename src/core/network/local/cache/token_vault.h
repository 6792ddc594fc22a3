#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>

// Where the session token lives between runs: the system keychain wherever one answers, else a
// file of its own (mode 0600, written atomically, next to the settings file but never in it). A
// token kept in the file moves into the keychain, and the file goes, at the first start where a
// keychain answers. Erasing removes the token from both places.
class TokenVault {
public:
    TokenVault(QString service, QString filePath);

    // Reads the stored token; nothing when none is stored.
    QCoro::Task<std::optional<QString>> read();
    QCoro::Task<bool> write(QString token);
    QCoro::Task<bool> erase();

    // False once the keychain failed to answer in this run; the file serves from then on.
    bool keychainAvailable() const { return m_keychainAvailable; }
    // True while a keychain request is under way.
    bool busy() const { return m_runningJobs > 0; }
    QString filePath() const { return m_filePath; }

private:
    QCoro::Task<bool> writeKeychain(QString token);
    void markKeychainUnavailable(const QString& reason);
    std::optional<QString> readFile() const;
    bool writeFile(const QString& token);
    bool removeFile();
    void noteFileInUse();

    QString m_service;
    QString m_filePath;
    QString m_unavailableReason;
    bool m_keychainAvailable = true;
    bool m_fileNoted = false;
    int m_runningJobs = 0;
};
