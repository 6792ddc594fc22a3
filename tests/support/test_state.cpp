/*
 * Resets and starts the program's static services around tests. reset forgets StaticState and
 * deletes the settings file, the token file and the per-user data folder. startLocal resets,
 * writes any given settings, then starts the cache, localization and locales in start-up order.
 * startClient does the same and then points DioHelper at a test address.
 */
#include "support/test_state.h"

#include "core/helper/app_locales.h"
#include "core/helper/localization.h"
#include "core/helper/static_state.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/network/remote/apis/dio_helper.h"

#include "support/await_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

void TestState::prepareApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("orvane"));
    // An empty organization name keeps any organization out of the derived storage paths.
    QCoreApplication::setOrganizationName(QString());
}

void TestState::reset() {
    StaticState::resetAll();
    QFile::remove(settingsFile());
    QFile::remove(CacheHelper::tokenFilePath());
    // What was kept for students (waiting progress reports) must not carry into the next case.
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
         QStringLiteral("/users"))
        .removeRecursively();
}

QString TestState::settingsFile() {
    return CacheHelper::settingsFilePath();
}

void TestState::writeSettingsFile(const QByteArray& text) {
    // The parent folder is made first, as the file may be written before anything else has created
    // it. A failed open writes nothing.
    QDir().mkpath(QFileInfo(settingsFile()).path());
    QFile file(settingsFile());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(text);
    }
}

QByteArray TestState::readSettingsFile() {
    QFile file(settingsFile());
    // A missing or unreadable file reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray TestState::json(const char* singleQuoted) {
    // Every single quote becomes a double quote, including ones inside values; for example,
    // {'lang':'ar'} becomes {"lang":"ar"}.
    return QByteArray(singleQuoted).replace('\'', '"');
}

void TestState::startLocal(const QByteArray& settings) {
    reset();
    // Empty settings leave no file behind after the reset.
    if (!settings.isEmpty()) {
        writeSettingsFile(settings);
    }
    awaitTask(CacheHelper::init());
    Localization::ready(QStringLiteral("en_US"));
    awaitTask(AppLocales::init());
    Localization::loadTable();
}

void TestState::startClient(const QUrl& baseUrl, const QByteArray& settings) {
    startLocal(settings);
    // The base URL is set before init, so the client starts with the test address.
    DioHelper::setBaseUrlForTests(baseUrl);
    DioHelper::init();
}
