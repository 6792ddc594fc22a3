// Orvane started as its own entry point starts it, with a probe:
//   orvane-bench-app startup|memory|idle [IDLE_SECONDS]
// startup: the first painted frame of the splash animation; memory and idle: on the screen the
// splash opens (the harness's settings make it the sign-in screen).

#include "app_startup.h"
#include "core/helper/log_categories.h"
#include "core/shared/widgets/navigator.h"
#include "features/auth/presentation/screens/sign_in/screens/sign_in_screen.h"
#include "features/intro/presentation/splash/screens/splash_screen.h"
#include "my_app.h"
#include "probe_session.h"

#include <qcoro/qcorotask.h>
#include <QApplication>
#include <QMovie>
#include <QPointer>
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

bool splashFramePainted(QObject* widget) {
    const auto* splash = qobject_cast<SplashScreen*>(widget);
    return splash != nullptr && splash->movie()->currentFrameNumber() >= 0;
}

bool signInShowing() {
    const auto* app = qobject_cast<MyApp*>(g_window.get());
    return app != nullptr && qobject_cast<SignInScreen*>(app->navigator()->currentScreen());
}

}  // namespace

int main(int argc, char* argv[]) {
    installPlainLogLines();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvane"));
    const QStringList args = QApplication::arguments();
    const auto mode = ProbeSession::parseMode(args.value(1));
    if (!mode) {
        std::fprintf(stderr, "usage: orvane-bench-app startup|memory|idle [IDLE_SECONDS]\n");
        return 2;
    }
    ProbeSession session(*mode, args.value(2, QStringLiteral("10")).toInt(), &splashFramePainted,
                         &signInShowing);
    QTimer::singleShot(0, [] { startUp(); });
    const int status = QApplication::exec();
    g_window.reset();
    return status;
}
