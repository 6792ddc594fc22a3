#include "core/helper/window_geometry.h"
#include "core/network/local/cache/cache_helper.h"
#include "support/app_process.h"
#include "support/test_state.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <csignal>

namespace {

// An X server of the test's own, so that the window can be resized from outside as a user would.
class XServer {
public:
    XServer()
        : m_process(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                     QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("1280x1024x24")}) {}

    // The display's name (":N"), or nothing when the server did not start.
    QString start() {
        if (!m_process.start()) {
            return {};
        }
        static const QRegularExpression number(QStringLiteral("^(\\d+)\\s*$"),
                                               QRegularExpression::MultilineOption);
        for (int i = 0; i < 100; ++i) {
            const auto match = number.match(m_process.output());
            if (match.hasMatch()) {
                return QLatin1Char(':') + match.captured(1);
            }
            m_process.waitForOutput(QStringLiteral("\n"), 100);
        }
        return {};
    }

private:
    AppProcess m_process;
};

QString xdotool(const QString& display, const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    return AppProcess::run(QStringLiteral("xdotool"), arguments, env).trimmed();
}

// The Orvane window's id once it is shown.
QString findWindow(const QString& display) {
    return xdotool(display, {QStringLiteral("search"), QStringLiteral("--sync"),
                             QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                             QStringLiteral("^Orvane$")})
        .section(QLatin1Char('\n'), 0, 0);
}

QSize windowSize(const QString& display, const QString& window) {
    const QString text = xdotool(display, {QStringLiteral("getwindowgeometry"), window});
    static const QRegularExpression geometry(QStringLiteral("Geometry: (\\d+)x(\\d+)"));
    const auto match = geometry.match(text);
    return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
}

void startOrvane(AppProcess& app, const QString& display) {
    app.setEnv(QStringLiteral("DISPLAY"), display);
    app.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QVERIFY(app.start());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// The end of a desktop session (SIGTERM), a closed terminal (SIGHUP) and Ctrl+C (SIGINT) quit the
// real executable the normal way: the window keeps its size and pending settings reach the disk.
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
        const QString display = server.start();
        QVERIFY2(!display.isEmpty(), "Xvfb did not start");
        QFile::remove(WindowGeometry::defaultFilePath());
        // The version check clears this key at every start, just as the window shows.
        TestState::writeSettingsFile(
            TestState::json("{'theme':'light','first_use':true,'lastTimeAlerted':'x'}"));

        {
            AppProcess app;
            startOrvane(app, display);
            const QString window = findWindow(display);
            QVERIFY2(!window.isEmpty(), qPrintable(app.output()));
            xdotool(display, {QStringLiteral("windowsize"), window, QString::number(size.width()),
                              QString::number(size.height())});
            QTRY_COMPARE(windowSize(display, window), size);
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
        startOrvane(again, display);
        const QString window = findWindow(display);
        QVERIFY(!window.isEmpty());
        QTRY_COMPARE(windowSize(display, window), size);
        ::kill(static_cast<pid_t>(again.pid()), SIGTERM);
        QVERIFY(again.waitForExit());
        QCOMPARE(again.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TerminationSignalsTest)
#include "termination_signals_test.moc"
