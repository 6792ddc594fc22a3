/*
 * Brings the application up in a fixed order and returns its first window. run() picks the media
 * backend, then awaits the cache, the localization for the system locale, the locales, the HTTP
 * helper and the local database in turn. It then logs the device model, waits 300 ms and builds
 * the window through makeWindow(). If the string table fails to load, makeWindow() returns a plain
 * label showing the error instead.
 */
#include "core/helper/app_startup.h"

#include "core/helper/app_helper.h"
#include "core/helper/app_locales.h"
#include "core/helper/localization.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/network/local/database/hive_service.h"
#include "core/network/remote/apis/dio_helper.h"
#include "my_app.h"

#include <qcoro/qcorosignal.h>
#include <QApplication>
#include <QDebug>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <chrono>

namespace {

// The video screens use Qt's GStreamer backend; it is chosen before any player exists.
void readyMediaFacility() {
    // An existing QT_MEDIA_BACKEND is left untouched, so the environment can override the choice.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) {
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    }
}

}  // namespace

QCoro::Task<std::unique_ptr<QWidget>> AppStartup::run() {
    using namespace std::chrono_literals;
    readyMediaFacility();
    co_await CacheHelper::init();
    co_await Localization::ready(QLocale::system().name());
    co_await AppLocales::init();
    DioHelper::init();
    co_await HiveService::init();
    const AppHelper::DeviceInfo facts = co_await AppHelper::getDeviceInfo();
    // A device report without a "model" entry logs as "getDeviceInfo null".
    qInfo().noquote() << QStringLiteral("getDeviceInfo ") +
                             facts.value(QStringLiteral("model"), QStringLiteral("null"));
    // A precise timer: the default coarse one may fire up to 5 % early.
    QTimer pause;
    pause.setTimerType(Qt::PreciseTimer);
    pause.setSingleShot(true);
    pause.start(300ms);
    co_await qCoro(&pause, &QTimer::timeout);
    co_return makeWindow();
}

std::unique_ptr<QWidget> AppStartup::makeWindow() {
    try {
        Localization::loadTable();
    } catch (const std::exception& error) {
        // The exception text becomes the whole window, so a broken string table still shows
        // something instead of failing startup.
        auto panel = std::make_unique<QLabel>(QString::fromStdString(error.what()));
        panel->setWindowTitle(QStringLiteral("Orvane"));
        panel->setAlignment(Qt::AlignCenter);
        panel->setWordWrap(true);
        return panel;
    }
    // Set only once the table has loaded and before MyApp is built, so the first window opens in
    // the locale's direction.
    QGuiApplication::setLayoutDirection(Localization::isRightToLeft() ? Qt::RightToLeft
                                                                      : Qt::LeftToRight);
    return std::make_unique<MyApp>();
}
