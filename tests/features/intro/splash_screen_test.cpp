/*
 * Tests how the splash screen chooses its next route from the cache, and how it shows its
 * animation. Each case resets state and the cache, points the HTTP helper at a local port where
 * nothing listens, and builds a fresh window. Routing rows seed the cache, show the splash as the
 * only route, and change first_use during the pause. They then check that the expected screen
 * replaced it no sooner than SplashScreen::kRouteDelayMs.
 */
#include "features/intro/presentation/splash/screens/splash_screen.h"
#include "core/helper/app_navigator.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/network/remote/apis/dio_helper.h"
#include "core/shared/widgets/navigator.h"
#include "core/style/app_size.h"
#include "features/auth/presentation/screens/sign_in/screens/sign_in_screen.h"
#include "features/home/presentation/screens/home_screen.h"
#include "features/intro/presentation/onboarding/screens/onboarding_screen.h"
#include "support/await_task.h"
#include "support/test_state.h"
#include "support/test_window.h"

#include <QElapsedTimer>
#include <QMovie>
#include <QSignalSpy>
#include <QTest>

class SplashScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        TestState::prepareApplication();
        AppSize::setWindowSizeForTests(QSizeF(375, 768));
    }
    void init() {
        TestState::reset();
        awaitTask(CacheHelper::init());
        // A signed-in start opens the home screen, which fetches at once: nothing listens here,
        // so the fetch fails at once instead of waiting on a service.
        DioHelper::setBaseUrlForTests(QUrl(QStringLiteral("https://127.0.0.1:1/api/v1/")));
        DioHelper::init();
        m_window = std::make_unique<TestWindow>();
        m_navigator = m_window->navigator();
    }
    void cleanup() {
        // The window goes first, then the pause, and only then is the HTTP helper reset.
        m_window.reset();
        QTest::qWait(300);  // the home screen's failed fetch ends before the next case
        DioHelper::resetForTests();
    }

    void routing_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("next");
        // "-" stands for: the whole store cleared (as after a logout).
        QTest::newRow("first start") << ""
                                     << "onboardingScreen";
        QTest::newRow("store cleared") << "-"
                                       << "onboardingScreen";
        QTest::newRow("seen onboarding, no token") << "first_use=false"
                                                   << "signInScreen";
        QTest::newRow("first use true") << "first_use=true"
                                        << "onboardingScreen";
        QTest::newRow("token") << "token=abc;first_use=true"
                               << "homeScreen";
        QTest::newRow("empty token") << "token=;first_use=false"
                                     << "homeScreen";
    }
    void routing() {
        QFETCH(QString, settings);
        QFETCH(QString, next);
        if (settings == QLatin1String("-")) {
            awaitTask(CacheHelper::removeAll());
        } else {
            for (const QString& entry : settings.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                // section(0, 0) is the text before the first '=' and section(1) is everything
                // after it. "token=" therefore saves token as an empty string. first_use is saved
                // as a JSON bool that is true only for the text "true".
                const QString key = entry.section(QLatin1Char('='), 0, 0);
                const QString value = entry.section(QLatin1Char('='), 1);
                if (key == QLatin1String("first_use")) {
                    awaitTask(
                        CacheHelper::save(key, boost::json::value(value == QLatin1String("true"))));
                } else {
                    awaitTask(CacheHelper::save(key, value));
                }
            }
        }
        QSignalSpy changes(m_navigator, &Navigator::routesChanged);
        QElapsedTimer clock;
        clock.start();
        AppNavigator::remove(std::make_unique<SplashScreen>());
        // Clearing drops the change made by showing the splash itself, so the wait below sees only
        // the splash's own routing.
        changes.clear();
        // A change of the store during the pause does not change the choice.
        awaitTask(CacheHelper::save(QStringLiteral("first_use"), boost::json::value(false)));

        // The timer started before the splash was shown, so the elapsed time covers the whole
        // pause.
        QVERIFY(changes.wait(6000));
        QVERIFY2(clock.elapsed() >= SplashScreen::kRouteDelayMs,
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(m_navigator->routeCount(), 1);
        QCOMPARE(m_navigator->currentScreen()->objectName(), next);
    }

    void firstUseOfAnotherKindStopsTheRouting() {
        // A first_use that is a string rather than a bool leaves the splash with no target.
        awaitTask(CacheHelper::save(QStringLiteral("first_use"), QStringLiteral("no")));
        SplashScreen splash;
        QVERIFY(!splash.target());
    }

    void animationPlaysWithItsOwnDelaysAndFadesIn() {
        SplashScreen splash;
        splash.resize(375, 768);
        splash.show();
        QVERIFY(splash.movie()->isValid());
        QVERIFY(splash.movie()->frameCount() > 1);
        // Opacity reaching 1.0 is the end of the fade-in.
        QTRY_COMPARE(splash.opacity(), 1.0);
        QCOMPARE(splash.movie()->state(), QMovie::Running);
        // Centred at its own size in a larger window.
        const QRect picture = splash.pictureRect();
        QCOMPARE(picture.size(), splash.movie()->currentImage().size());
        QCOMPARE(picture.center(), splash.rect().center());
        // Shrunk in a smaller one, never stretched out of shape.
        splash.resize(200, 150);
        const QRect shrunk = splash.pictureRect();
        QVERIFY(shrunk.width() <= 200 && shrunk.height() <= 150);
        const double ratio = double(picture.width()) / picture.height();
        QVERIFY(qAbs(double(shrunk.width()) / shrunk.height() - ratio) < 0.05);
    }

private:
    std::unique_ptr<TestWindow> m_window;
    Navigator* m_navigator = nullptr;
};

QTEST_MAIN(SplashScreenTest)
#include "splash_screen_test.moc"
