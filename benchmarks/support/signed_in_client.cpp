/*
 * Puts the client's static services into a signed-in Arabic state before a benchmark runs. It
 * writes a fixed settings file, then initialises the cache, localisation, locales and network
 * helper in sequence. It stores the token and installs a fake wired connection. Each awaited step
 * finishes before the next one starts.
 */
#include "signed_in_client.h"

#include "core/helper/app_locales.h"
#include "core/helper/localization.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/network/remote/apis/dio_helper.h"
#include "support/fake_connectivity_monitor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

QCoro::Task<> SignedInClient::prepare(QUrl baseUrl, QString token) {
    // Truncating the file starts every run from the same settings. If opening fails, the existing
    // file is left untouched and setup still continues.
    QFile settings(CacheHelper::settingsFilePath());
    QDir().mkpath(QFileInfo(settings).path());
    if (settings.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        settings.write(
            "{\"lang\":\"ar\",\"first_use\":false,\"locale\":\"ar_EG\",\"name\":\"Layan\"}");
        settings.close();
    }
    co_await CacheHelper::init();
    Localization::ready(QStringLiteral("ar_EG"));
    co_await AppLocales::init();
    Localization::loadTable();
    // The test base URL is set before DioHelper::init is called.
    DioHelper::setBaseUrlForTests(baseUrl);
    DioHelper::init();
    co_await CacheHelper::save(QStringLiteral("token"), std::move(token));
    // The layout direction is read from Localization only after its table has been loaded.
    QGuiApplication::setLayoutDirection(Localization::isRightToLeft() ? Qt::RightToLeft
                                                                      : Qt::LeftToRight);
    FakeConnectivityMonitor::install({ConnectionKind::Wired});
}
