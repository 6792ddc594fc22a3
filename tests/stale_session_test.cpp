#include "app_startup.h"
#include "core/network/local/cache/cache_helper.h"
#include "features/intro/presentation/splash/controllers/splash_route.h"
#include "support/await_task.h"
#include "support/log_capture.h"
#include "support/test_state.h"

#include <QFile>
#include <QTest>

Q_DECLARE_METATYPE(SplashRoute::Target)

// A session token outlives its settings folder in the keychain (a private D-Bus session with an
// unlocked gnome-keyring here): the folder was removed, or another install signed in.
class StaleSessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    void init() { TestState::reset(); }
    void cleanupTestCase() { TestState::reset(); }

    void startUpRoutesAsTheStoreSays_data() {
        QTest::addColumn<QByteArray>("settings");  // the settings folder's file; empty: none
        QTest::addColumn<bool>("tokenKept");
        QTest::addColumn<SplashRoute::Target>("target");
        QTest::newRow("empty settings folder")
            << QByteArray() << false << SplashRoute::Target::Onboarding;
        QTest::newRow("onboarding done, no user")
            << TestState::json("{'first_use': false, 'theme': 'dark'}") << false
            << SplashRoute::Target::SignIn;
        QTest::newRow("signed-in user") << TestState::json("{'first_use': false, 'name': 'Sara'}")
                                        << true << SplashRoute::Target::Home;
        QTest::newRow("user with only an id")
            << TestState::json("{'id': 12}") << true << SplashRoute::Target::Home;
    }
    void startUpRoutesAsTheStoreSays() {
        QFETCH(QByteArray, settings);
        QFETCH(bool, tokenKept);
        QFETCH(SplashRoute::Target, target);
        // A session in the keychain, then the settings folder as the row has it.
        awaitTask(CacheHelper::init());
        QVERIFY(awaitTask(CacheHelper::save(QStringLiteral("token"), QStringLiteral("kc-old"))));
        CacheHelper::resetForTests();
        QFile::remove(TestState::settingsFile());
        if (!settings.isEmpty()) {
            TestState::writeSettingsFile(settings);
        }

        LogCapture log;
        std::unique_ptr<QWidget> window = awaitTask(AppStartup::run());
        QVERIFY(window);
        QCOMPARE(SplashRoute::decide(), std::optional(target));
        QCOMPARE(CacheHelper::get(QStringLiteral("token")).has_value(), tokenKept);
        QVERIFY(!log.mentions(QStringLiteral("kc-old")));

        // Gone from the keychain too: the next start finds nothing.
        window.reset();
        CacheHelper::resetForTests();
        awaitTask(CacheHelper::init());
        QCOMPARE(CacheHelper::getText(QStringLiteral("token")),
                 tokenKept ? std::optional(QStringLiteral("kc-old")) : std::nullopt);
        awaitTask(CacheHelper::remove());
    }
};

QTEST_MAIN(StaleSessionTest)
#include "stale_session_test.moc"
