/*
 * Keeps the session token in the system keychain through QKeychain jobs, falling back to a private
 * file once the keychain fails. While m_keychainAvailable holds, read, write and erase try the
 * keychain first. The first keychain error other than a missing entry clears that flag for the
 * rest of the object's life and records its reason. A token found in the file is moved into the
 * keychain on read, and a successful keychain write removes the file. Each running job is counted
 * in m_runningJobs, which busy() reports.
 */
#include "core/network/local/cache/token_vault.h"

#include "core/helper/log_categories.h"
#include "core/network/local/cache/private_file.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>
#include <QDebug>
#include <QFile>
#include <memory>

namespace {

const QString kTokenEntry = QStringLiteral("token");
// No token comes near this; a larger file is not one of ours.
constexpr qint64 kMaxFileBytes = 64 * 1024;

// A keychain error that means "nothing stored" rather than "no keychain".
bool isMissingEntry(QKeychain::Error error) {
    // NoError is included so that erase treats a completed delete as success rather than as the
    // keychain failing.
    return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}

template <typename Job>
std::unique_ptr<Job> makeJob(const QString& service) {
    auto job = std::make_unique<Job>(service);
    // The unique_ptr owns the job, so the job must not delete itself after it finishes.
    job->setAutoDelete(false);
    job->setKey(kTokenEntry);
    return job;
}

// Counts a keychain request as running for as long as it lives.
class JobCount {
public:
    // The counter is held across the co_await, so busy() stays true from the job's start until the
    // coroutine resumes and leaves the scope.
    explicit JobCount(int& count) : m_count(count) { ++m_count; }
    ~JobCount() { --m_count; }
    JobCount(const JobCount&) = delete;
    JobCount& operator=(const JobCount&) = delete;

private:
    int& m_count;
};

}  // namespace

TokenVault::TokenVault(QString service, QString filePath)
    : m_service(std::move(service)), m_filePath(std::move(filePath)) {}

void TokenVault::markKeychainUnavailable(const QString& reason) {
    // Only the first failure's reason is kept, and the flag never turns true again in this object.
    if (m_keychainAvailable) {
        m_keychainAvailable = false;
        m_unavailableReason = reason;
    }
}

void TokenVault::noteFileInUse() {
    // The message is logged once per object, however many reads and writes fall back to the file.
    if (m_fileNoted) {
        return;
    }
    m_fileNoted = true;
    qCInfo(lcSettings).noquote() << "No system keychain is available (" + m_unavailableReason +
                                        "); the session is stored in a file instead: " + m_filePath;
}

QCoro::Task<std::optional<QString>> TokenVault::read() {
    std::optional<QString> fromKeychain;
    if (m_keychainAvailable) {
        JobCount running(m_runningJobs);
        auto job = makeJob<QKeychain::ReadPasswordJob>(m_service);
        job->start();
        co_await qCoro(job.get(), &QKeychain::Job::finished);
        if (job->error() == QKeychain::NoError) {
            fromKeychain = job->textData();
        } else if (!isMissingEntry(job->error())) {
            markKeychainUnavailable(job->errorString());
        }
    }
    // The file is read even when the keychain returned a token, and if present it wins over that
    // token.
    std::optional<QString> fromFile = readFile();
    if (!fromFile) {
        co_return fromKeychain;
    }
    // The file was written by a run without a keychain, so it is the newer session.
    if (m_keychainAvailable) {
        // The token is copied because writeKeychain takes its argument by value and fromFile is
        // still returned.
        QString token = *fromFile;
        if (co_await writeKeychain(std::move(token))) {
            removeFile();
            // If removal fails, the token is still returned, and the next read finds the file and
            // moves it again.
            co_return fromFile;
        }
    }
    noteFileInUse();
    co_return fromFile;
}

QCoro::Task<bool> TokenVault::write(QString token) {
    if (m_keychainAvailable) {
        // The token is copied because the original is still needed for the file if the keychain
        // write fails.
        QString copy = token;
        if (co_await writeKeychain(std::move(copy))) {
            // A file left from a run without a keychain would hold an older session.
            co_return removeFile();
        }
    }
    noteFileInUse();
    co_return writeFile(token);
}

QCoro::Task<bool> TokenVault::erase() {
    if (m_keychainAvailable) {
        JobCount running(m_runningJobs);
        auto job = makeJob<QKeychain::DeletePasswordJob>(m_service);
        job->start();
        co_await qCoro(job.get(), &QKeychain::Job::finished);
        // The result depends only on removeFile; a keychain error here just switches this object
        // to the file.
        if (!isMissingEntry(job->error())) {
            markKeychainUnavailable(job->errorString());
        }
    }
    co_return removeFile();
}

QCoro::Task<bool> TokenVault::writeKeychain(QString token) {
    JobCount running(m_runningJobs);
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service);
    job->setTextData(token);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError) {
        markKeychainUnavailable(job->errorString());
        co_return false;
    }
    co_return true;
}

std::optional<QString> TokenVault::readFile() const {
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // Reading one byte past the limit detects an oversized file: 65537 bytes exceeds 65536 and
    // yields nothing, as an empty file does.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.isEmpty() || bytes.size() > kMaxFileBytes) {
        return std::nullopt;
    }
    return QString::fromUtf8(bytes);
}

bool TokenVault::writeFile(const QString& token) {
    if (!PrivateFile::write(m_filePath, token.toUtf8())) {
        qCWarning(lcSettings).noquote() << "Could not write the session file" << m_filePath;
        return false;
    }
    return true;
}

bool TokenVault::removeFile() {
    // A file that is already absent counts as removed.
    return !QFile::exists(m_filePath) || QFile::remove(m_filePath);
}
