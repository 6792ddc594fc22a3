/*
 * Checks the start-up sequence and the pieces it relies on. A first start must write its default
 * settings, create the database file and log its start lines before returning the window. A broken
 * settings file must stop start-up and be left untouched. The version check clears only the update
 * checker's keys. The size kit scales to the window as first shown, and version strings compare
 * numerically part by part.
 */
#include "app_startup.h"
#include "core/desktop/window_geometry.h"
#include "core/helper/update_checker.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/network/local/database/hive_service.h"
#include "core/shared/widgets/navigator.h"
#include "core/style/app_size.h"
#include "my_app.h"
#include "support/await_task.h"
#include "support/log_capture.h"
#include "support/test_state.h"

// JSON written with single quotes, so that tests read without escapes.
#define QJ(text) TestState::json(text)

#include <qcoro/qcorotask.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

class StartupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    void init() { TestState::reset(); }
    void cleanupTestCase() { TestState::reset(); }

    void firstStartPreparesEverythingThenShowsTheWindow() {
        LogCapture log;
        QElapsedTimer clock;
        clock.start();
        // Start-up takes at least 300 ms, so the clock check guards that lower bound.
        std::unique_ptr<QWidget> window = awaitTask(AppStartup::run());
        QVERIFY(clock.elapsed() >= 300);
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Orvane"));
        // A first start writes the light theme, `first_use` true and a request language into the
        // store.
        QCOMPARE(CacheHelper::getText(QStringLiteral("theme")), QStringLiteral("light"));
        QCOMPARE(CacheHelper::get(QStringLiteral("first_use")), SettingValue(true));
        QVERIFY(CacheHelper::getText(QStringLiteral("lang")).has_value());
        QVERIFY(log.contains(QStringLiteral("getDeviceInfo null")));
        QVERIFY(QFileInfo::exists(
            QDir(HiveService::folder()).filePath(QStringLiteral("appboxdb.hive"))));
        // "null null" comes after the window is returned, so it is polled for rather than checked
        // once.
        QTRY_VERIFY(log.contains(QStringLiteral("null null")));
    }

    void brokenSettingsFileStopsStartUp() {
        const QByteArray broken = "{\"theme\": [";
        TestState::writeSettingsFile(broken);
        LogCapture log;
        try {
            awaitTask(AppStartup::run());
            // Reaching this line means start-up did not throw, which is itself the failure.
            QFAIL("start-up went on past a broken settings file");
        } catch (const std::runtime_error& error) {
            // The error names the settings file's path, so the user can see which file is broken.
            QVERIFY(QString::fromUtf8(error.what()).contains(TestState::settingsFile()));
        }
        // Start-up stops before the device line is logged.
        QVERIFY(!log.contains(QStringLiteral("getDeviceInfo null")));
        // The broken text must still be in the file, so start-up never overwrites it with
        // defaults.
        QCOMPARE(TestState::readSettingsFile(), broken);
    }

    void versionCheckClearsTheCheckersKeysAndLogsNullTwice() {
        TestState::writeSettingsFile(
            QJ("{'lastTimeAlerted':'2026-01-01','userIgnoredVersion':'2.0','lastVersionAlerted':'2."
               "0','lang':'ar'}"));
        awaitTask(CacheHelper::init());
        LogCapture log;
        MyApp app;
        awaitTask(app.fetchPlayStoreVersion());
        QVERIFY(log.contains(QStringLiteral("null null")));
        // Every key the update checker saves must be gone after the check, while an unrelated key
        // such as "lang" stays.
        for (const QString& key : UpdateChecker::savedSettingKeys()) {
            QVERIFY2(!CacheHelper::get(key), qPrintable(key));
        }
        QCOMPARE(CacheHelper::getText(QStringLiteral("lang")), QStringLiteral("ar"));
    }

    // The kit's lengths scale against the size the window really has when it is first shown: a
    // window that comes back maximised is not scaled for its smaller normal size.
    void sizesFollowTheWindowAsFirstShown_data() {
        QTest::addColumn<bool>("maximized");
        QTest::newRow("normal") << false;
        QTest::newRow("maximised") << true;
    }
    void sizesFollowTheWindowAsFirstShown() {
        QFETCH(bool, maximized);
        // `AppSize` holds global state, so it is reset before and after, and no other test sees
        // this window's scale.
        AppSize::resetForTests();
        const QString placement = WindowGeometry::defaultFilePath();
        // The placement is written before `MyApp` is built, so the window reads it when it first
        // shows.
        QVERIFY(WindowGeometry::write(placement, {QRect(10, 10, 400, 580), maximized}));
        awaitTask(CacheHelper::init());
        {
            MyApp app;
            app.show();
            QVERIFY(QTest::qWaitForWindowExposed(&app));
            // The navigator appears only after the window is shown, so it is polled for.
            QTRY_VERIFY(app.navigator() != nullptr);
            QCOMPARE(app.isMaximized(), maximized);
            if (maximized) {
                // A maximised window only proves anything if it is wider than the saved 400, so a
                // small screen is reported instead of passing.
                QVERIFY2(app.width() > 400, "the test screen is too small to tell");
            } else {
                QCOMPARE(app.size(), QSize(400, 580));
            }
            // The design width and height map onto the window's actual size, so the kit scaled
            // against the shown size.
            QCOMPARE(AppSize::getWidth(AppSize::kDesignWidth), double(app.width()));
            QCOMPARE(AppSize::getHeight(AppSize::kDesignHeight), double(app.height()));
            QVERIFY(app.navigator()->currentScreen() != nullptr);
        }
        // Removing the placement file keeps later tests from starting with this geometry.
        QFile::remove(placement);
        AppSize::resetForTests();
    }

    void versionComparison_data() {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<bool>("higher");
        // Versions are split on dots and compared as numbers part by part, so "1.10" beats "1.9";
        // a longer version beats its shorter prefix only when the extra part is not zero ("1.0.1"
        // over "1.0").
        QTest::newRow("newer patch") << "1.0.1"
                                     << "1.0.0" << true;
        QTest::newRow("equal") << "1.2.3"
                               << "1.2.3" << false;
        QTest::newRow("installed newer") << "1.2.3"
                                         << "1.3.0" << false;
        QTest::newRow("installed shorter") << "1.0.1"
                                           << "1.0" << true;
        QTest::newRow("installed longer") << "1.0"
                                          << "1.0.5" << false;
        QTest::newRow("numeric, not text order") << "1.10"
                                                 << "1.9" << true;
    }
    void versionComparison() {
        QFETCH(QString, store);
        QFETCH(QString, installed);
        QFETCH(bool, higher);
        QCOMPARE(MyApp::isVersionHigher(store, installed), higher);
    }

    void versionComparisonFailsOnNonNumbers() {
        // A non-numeric part or an empty version throws `std::invalid_argument` instead of
        // comparing as zero.
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            MyApp::isVersionHigher(QStringLiteral("1.x"), QStringLiteral("1.0")));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 MyApp::isVersionHigher(QStringLiteral("1.0"), QStringLiteral("")));
    }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
