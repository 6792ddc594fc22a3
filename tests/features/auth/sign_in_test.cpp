/*
 * Exercises the whole sign-in flow against a FakeService: the screen, its cubit, the network
 * helper, the cache and the toast host. Before every test, init starts a fresh fake and an English
 * client and builds a TestWindow whose stack is replaced by a SignInScreen. openScreen then
 * records every AuthCubit state into m_states. Tests fill the fields with type() and press the
 * login button by mouse or key. They then check the state sequence, the requests the fake saw, the
 * toasts in m_window->notices(), the cache and the navigator's routes. m_screen is a QPointer so
 * tests can see the screen being destroyed when the stack is replaced.
 */
#include "core/helper/app_navigator.h"
#include "core/helper/app_toast.h"
#include "core/helper/localization.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/network/remote/apis/dio_helper.h"
#include "core/shared/widgets/custom_button.h"
#include "core/shared/widgets/custom_field_text.h"
#include "core/shared/widgets/custom_icon.h"
#include "core/shared/widgets/navigator.h"
#include "core/shared/widgets/toast_host.h"
#include "core/shared/widgets/toast_notice.h"
#include "core/style/app_size.h"
#include "features/auth/presentation/controllers/auth_cubit.h"
#include "features/auth/presentation/screens/sign_in/forms/sign_in_form.h"
#include "features/auth/presentation/screens/sign_in/screens/sign_in_screen.h"
#include "features/home/presentation/screens/home_screen.h"
#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/test_state.h"
#include "support/test_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <chrono>

// Shorthand for TestState::json, used for the single-quoted JSON literals below.
#define QJ(text) TestState::json(text)

using namespace std::chrono_literals;

// The sign-in screen in a real navigator and toast host, against the fake service.
class SignInTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        TestState::prepareApplication();
        // Fixes the window size at 375 by 768 once, before any screen is built.
        AppSize::setWindowSizeForTests(QSizeF(375, 768));
    }
    void init() {
        m_fake = std::make_unique<FakeService>();
        // first_use is false in the settings each test starts with, and every test gets its own
        // fake service.
        TestState::startClient(m_fake->baseUrl(), QJ("{'lang':'en','first_use':false}"));
        m_window = std::make_unique<TestWindow>();
        m_navigator = m_window->navigator();
        // The sign-in screen replaces the stack, so at the start it is the only route.
        AppNavigator::remove(std::make_unique<SignInScreen>());
        QTRY_VERIFY(qobject_cast<SignInScreen*>(m_navigator->currentScreen()));
        openScreen();
    }
    void cleanup() {
        // The window is destroyed before the fake, and the wait lets outstanding replies land
        // first.
        m_window.reset();
        QTest::qWait(300);  // the home screen's fetch comes back before the service goes
        m_fake.reset();
        TestState::reset();
    }

    void successStoresTheSessionAndLeavesOnlyHome() {
        type(FakeService::kUsername, FakeService::kPassword);
        QTest::mouseClick(m_form->loginButton(), Qt::LeftButton);
        // Exactly Loading then Success, with no extra state in between.
        QTRY_COMPARE(m_states, (QList<AuthStates>{AuthStates::Loading, AuthStates::Success}));
        QTRY_VERIFY(qobject_cast<HomeScreen*>(m_navigator->currentScreen()));
        // One route means the sign-in screen was removed, not left beneath the home screen.
        QTRY_COMPARE(m_navigator->routeCount(), 1);
        QVERIFY(CacheHelper::getText(QStringLiteral("token")));
        // The user name is cached exactly as typed.
        QCOMPARE(CacheHelper::getText(QStringLiteral("username")), FakeService::kUsername);
        QVERIFY(m_window->notices().isEmpty());
    }

    void wrongPasswordShowsTheServiceMessageAndKeepsTheTexts() {
        type(FakeService::kUsername, QStringLiteral("not it"));
        QTest::mouseClick(m_form->loginButton(), Qt::LeftButton);
        // The fake is not scripted here, so its own credential check rejects "not it".
        QTRY_COMPARE(m_states, (QList<AuthStates>{AuthStates::Loading, AuthStates::Error}));
        QCOMPARE(m_window->notices().size(), 1);
        QCOMPARE(m_window->notices().first()->message(),
                 QString::fromUtf8("password: اسم المستخدم أو كلمة المرور غير صحيحة"));
        // After the error both texts stay as typed, the button is no longer loading, and the same
        // screen is still current.
        QCOMPARE(m_form->userNameField()->text(), FakeService::kUsername);
        QCOMPARE(m_form->passwordField()->text(), QStringLiteral("not it"));
        QVERIFY(!m_form->loginButton()->isLoading());
        QCOMPARE(m_navigator->currentScreen(), m_screen.data());
        // Another try without leaving the screen.
        m_form->passwordField()->lineEdit()->clear();
        QTest::keyClicks(m_form->passwordField()->lineEdit(), FakeService::kPassword);
        // A second try with the right password reaches the home screen without reopening the form.
        QTest::mouseClick(m_form->loginButton(), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<HomeScreen*>(m_navigator->currentScreen()));
    }

    // A try that fails from the keyboard leaves the focus where the student retries: the field
    // the message concerns, else the user name.
    void aFailedTryLeavesTheFocusWhereToRetry_data() {
        // status 0 uses the fake's own check, -1 marks rows that validation stops before any
        // request, and positive values are scripted answers.
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("onPassword");
        // Only rows whose answer or empty field concerns the password expect the focus there; the
        // rest fall back to the user name.
        QTest::newRow("wrong password")
            << FakeService::kUsername << "not it" << 0 << QByteArray() << true;
        QTest::newRow("the user name refused")
            << "nobody"
            << "pw" << 422 << QJ("{'errors':{'username':['unknown']}}") << false;
        QTest::newRow("a server failure")
            << FakeService::kUsername << "pw" << 500 << QJ("{'message':'down'}") << false;
        // Both fields are empty, so validation fails and no state is emitted. The focus must still
        // end on the user name.
        QTest::newRow("both fields empty") << QString() << QString() << -1 << QByteArray() << false;
        QTest::newRow("the password empty")
            << FakeService::kUsername << QString() << -1 << QByteArray() << true;
    }
    void aFailedTryLeavesTheFocusWhereToRetry() {
        QFETCH(QString, userName);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(bool, onPassword);
        // Only positive statuses are scripted; 0 and -1 leave the fake as it is.
        if (status > 0) {
            m_fake->service().script(QStringLiteral("login"), FakeService::answer(status, answer));
        }
        type(userName, password);
        CustomButton* login = m_form->loginButton();
        login->setFocus(Qt::TabFocusReason);
        // Space on the focused button submits, as a keyboard user would.
        QTest::keyClick(login, Qt::Key_Space);
        // Rows with status -1 never reach the cubit, so waiting for Loading and Error is skipped.
        if (status >= 0) {
            QTRY_COMPARE(m_states, (QList<AuthStates>{AuthStates::Loading, AuthStates::Error}));
        }
        QLineEdit* expected =
            onPassword ? m_form->passwordField()->lineEdit() : m_form->userNameField()->lineEdit();
        // For example, the 422 that names only username puts the focus on the user name, and the
        // 500 with no field does so too.
        QTRY_COMPARE(QApplication::focusWidget(), expected);
    }

    void emptyFieldsShowTheRequiredMessageAndSendNothing() {
        QTest::mouseClick(m_form->loginButton(), Qt::LeftButton);
        // Waits 100 ms so a wrongly sent request would have time to show.
        QTest::qWait(100);
        const QString required = Localization::text(QStringLiteral("validators.required"));
        QCOMPARE(m_form->userNameField()->errorText(), required);
        QCOMPARE(m_form->passwordField()->errorText(), required);
        QVERIFY(m_states.isEmpty());
        // The fake saw no request of any kind, not just no login.
        QVERIFY(m_fake->service().seenRequests().isEmpty());
        QVERIFY(m_window->notices().isEmpty());
    }

    void blankUserNameIsSentAsTyped() {
        // Three spaces are not empty, so validation passes. Both values must reach the service
        // untrimmed.
        type(QStringLiteral("   "), QStringLiteral(" pw "));
        QTest::mouseClick(m_form->loginButton(), Qt::LeftButton);
        QTRY_COMPARE(m_states.size(), 2);
        const auto logins = m_fake->requestsTo(QStringLiteral("/api/v1/login"));
        QCOMPARE(logins.size(), 1);
        const QList<QPair<QString, QString>> fields = {
            {"password", " pw "}, {"username", "   "}, {"imie", ""}};
        // The order is fixed and "imie" is empty, the same as in the repository test.
        QCOMPARE(logins.first().formFields, fields);
    }

    // Each tap on the eye flips both the echo mode and the cubit's obscurePassword.
    void eyeTogglesVisibilityAlsoWhileBusy() {
        QLineEdit* password = m_form->passwordField()->lineEdit();
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QTest::mouseClick(m_form->passwordField()->suffixIconWidget(), Qt::LeftButton);
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        QVERIFY(!m_screen->cubit()->obscurePassword());
        QTest::mouseClick(m_form->passwordField()->suffixIconWidget(), Qt::LeftButton);
        QCOMPARE(password->echoMode(), QLineEdit::Password);

        // A 422 delayed by 400 ms keeps the request outstanding long enough to tap while busy.
        ScriptedReply slow;
        slow.status = 422;
        slow.body = QJ("{'message':'no'}");
        slow.delay = 400ms;
        m_fake->service().script(QStringLiteral("login"), slow);
        type(QStringLiteral("a"), QStringLiteral("b"));
        // The eye taps above emitted states of their own, so the list is cleared before the
        // sign-in.
        m_states.clear();
        QTest::mouseClick(m_form->loginButton(), Qt::LeftButton);
        QTRY_VERIFY(m_form->loginButton()->isLoading());
        // A second tap while busy sends nothing more.
        QTest::mouseClick(m_form->loginButton(), Qt::LeftButton);
        // The eye still works while a request is out.
        QTest::mouseClick(m_form->passwordField()->suffixIconWidget(), Qt::LeftButton);
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        QVERIFY(!m_form->loginButton()->isLoading());  // the toggle replaced Loading
        // The toggle's state lands between Loading and the final Error.
        QTRY_COMPARE(m_states,
                     (QList<AuthStates>{AuthStates::Loading, AuthStates::UpdateObscurePassword,
                                        AuthStates::Error}));
        // Two taps on the login button, yet only one request reached the fake.
        QCOMPARE(m_fake->requestsTo(QStringLiteral("/api/v1/login")).size(), 1);
    }

    // A 401 on login shows the service's message, clears the session and rebuilds the stack with a
    // fresh sign-in screen.
    void unauthorizedAnswerBringsOneNewSignInScreen() {
        m_fake->service().script(QStringLiteral("login"),
                                 FakeService::answer(401, QJ("{'message':'Unauthenticated.'}")));
        // Seeds an old token so the test can see the 401 remove it.
        awaitTask(CacheHelper::save(QStringLiteral("token"), QStringLiteral("old")));
        type(QStringLiteral("a"), QStringLiteral("b"));
        QTest::mouseClick(m_form->loginButton(), Qt::LeftButton);
        QTRY_COMPARE(m_states, (QList<AuthStates>{AuthStates::Loading, AuthStates::Error}));
        QCOMPARE(m_window->notices().first()->message(), QStringLiteral("Unauthenticated."));
        // The seeded token is gone after the 401.
        QVERIFY(!CacheHelper::get(QStringLiteral("token")));
        // The old screen is destroyed, not reused; the QPointer turns null when it goes.
        QTRY_VERIFY(m_screen.isNull());
        QTRY_COMPARE(m_navigator->routeCount(), 1);
        auto* fresh = qobject_cast<SignInScreen*>(m_navigator->currentScreen());
        QVERIFY(fresh);
        // The new form starts empty, which proves a new screen instead of the old one shown again.
        QVERIFY(fresh->findChild<SignInForm*>()->userNameField()->text().isEmpty());
    }

    // Any 401, not only one from login, drops the token and replaces the whole stack with the
    // sign-in screen.
    void unauthorizedCatalogueAnswerReplacesTheWholeStack() {
        AppNavigator::remove(std::make_unique<HomeScreen>());
        QTRY_VERIFY(qobject_cast<HomeScreen*>(m_navigator->currentScreen()));
        awaitTask(CacheHelper::save(QStringLiteral("token"), QStringLiteral("expired")));
        awaitTask(CacheHelper::save(QStringLiteral("name"), QStringLiteral("Layan")));
        // Called directly through DioHelper with the expired token, so the answer comes from the
        // fake's own check.
        const DioResponse response = awaitTask(DioHelper::get(QStringLiteral("subjects/user")));
        QCOMPARE(response.statusCode, 401);
        // Only the token is removed; other cached values such as name stay.
        QVERIFY(!CacheHelper::get(QStringLiteral("token")));
        QCOMPARE(CacheHelper::getText(QStringLiteral("name")), QStringLiteral("Layan"));
        // The home screen is replaced, leaving a single sign-in route.
        QTRY_VERIFY(qobject_cast<SignInScreen*>(m_navigator->currentScreen()));
        QTRY_COMPARE(m_navigator->routeCount(), 1);
    }

    // Closing the screen mid-request frees the cubit once the reply returns, and the late success
    // neither emits a state nor navigates.
    void closingReleasesControllersAndDropsALateResult() {
        ScriptedReply slow;
        slow.delay = 300ms;  // then the real answer: a success
        m_fake->service().script(QStringLiteral("login"), slow);
        // The home screen fetches its subjects without a session; a 401 would leave it.
        m_fake->service().script(QStringLiteral("subjects/user"),
                                 FakeService::answer(200, QJ("{'data':[]}")));
        type(FakeService::kUsername, FakeService::kPassword);
        // A QPointer to the cubit lets the test see it being freed.
        QPointer<AuthCubit> cubit = m_screen->cubit();
        QTest::mouseClick(m_form->loginButton(), Qt::LeftButton);
        QTRY_VERIFY(m_form->loginButton()->isLoading());
        AppNavigator::remove(std::make_unique<HomeScreen>());  // the screen goes, the holder closes
        QTRY_VERIFY(m_screen.isNull());
        QTRY_VERIFY(cubit.isNull());  // freed once the request has come back
        // Only Loading was recorded; the success that came back after the screen closed emitted
        // nothing.
        QCOMPARE(m_states, QList<AuthStates>{AuthStates::Loading});
        // The late success did not push another screen, so the home screen set up before it is
        // still current.
        QVERIFY(qobject_cast<HomeScreen*>(m_navigator->currentScreen()));
    }

private:
    // Reads the current screen from the navigator, so it must run after the sign-in screen is
    // current. The state list starts empty for each screen.
    void openScreen() {
        m_screen = qobject_cast<SignInScreen*>(m_navigator->currentScreen());
        m_form = m_screen->findChild<SignInForm*>();
        m_states.clear();
        AuthCubit* cubit = m_screen->cubit();
        connect(cubit, &StateHolderBase::stateEmitted, this,
                [this, cubit] { m_states << cubit->state(); });
    }
    // Both fields are cleared first, so each call replaces earlier text. An empty string types
    // nothing, which leaves that field empty.
    void type(const QString& userName, const QString& password) {
        m_form->userNameField()->lineEdit()->clear();
        m_form->passwordField()->lineEdit()->clear();
        QTest::keyClicks(m_form->userNameField()->lineEdit(), userName);
        QTest::keyClicks(m_form->passwordField()->lineEdit(), password);
    }

    std::unique_ptr<FakeService> m_fake;
    std::unique_ptr<TestWindow> m_window;
    Navigator* m_navigator = nullptr;
    // A QPointer, unlike the raw form pointer, turns null when the navigator destroys the screen.
    QPointer<SignInScreen> m_screen;
    SignInForm* m_form = nullptr;
    QList<AuthStates> m_states;
};

QTEST_MAIN(SignInTest)
#include "sign_in_test.moc"
