#include "core/desktop/window_geometry.h"
#include "support/app_process.h"
#include "support/test_state.h"
#include "support/x_server.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <csignal>

namespace {

// Processes of a session bus that something started for this test's home: dbus-launch, the
// dbus-daemon it starts and the keyring daemon started on that bus all carry its environment.
QStringList busProcessesOfThisHome() {
    const QByteArray home = "HOME=" + qgetenv("HOME") + '\0';
    QStringList found;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& pid : pids) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (!comm.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QString name = QString::fromLocal8Bit(comm.readAll()).trimmed();
        if (!name.startsWith(QLatin1String("dbus-")) &&
            !name.startsWith(QLatin1String("gnome-keyring"))) {
            continue;
        }
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environ.open(QIODevice::ReadOnly) && ('\0' + environ.readAll()).contains('\0' + home)) {
            found << name + QLatin1Char(' ') + pid;
        }
    }
    return found;
}

void quit(AppProcess& app) {
    ::kill(static_cast<pid_t>(app.pid()), SIGTERM);
    QVERIFY(app.waitForExit());
    QVERIFY2(!app.crashed() && app.exitCode() == 0, qPrintable(app.output()));
}

}  // namespace

// The real executable on a plain X desktop (no window manager, no session bus address, as in an
// X session without a bus or after ssh -X), with dbus-launch installed.
class DesktopSessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        TestState::prepareApplication();
        QVERIFY(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
    }
    void init() { QFile::remove(WindowGeometry::defaultFilePath()); }

    // With nothing saved the window opens landscape and desktop-sized, centred; it carries the
    // program's icon; and no session bus is left running when it quits.
    void firstWindowOnScreensOfSeveralSizes_data() {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("800x600") << QSize(800, 600);
    }
    void firstWindowOnScreensOfSeveralSizes() {
        QFETCH(QSize, screen);
        XServer server(screen);
        QVERIFY2(!server.start().isEmpty(), "Xvfb did not start");
        AppProcess app;
        server.startOrvane(app);
        const QString window = server.findWindow();
        QVERIFY2(!window.isEmpty(), qPrintable(app.output()));

        const QRect expected = WindowGeometry::firstPlacement(QRect(QPoint(), screen));
        QVERIFY(expected.width() >= expected.height());
        QVERIFY(expected.width() >= qMin(960, screen.width()));
        QVERIFY(expected.height() >= qMin(600, screen.height()));
        QTRY_COMPARE(server.windowGeometry(window), expected);

        // The window manager's icon: sizes and pixels (width, height, then ARGB values).
        const QString icon = server.xprop({QStringLiteral("-notype"), QStringLiteral("-id"), window,
                                           QStringLiteral("32c"), QStringLiteral("_NET_WM_ICON")});
        static const QRegularExpression values(QStringLiteral("_NET_WM_ICON = (\\d+), (\\d+), "));
        const auto match = values.match(icon);
        QVERIFY2(match.hasMatch(), qPrintable(icon.left(200)));
        QVERIFY(match.captured(1).toInt() >= 16 && match.captured(1) == match.captured(2));
        const QString desktopName = server.xprop(
            {QStringLiteral("-notype"), QStringLiteral("-id"), window, QStringLiteral("WM_CLASS")});
        QVERIFY2(desktopName.contains(QLatin1String("orvane")), qPrintable(desktopName));

        quit(app);
        QVERIFY2(!app.output().contains(QLatin1String("dbus-launch")), qPrintable(app.output()));
        // Whatever a bus library would have launched had a moment to show up.
        QTest::qWait(500);
        QCOMPARE(busProcessesOfThisHome(), QStringList());
        // The first placement is remembered like any other.
        const auto saved = WindowGeometry::read(WindowGeometry::defaultFilePath());
        QVERIFY(saved);
        QCOMPARE(saved->geometry, expected);
    }

    // A start on a small screen at twice the scale squeezes the window below its minimum; that
    // placement is not saved, and the next start at the usual scale has the earlier one back.
    void squeezedByScalingKeepsTheEarlierPlacement() {
        const WindowGeometry::Placement earlier{QRect(40, 30, 640, 700), false};
        QVERIFY(WindowGeometry::write(WindowGeometry::defaultFilePath(), earlier));
        XServer server(QSize(1024, 768));
        QVERIFY2(!server.start().isEmpty(), "Xvfb did not start");
        {
            AppProcess scaled;
            scaled.setEnv(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
            server.startOrvane(scaled);
            const QString window = server.findWindow();
            QVERIFY2(!window.isEmpty(), qPrintable(scaled.output()));
            // 512 x 384 logical pixels at most: the whole screen.
            QTRY_COMPARE(server.windowGeometry(window), QRect(0, 0, 1024, 768));
            quit(scaled);
        }
        QCOMPARE(WindowGeometry::read(WindowGeometry::defaultFilePath()), std::optional(earlier));
        AppProcess again;
        server.startOrvane(again);
        const QString window = server.findWindow();
        QVERIFY(!window.isEmpty());
        QTRY_COMPARE(server.windowGeometry(window), earlier.geometry);
        quit(again);
        QCOMPARE(WindowGeometry::read(WindowGeometry::defaultFilePath()), std::optional(earlier));
    }
};

QTEST_GUILESS_MAIN(DesktopSessionTest)
#include "desktop_session_test.moc"
