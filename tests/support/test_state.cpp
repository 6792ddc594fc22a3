#include "support/test_state.h"

#include "core/helper/app_locales.h"
#include "core/helper/app_navigator.h"
#include "core/helper/app_toast.h"
#include "core/helper/localization.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/network/local/database/hive_service.h"
#include "core/network/remote/apis/dio_helper.h"

#include "support/await_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

void TestState::prepareApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("orvane"));
    QCoreApplication::setOrganizationName(QString());
}

void TestState::reset() {
    DioHelper::resetForTests();
    CacheHelper::resetForTests();
    HiveService::resetForTests();
    Localization::resetForTests();
    AppLocales::resetForTests();
    AppNavigator::resetForTests();
    AppToast::resetForTests();
    QFile::remove(settingsFile());
    QFile::remove(CacheHelper::tokenFilePath());
}

QString TestState::settingsFile() {
    return CacheHelper::settingsFilePath();
}

void TestState::writeSettingsFile(const QByteArray& text) {
    QDir().mkpath(QFileInfo(settingsFile()).path());
    QFile file(settingsFile());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(text);
    }
}

QByteArray TestState::readSettingsFile() {
    QFile file(settingsFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray TestState::json(const char* singleQuoted) {
    return QByteArray(singleQuoted).replace('\'', '"');
}

void TestState::startClient(const QUrl& baseUrl, const QByteArray& settings) {
    reset();
    if (!settings.isEmpty()) {
        writeSettingsFile(settings);
    }
    awaitTask(CacheHelper::init());
    Localization::ready(QStringLiteral("en_US"));
    awaitTask(AppLocales::init());
    Localization::loadTable();
    DioHelper::setBaseUrlForTests(baseUrl);
    DioHelper::init();
}
