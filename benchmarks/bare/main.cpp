// The floor: a bare Qt Widgets program that opens one empty window of the app's size.
//   orvane-bench-bare startup|memory|idle [IDLE_SECONDS]

#include "probe_session.h"

#include <QApplication>
#include <QWidget>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const auto mode = ProbeSession::parseMode(args.value(1));
    if (!mode) {
        std::fprintf(stderr, "usage: orvane-bench-bare startup|memory|idle [IDLE_SECONDS]\n");
        return 2;
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(420, 840);
    bool shown = false;
    ProbeSession session(
        *mode, args.value(2, QStringLiteral("10")).toInt(),
        [&window](QObject* widget) { return widget == &window; }, [&shown] { return shown; });
    window.show();
    shown = true;
    return QApplication::exec();
}
