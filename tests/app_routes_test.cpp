#include "app_routes.h"
#include "core/helper/app_navigator.h"
#include "core/helper/app_route.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/network/remote/apis/dio_helper.h"
#include "core/network/remote/apis/session_notice.h"
#include "core/shared/widgets/custom_field_text.h"
#include "core/shared/widgets/navigator.h"
#include "features/auth/presentation/controllers/auth_cubit.h"
#include "features/auth/presentation/screens/sign_in/forms/sign_in_form.h"
#include "features/auth/presentation/screens/sign_in/screens/sign_in_screen.h"
#include "features/home/data/repo/home_repo_impl.h"
#include "features/home/presentation/controllers/home_cubit.h"
#include "features/intro/presentation/onboarding/controllers/onboarding_cubit.h"
#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/test_state.h"
#include "support/test_window.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

#define QJ(text) TestState::json(text)

// The ways out of a feature, each started for real against the fake service in a window with the
// application's route table: the feature names a route, the table builds the screen, and that
// screen is all that is left on the stack.
class AppRoutesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    void init() {
        m_fake = std::make_unique<FakeService>();
        TestState::startClient(m_fake->baseUrl(), QJ("{'lang':'en','first_use':true}"));
        m_window = std::make_unique<TestWindow>();
        // The installed table, with every route it is asked for written down.
        m_asked.clear();
        AppNavigator::setRouteTable([this](const AppRoute& route) {
            m_asked << static_cast<int>(route.name());
            return AppRoutes::screenFor(route);
        });
        // Two screens, so that replacing the whole stack shows.
        AppNavigator::remove(std::make_unique<QWidget>());
        AppNavigator::push(std::make_unique<QWidget>());
        QTRY_COMPARE(m_window->navigator()->routeCount(), 2);
    }
    void cleanup() {
        m_window.reset();
        QTest::qWait(300);  // a home screen's fetch comes back before the service goes
        m_fake.reset();
        TestState::reset();
    }

    void leavingAFeatureGoesThroughTheRouteTable_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("route");
        QTest::addColumn<QString>("screen");
        QTest::newRow("401 -> sign-in")
            << "401" << static_cast<int>(AppRoute::Name::SignIn) << "SignInScreen";
        QTest::newRow("logout -> splash")
            << "logout" << static_cast<int>(AppRoute::Name::Splash) << "SplashScreen";
        QTest::newRow("sign-in -> home")
            << "sign-in" << static_cast<int>(AppRoute::Name::Home) << "HomeScreen";
        QTest::newRow("onboarding -> sign-in")
            << "onboarding" << static_cast<int>(AppRoute::Name::SignIn) << "SignInScreen";
    }
    void leavingAFeatureGoesThroughTheRouteTable() {
        QFETCH(QString, trigger);
        QFETCH(int, route);
        QFETCH(QString, screen);
        if (trigger == QLatin1String("401")) {
            awaitTask(CacheHelper::save(QStringLiteral("token"), QStringLiteral("expired")));
            bool tokenGoneAtNotice = false;
            connect(&SessionNotice::instance(), &SessionNotice::expired, this,
                    [&] { tokenGoneAtNotice = !CacheHelper::get(QStringLiteral("token")); });
            const DioResponse response = awaitTask(DioHelper::get(QStringLiteral("subjects/user")));
            disconnect(&SessionNotice::instance(), nullptr, this, nullptr);
            // The token went first, and the stack was replaced before the answer came back.
            QCOMPARE(response.statusCode, 401);
            QVERIFY(tokenGoneAtNotice);
            QCOMPARE(m_asked, QList<int>{route});
        } else if (trigger == QLatin1String("logout")) {
            const QString token = m_fake->service().issueToken(FakeService::kUsername);
            awaitTask(CacheHelper::save(QStringLiteral("token"), token));
            auto cubit = makeHolder<HomeCubit>(std::make_shared<HomeRepoImpl>());
            awaitTask(cubit->logout());
            cubit->close();
        } else if (trigger == QLatin1String("sign-in")) {
            auto signIn = std::make_unique<SignInScreen>();
            auto* form = signIn->findChild<SignInForm*>();
            form->userNameField()->lineEdit()->setText(FakeService::kUsername);
            form->passwordField()->lineEdit()->setText(FakeService::kPassword);
            QPointer<AuthCubit> cubit = signIn->cubit();
            AppNavigator::push(std::move(signIn));
            awaitTask(cubit->signIn());
        } else {
            auto cubit = makeHolder<OnboardingCubit>();
            awaitTask(cubit->skip());
            cubit->close();
        }
        QCOMPARE(m_asked, QList<int>{route});
        QTRY_COMPARE(m_window->navigator()->routeCount(), 1);
        QCOMPARE(
            QString::fromLatin1(m_window->navigator()->currentScreen()->metaObject()->className()),
            screen);
    }

    // Installing the table again (every test window does) keeps one answer to the notice: the
    // stack is replaced once.
    void installingAgainKeepsOneAnswerToTheNotice() {
        AppRoutes::install();
        AppRoutes::install();
        int built = 0;
        AppNavigator::setRouteTable([&built](const AppRoute& route) {
            ++built;
            return AppRoutes::screenFor(route);
        });
        SessionNotice::instance().raiseExpired();
        QCOMPARE(built, 1);
        QTRY_VERIFY(qobject_cast<SignInScreen*>(m_window->navigator()->currentScreen()));
    }

    // Without a table a route leaves the stack alone.
    void routeWithoutATableChangesNothing() {
        AppNavigator::setRouteTable(nullptr);
        AppNavigator::remove(AppRoute::home());
        QTest::qWait(50);
        QCOMPARE(m_window->navigator()->routeCount(), 2);
    }

private:
    std::unique_ptr<FakeService> m_fake;
    std::unique_ptr<TestWindow> m_window;
    QList<int> m_asked;
};

QTEST_MAIN(AppRoutesTest)
#include "app_routes_test.moc"
