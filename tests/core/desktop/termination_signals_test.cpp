#include "core/desktop/window_geometry.h"
#include "core/network/local/cache/cache_helper.h"
#include "support/app_process.h"
#include "support/test_state.h"
#include "support/x_server.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <csignal>

namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// The end of a desktop session (SIGTERM), a closed terminal (SIGHUP), Ctrl+C (SIGINT) and Ctrl+Q in
// the window quit the real executable the normal way: the window keeps its size and pending
// settings reach the disk.
class TerminationSignalsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }

    void signalQuitsTheNormalWay_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QSize>("size");
        QTest::newRow("SIGTERM") << int(SIGTERM) << QSize(470, 760);
        QTest::newRow("SIGHUP") << int(SIGHUP) << QSize(520, 700);
        QTest::newRow("SIGINT") << int(SIGINT) << QSize(600, 640);
    }
    void signalQuitsTheNormalWay() {
        QFETCH(int, signal);
        QFETCH(QSize, size);
        XServer server;
        QVERIFY2(!server.start().isEmpty(), "Xvfb did not start");
        QFile::remove(WindowGeometry::defaultFilePath());
        // The version check clears this key at every start, just as the window shows.
        TestState::writeSettingsFile(
            TestState::json("{'theme':'light','first_use':true,'lastTimeAlerted':'x'}"));

        {
            AppProcess app;
            server.startOrvane(app);
            QVERIFY(app.running());
            const QString window = server.findWindow();
            QVERIFY2(!window.isEmpty(), qPrintable(app.output()));
            server.xdotool({QStringLiteral("windowsize"), window, QString::number(size.width()),
                            QString::number(size.height())});
            QTRY_COMPARE(server.windowGeometry(window).size(), size);
            // Lets the program take in the new size before the signal comes.
            QTest::qWait(500);
            ::kill(static_cast<pid_t>(app.pid()), signal);
            QVERIFY(app.waitForExit());
            QVERIFY2(!app.crashed() && app.exitCode() == 0, qPrintable(app.output()));
            QVERIFY(app.output().contains(QStringLiteral("Signal %1 received").arg(signal)));
        }
        const auto placement = WindowGeometry::read(WindowGeometry::defaultFilePath());
        QVERIFY(placement);
        QCOMPARE(placement->geometry.size(), size);
        const QByteArray settings = readFile(CacheHelper::settingsFilePath());
        QVERIFY2(settings.contains("\"theme\"") && !settings.contains("lastTimeAlerted"),
                 settings.constData());

        // The next start opens at that size.
        AppProcess again;
        server.startOrvane(again);
        const QString window = server.findWindow();
        QVERIFY(!window.isEmpty());
        QTRY_COMPARE(server.windowGeometry(window).size(), size);
        ::kill(static_cast<pid_t>(again.pid()), SIGTERM);
        QVERIFY(again.waitForExit());
        QCOMPARE(again.exitCode(), 0);
    }

    // Ctrl+Q quits the same normal way, from the window with the keyboard focus.
    void ctrlQQuitsTheNormalWay() {
        XServer server;
        QVERIFY2(!server.start().isEmpty(), "Xvfb did not start");
        TestState::writeSettingsFile(TestState::json("{'theme':'dark','first_use':true}"));
        AppProcess app;
        server.startOrvane(app);
        const QString window = server.findWindow();
        QVERIFY2(!window.isEmpty(), qPrintable(app.output()));
        QTest::qWait(500);
        server.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        server.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")});
        QVERIFY2(app.waitForExit(), qPrintable(app.output()));
        QVERIFY2(!app.crashed() && app.exitCode() == 0, qPrintable(app.output()));
        QVERIFY(readFile(CacheHelper::settingsFilePath()).contains("\"dark\""));
        QVERIFY(WindowGeometry::read(WindowGeometry::defaultFilePath()));
    }
};

QTEST_GUILESS_MAIN(TerminationSignalsTest)
#include "termination_signals_test.moc"
