#include "core/desktop/single_instance.h"
#include "support/app_process.h"
#include "support/test_state.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QTest>
#include <csignal>

namespace {

// Printed by start-up once the settings and the HTTP client are ready, before the window shows.
const QString kStarted = QStringLiteral("getDeviceInfo");
const QString kShownAgain = QStringLiteral("Another launch asked for the window");

bool onBus() {
    return qEnvironmentVariable("ORVANE_TEST_MODE") != QLatin1String("plain");
}

}  // namespace

// The real executable launched twice, on a desktop with a session bus and on one without.
class SingleInstanceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }

    void secondLaunchHandsOverToTheFirst() {
        AppProcess first;
        QVERIFY(first.start());
        QVERIFY2(first.waitForOutput(kStarted), qPrintable(first.output()));
        if (onBus()) {
            QVERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(
                SingleInstance::kBusName));
        } else {
            QVERIFY(QFile::exists(SingleInstance::socketPath()));
        }

        AppProcess second;
        QVERIFY(second.start());
        QVERIFY(second.waitForExit());
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(!second.output().contains(kStarted), qPrintable(second.output()));
        QVERIFY2(first.waitForOutput(kShownAgain), qPrintable(first.output()));
        QVERIFY(first.running());

        ::kill(static_cast<pid_t>(first.pid()), SIGTERM);
        QVERIFY(first.waitForExit());
        QCOMPARE(first.exitCode(), 0);
    }

    // A copy that crashed leaves nothing that stops the next launch, which then is the first.
    void crashedCopyLeavesNothingBehind() {
        {
            AppProcess crashed;
            QVERIFY(crashed.start());
            QVERIFY(crashed.waitForOutput(kStarted));
            ::kill(static_cast<pid_t>(crashed.pid()), SIGKILL);
            QVERIFY(crashed.waitForExit());
            QVERIFY(crashed.crashed());
        }
        AppProcess next;
        QVERIFY(next.start());
        QVERIFY2(next.waitForOutput(kStarted), qPrintable(next.output()));

        AppProcess later;
        QVERIFY(later.start());
        QVERIFY(later.waitForExit());
        QCOMPARE(later.exitCode(), 0);
        QVERIFY(next.waitForOutput(kShownAgain));

        ::kill(static_cast<pid_t>(next.pid()), SIGTERM);
        QVERIFY(next.waitForExit());
        QCOMPARE(next.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
