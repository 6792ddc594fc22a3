#include "app_startup.h"

#include "core/helper/app_helper.h"
#include "core/helper/app_locales.h"
#include "core/helper/localization.h"
#include "core/helper/log_categories.h"
#include "core/media/media_facility.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/network/local/database/hive_service.h"
#include "core/network/remote/apis/dio_helper.h"
#include "core/shared/features/user/models/user.h"
#include "features/home/data/repo/progress_outbox.h"
#include "my_app.h"

#include <qcoro/qcorotimer.h>
#include <QApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QLabel>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QTimer>
#include <chrono>

QCoro::Task<std::unique_ptr<QWidget>> AppStartup::run() {
    // The video screens use Qt's GStreamer backend; it is loaded with the first player.
    MediaFacility::selectBackend();
    co_await CacheHelper::init();
    co_await forgetStaleToken();
    Localization::ready(QLocale::system().name());
    co_await AppLocales::init();
    DioHelper::init();
    HiveService::init();
    // Progress reports kept while offline go out once the service can be reached.
    ProgressOutbox::start();
    const AppHelper::DeviceInfo facts = AppHelper::getDeviceInfo();
    qCInfo(lcStartup).noquote() << QStringLiteral("getDeviceInfo ") +
                                       facts.value(QStringLiteral("model"), QStringLiteral("null"));
    // A precise timer: a coarse one may fire 5% early and then needs a second wait, which made the
    // pause about 16 ms too long. The loop still guards against an early wake-up.
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() < 300) {
        QTimer rest;
        rest.setSingleShot(true);
        rest.setTimerType(Qt::PreciseTimer);
        rest.start(std::chrono::milliseconds(300 - pause.elapsed()));
        co_await rest;
    }
    co_return makeWindow();
}

QCoro::Task<> AppStartup::forgetStaleToken() {
    if (!CacheHelper::get(QStringLiteral("token"))) {
        co_return;
    }
    for (const auto& field : User{}.toJson()) {
        const auto key = field.key();
        if (CacheHelper::get(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())))) {
            co_return;
        }
    }
    qCInfo(lcStartup).noquote() << "A stored session without its user was removed";
    co_await CacheHelper::remove();
}

std::unique_ptr<QWidget> AppStartup::makeWindow() {
    try {
        Localization::loadTable();
    } catch (const std::exception& error) {
        auto panel = std::make_unique<QLabel>(QString::fromStdString(error.what()));
        panel->setWindowTitle(QStringLiteral("Orvane"));
        panel->setAlignment(Qt::AlignCenter);
        panel->setWordWrap(true);
        return panel;
    }
    Localization::installToolkitTranslations();
    QGuiApplication::setLayoutDirection(Localization::isRightToLeft() ? Qt::RightToLeft
                                                                      : Qt::LeftToRight);
    return std::make_unique<MyApp>();
}

void AppStartup::closeNetwork() {
    // The request client and the picture loader are both owned by the application object.
    const QList<QNetworkAccessManager*> clients =
        QCoreApplication::instance()->findChildren<QNetworkAccessManager*>(
            Qt::FindDirectChildrenOnly);
    qDeleteAll(clients);
}
