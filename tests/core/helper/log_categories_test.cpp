/*
 * Checks the program's logging categories and the handler set up by `installPlainLogLines`. A
 * recording handler keeps each line as the current message pattern formats it and forwards every
 * line to the test library's handler. Program categories must print bare messages at every level,
 * while other categories keep their name prefix. The last slot launches the real executable with
 * and without a custom `QT_MESSAGE_PATTERN`.
 */
#include "core/helper/log_categories.h"
#include "support/app_process.h"
#include "support/test_state.h"

#include <QLoggingCategory>
#include <QTest>
#include <csignal>

// A category outside the program's own names, used to show such lines keep their "name: " prefix.
Q_LOGGING_CATEGORY(lcToolkitLike, "qt.toolkit.like")

namespace {

// Every line as the default format would print it, after the program's handler has seen it.
QStringList g_printed;
// The test library's handler, saved when recording starts, so lines still reach its output and it
// can be put back at the end.
QtMessageHandler g_testlib = nullptr;

void recordPrinted(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // `qFormatLogMessage` applies the current message pattern, so the recorded text is what would
    // be printed.
    g_printed << qFormatLogMessage(type, context, message);
    g_testlib(type, context, message);
}

using Category = const QLoggingCategory& (*)();

}  // namespace

// The areas' categories can be filtered, yet the program's lines read as they did before: tools
// and people look for "getDeviceInfo null" and "null null" as whole lines.
class LogCategoriesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        TestState::prepareApplication();
        // The recorder goes in before `installPlainLogLines`, so, as noted on `g_printed`, lines
        // reach it after the program's own handler.
        g_testlib = qInstallMessageHandler(&recordPrinted);
        installPlainLogLines();
    }
    void cleanupTestCase() { qInstallMessageHandler(g_testlib); }
    void init() { g_printed.clear(); }

    void everyAreaPrintsPlainLinesAtEveryLevel_data() {
        QTest::addColumn<Category>("category");
        QTest::addColumn<QString>("name");
        QTest::newRow("startup") << Category(&lcStartup) << "orvane.startup";
        QTest::newRow("settings") << Category(&lcSettings) << "orvane.settings";
        QTest::newRow("network") << Category(&lcNetwork) << "orvane.network";
        QTest::newRow("video") << Category(&lcVideo) << "orvane.video";
        QTest::newRow("desktop") << Category(&lcDesktop) << "orvane.desktop";
        QTest::newRow("locale") << Category(&lcLocale) << "orvane.locale";
        QTest::newRow("state") << Category(&lcState) << "orvane.state";
        QTest::newRow("ui") << Category(&lcUi) << "orvane.ui";
    }
    void everyAreaPrintsPlainLinesAtEveryLevel() {
        QFETCH(Category, category);
        QFETCH(QString, name);
        QCOMPARE(QString::fromLatin1(category().categoryName()), name);
        // Debug must be on for every area, or the debug line below would be dropped and the
        // comparison would fail.
        QVERIFY(category().isDebugEnabled());
        QVERIFY(category().isInfoEnabled());
        QVERIFY(category().isWarningEnabled());
        qCInfo(category).noquote() << "getDeviceInfo null";
        qCWarning(category).noquote() << "Localization key [a.b] not found";
        qCDebug(category).noquote() << "a debug line";
        // None of the three lines carries the category name, whatever the level.
        QCOMPARE(g_printed, QStringList({QStringLiteral("getDeviceInfo null"),
                                         QStringLiteral("Localization key [a.b] not found"),
                                         QStringLiteral("a debug line")}));
    }

    void toolkitLinesKeepTheirCategory() {
        qCInfo(lcToolkitLike).noquote() << "a line";
        qInfo().noquote() << "an uncategorised line";
        // The toolkit line keeps its prefix, and a line with no category gets none.
        QCOMPARE(g_printed, QStringList({QStringLiteral("qt.toolkit.like: a line"),
                                         QStringLiteral("an uncategorised line")}));
    }

    // The real executable, as a terminal shows it; a developer's own pattern shows the areas.
    void executablePrintsTheStartLinesWhole_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("default format")
            << QString()
            << QStringList({QStringLiteral("getDeviceInfo null"), QStringLiteral("null null")});
        QTest::newRow("developer's pattern")
            << QStringLiteral("%{category}|%{message}")
            << QStringList({QStringLiteral("orvane.startup|getDeviceInfo null"),
                            QStringLiteral("orvane.startup|null null")});
    }
    void executablePrintsTheStartLinesWhole() {
        QFETCH(QString, pattern);
        QFETCH(QStringList, expected);
        // The store is reset so that the launched program has a first start and prints its start
        // lines.
        TestState::reset();
        AppProcess app;
        // An empty pattern leaves the default format in force; the developer's pattern adds the
        // category before each message.
        app.setEnv(QStringLiteral("QT_MESSAGE_PATTERN"), pattern);
        QVERIFY(app.start());
        // Waits for the last expected line, so the earlier ones have already been printed before
        // the process is stopped.
        QVERIFY2(app.waitForOutput(expected.last()), qPrintable(app.output()));
        ::kill(static_cast<pid_t>(app.pid()), SIGTERM);
        QVERIFY(app.waitForExit());
        // A SIGTERM must still end in exit code 0.
        QCOMPARE(app.exitCode(), 0);
        // Lines are compared whole, so a prefix or trailing text on a start line makes it fail.
        const QStringList lines = app.output().split(QLatin1Char('\n'));
        for (const QString& line : expected) {
            QVERIFY2(lines.contains(line), qPrintable(app.output()));
        }
    }
};

QTEST_GUILESS_MAIN(LogCategoriesTest)
#include "log_categories_test.moc"
