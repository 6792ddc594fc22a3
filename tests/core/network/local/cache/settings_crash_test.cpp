/*
 * Checks that settings written in a burst survive a hard kill. Each run starts the burst writer as
 * a child process and waits for the line it prints once its store is ready. It lets the writer run
 * for a random 5 to 119 ms, kills it with SIGKILL, then reads and parses the settings file left
 * behind. That file must be non-empty, parse without throwing, and still hold the "theme" key.
 */
#include "core/network/local/cache/settings_store.h"
#include "support/test_state.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <csignal>

// Killing the program in the middle of a burst of settings writes leaves a file that loads.
class SettingsCrashTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }

    void killDuringWritesLeavesALoadableFile() {
        // A missing, non-numeric, zero or negative ORVANE_CRASH_RUNS reads as 0 or less, so the
        // run count falls back to 20.
        const int runs = qEnvironmentVariableIntValue("ORVANE_CRASH_RUNS") > 0
                             ? qEnvironmentVariableIntValue("ORVANE_CRASH_RUNS")
                             : 20;
        int killedMidBurst = 0;
        for (int run = 0; run < runs; ++run) {
            QProcess writer;
            writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            writer.start(QStringLiteral(SETTINGS_BURST), {});
            QVERIFY(writer.waitForStarted());
            QVERIFY(writer.waitForReadyRead(10000));
            QTest::qWait(static_cast<int>(QRandomGenerator::global()->bounded(5, 120)));
            // The writer loops until killed, so still running here means the kill lands inside its
            // write loop.
            QCOMPARE(writer.state(), QProcess::Running);
            ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
            QVERIFY(writer.waitForFinished(5000));
            ++killedMidBurst;

            const QByteArray text = TestState::readSettingsFile();
            QVERIFY2(!text.isEmpty(), "the settings file is missing or empty");
            try {
                const auto values = SettingsStore::parse(
                    std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                    TestState::settingsFile());
                QVERIFY(values.contains("theme"));
            } catch (const std::exception& error) {
                QFAIL(error.what());
            }
        }
        QCOMPARE(killedMidBurst, runs);
    }
};

QTEST_GUILESS_MAIN(SettingsCrashTest)
#include "settings_crash_test.moc"
