#include "app_startup.h"
#include "core/desktop/session_bus_address.h"
#include "core/desktop/single_instance.h"
#include "core/desktop/termination_signals.h"
#include "core/helper/log_categories.h"
#include "core/network/local/cache/cache_helper.h"

#include "build_config.h"

#include <qcoro/qcorotask.h>
#include <QApplication>
#include <QDebug>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<QWidget> g_window;

QCoro::Task<> startUp() {
    try {
        g_window = co_await AppStartup::run();
        g_window->show();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Orvane could not start: %s\n", error.what());
        QCoreApplication::exit(1);
    }
}

// A second launch asked for the window.
void showAgain(const QString& activationToken) {
    qCInfo(lcDesktop).noquote() << "Another launch asked for the window";
    if (!g_window) {
        return;  // still starting: it shows when ready
    }
    if (!activationToken.isEmpty()) {
        // Lets a Wayland compositor hand the focus over.
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    }
    g_window->setWindowState(g_window->windowState() & ~Qt::WindowMinimized);
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
}

// The installed desktop icon, drawn at the sizes window managers and task switchers ask for.
QIcon applicationIcon() {
    QSvgRenderer renderer(QStringLiteral(":/orvane/app.orvane.Orvane.svg"));
    QIcon icon;
    if (!renderer.isValid()) {
        return icon;
    }
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

int main(int argc, char* argv[]) {
    installPlainLogLines();
    // Before the toolkit's first look at the session bus (accessibility, the platform theme).
    SessionBusAddress::settle();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvane"));
    QApplication::setApplicationVersion(QString::fromLatin1(BuildConfig::kVersion));
    // Lets Wayland compositors match the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("app.orvane.Orvane"));
    QApplication::setWindowIcon(applicationIcon());
    SingleInstance instance;
    switch (instance.claim()) {
        case SingleInstance::Claim::First:
            break;
        case SingleInstance::Claim::HandedOver:
            return 0;
        case SingleInstance::Claim::Failed:
            return 1;
    }
    QObject::connect(&instance, &SingleInstance::activationRequested, &showAgain);
    new TerminationSignals(&app);
    QTimer::singleShot(0, [] { startUp(); });
    const int status = QApplication::exec();
    CacheHelper::finishWrites();
    g_window.reset();
    AppStartup::closeNetwork();
    return status;
}
