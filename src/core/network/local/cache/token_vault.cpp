#include "core/network/local/cache/token_vault.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>
#include <QDebug>
#include <memory>

namespace {

const QString kTokenEntry = QStringLiteral("token");

// A keychain error that means "nothing stored" rather than "no keychain".
bool isMissingEntry(QKeychain::Error error) {
    return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}

template <typename Job>
std::unique_ptr<Job> makeJob(const QString& service) {
    auto job = std::make_unique<Job>(service);
    job->setAutoDelete(false);
    job->setKey(kTokenEntry);
    return job;
}

}  // namespace

TokenVault::TokenVault(QString service) : m_service(std::move(service)) {}

void TokenVault::markUnavailable(const QString& reason) {
    if (!m_available) {
        return;
    }
    m_available = false;
    qInfo().noquote() << "No system keychain is available (" + reason +
                             "); the session will not be remembered after this run.";
}

QCoro::Task<std::optional<QString>> TokenVault::read() {
    if (!m_available) {
        co_return std::nullopt;
    }
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() == QKeychain::NoError) {
        co_return job->textData();
    }
    if (!isMissingEntry(job->error())) {
        markUnavailable(job->errorString());
    }
    co_return std::nullopt;
}

QCoro::Task<bool> TokenVault::write(QString token) {
    if (!m_available) {
        co_return true;
    }
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service);
    job->setTextData(token);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError) {
        markUnavailable(job->errorString());
    }
    co_return true;
}

QCoro::Task<bool> TokenVault::erase() {
    if (!m_available) {
        co_return true;
    }
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (!isMissingEntry(job->error())) {
        markUnavailable(job->errorString());
    }
    co_return true;
}
