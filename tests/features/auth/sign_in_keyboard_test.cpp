/*
 * Checks the sign-in screen's accessibility and keyboard behaviour inside a TestWindow. This
 * covers accessible names and roles in each display language, the first focus, the tab order,
 * which keys start a sign-in, and the home screen's first focus after a sign-in compared with a
 * start from a stored session. Each test calls open(), which starts a fresh FakeService and client
 * for the locale, builds the window, and replaces the navigator stack with a SignInScreen. open()
 * also records every AuthCubit state into m_states. cleanup tears down the window, waits, then
 * drops the fake and resets TestState. The raw screen and form pointers are valid only while
 * m_window lives.
 */
#include "core/helper/app_navigator.h"
#include "core/shared/widgets/custom_button.h"
#include "core/shared/widgets/custom_field_text.h"
#include "core/shared/widgets/custom_icon.h"
#include "core/shared/widgets/navigator.h"
#include "features/auth/presentation/controllers/auth_cubit.h"
#include "features/auth/presentation/screens/sign_in/forms/sign_in_form.h"
#include "features/auth/presentation/screens/sign_in/screens/sign_in_screen.h"
#include "features/home/presentation/screens/home_screen.h"
#include "features/home/presentation/widgets/catalogue_grid.h"
#include "support/fake_service.h"
#include "support/test_state.h"
#include "support/test_window.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

// The sign-in screen for someone who uses a screen reader or only the keyboard.
class SignInKeyboardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    void cleanup() {
        // The window goes before the fake. Resetting them the other way round would drop the
        // service while a screen's request could still be out.
        m_window.reset();
        QTest::qWait(300);  // the home screen's fetch comes back before the service goes
        m_fake.reset();
        TestState::reset();
    }

    // The six names are read by index below, in the column's order: 0 is the user name, 5 is the
    // hide action.
    void controlsAreNamedInTheDisplayLanguage_data() {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QStringList>("names");  // user name, its hint, password, login, show, hide
        QTest::newRow("ar-EG") << QByteArray("ar-EG")
                               << QStringList{QStringLiteral("اسم المستخدم"),
                                              QStringLiteral("أدخل اسم المستخدم"),
                                              QStringLiteral("كلمة المرور"),
                                              QStringLiteral("تسجيل الدخول"),
                                              QStringLiteral("إظهار كلمة المرور"),
                                              QStringLiteral("إخفاء كلمة المرور")};
        QTest::newRow("en-US") << QByteArray("en-US")
                               << QStringList{QStringLiteral("User name"),
                                              QStringLiteral("Enter your user name"),
                                              QStringLiteral("Password"),
                                              QStringLiteral("Sign in"),
                                              QStringLiteral("Show password"),
                                              QStringLiteral("Hide password")};
    }

    void controlsAreNamedInTheDisplayLanguage() {
        QFETCH(QByteArray, locale);
        QFETCH(QStringList, names);
        open(locale);
        // accessible() aborts the run when no interface exists, so every pointer used here can be
        // dereferenced.
        QAccessibleInterface* userName = accessible(m_form->userNameField()->lineEdit());
        QCOMPARE(userName->role(), QAccessible::EditableText);
        QCOMPARE(userName->text(QAccessible::Name), names[0]);
        QCOMPARE(userName->text(QAccessible::Description), names[1]);
        QAccessibleInterface* password = accessible(m_form->passwordField()->lineEdit());
        QCOMPARE(password->text(QAccessible::Name), names[2]);
        // The passwordEdit state is what makes the field announced as a password entry, not just
        // as editable text.
        QVERIFY(password->state().passwordEdit);
        QAccessibleInterface* login = accessible(m_form->loginButton());
        QCOMPARE(login->role(), QAccessible::Button);
        QCOMPARE(login->text(QAccessible::Name), names[3]);

        // The eye says what pressing it will do, and its press action works like a tap.
        CustomIcon* eye = m_form->passwordField()->suffixIconWidget();
        QAccessibleInterface* eyeAccess = accessible(eye);
        QCOMPARE(eyeAccess->role(), QAccessible::Button);
        QCOMPARE(eyeAccess->text(QAccessible::Name), names[4]);
        QVERIFY(eyeAccess->actionInterface());
        // Pressing through the accessibility action rather than a mouse click shows that a
        // screen-reader user can toggle the eye.
        eyeAccess->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The name changes only after the cubit's state update is applied, hence the retrying
        // compare.
        QTRY_COMPARE(eyeAccess->text(QAccessible::Name), names[5]);
        QCOMPARE(m_form->passwordField()->lineEdit()->echoMode(), QLineEdit::Normal);

        // A failed check names its reason where the hint was.
        m_screen->cubit()->signIn();
        QVERIFY(userName->text(QAccessible::Description) != names[1]);
        // The description now carries exactly the field's error text, replacing the hint.
        QCOMPARE(userName->text(QAccessible::Description), *m_form->userNameField()->errorText());
    }

    // What the student types first lands in the user-name field, in both directions.
    void screenOpensReadyForTheUserName_data() {
        QTest::addColumn<QByteArray>("locale");
        QTest::newRow("ar-EG") << QByteArray("ar-EG");
        QTest::newRow("en-US") << QByteArray("en-US");
    }
    void screenOpensReadyForTheUserName() {
        QFETCH(QByteArray, locale);
        open(locale);
        QLineEdit* userName = m_form->userNameField()->lineEdit();
        // Focus can arrive after the screen is shown and the window activated, so this retries
        // rather than checking once.
        QTRY_COMPARE(QApplication::focusWidget(), userName);
        // Keys go to whatever holds focus, so the next compare proves the focus really was the
        // user-name field.
        QTest::keyClicks(QApplication::focusWidget(), FakeService::kUsername);
        QCOMPARE(userName->text(), FakeService::kUsername);
        QVERIFY(m_form->passwordField()->lineEdit()->text().isEmpty());
        // Typing alone emits no cubit state.
        QVERIFY(m_states.isEmpty());
    }

    // The home screen's first focus is the same whether it opens after a sign-in or at a start
    // with a stored session (the splash screen replaces the stack with it).
    void homeOpensWithTheSameFocusAfterSignInAndAtStart() {
        // Types the credentials, tabs from the user name to the password, then submits with Return
        // on the focused button. Return inside a field does not submit, as
        // enterSignsInOnlyFromTheButton shows.
        open("en-US");
        QTest::keyClicks(QApplication::focusWidget(), FakeService::kUsername);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), FakeService::kPassword);
        m_form->loginButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(m_form->loginButton(), Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<HomeScreen*>(m_navigator->currentScreen()));
        // Recorded as class name plus object name, so it can be compared with the focus after a
        // restart.
        const QString afterSignIn = settledFocus();
        QVERIFY(!afterSignIn.isEmpty());

        // A new start: a new window, the stored session, the stack replaced with the home screen.
        m_window.reset();
        // TestState is not reset, so the session stored by the sign-in above is still there for
        // the new window.
        m_window = std::make_unique<TestWindow>();
        m_navigator = m_window->navigator();
        m_window->host()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window->host()));
        // Replacing the stack with the home screen stands for the splash screen's step at a start
        // with a stored session.
        AppNavigator::remove(std::make_unique<HomeScreen>());
        QCOMPARE(settledFocus(), afterSignIn);
    }

    void tabWalksTheFormInReadingOrder() {
        // Arabic lays the form out right to left, yet Tab must still follow reading order:
        // password, eye, login button.
        open("ar-EG");
        QLineEdit* userName = m_form->userNameField()->lineEdit();
        userName->setFocus();
        QTRY_VERIFY(userName->hasFocus());
        const QList<QWidget*> expected{m_form->passwordField()->lineEdit(),
                                       m_form->passwordField()->suffixIconWidget(),
                                       m_form->loginButton()};
        for (QWidget* next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_COMPARE(QApplication::focusWidget(), next);
        }
        // Backtab from the login button returns to the eye, so the order holds in both directions.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTRY_COMPARE(QApplication::focusWidget(), m_form->passwordField()->suffixIconWidget());
        // Space on the focused eye shows the password; Enter hides it again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // The cubit's flag, not only the echo mode, must follow each key.
        QTRY_VERIFY(!m_screen->cubit()->obscurePassword());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(m_screen->cubit()->obscurePassword());
    }

    // All three keys must submit when the button has focus.
    void enterSignsInOnlyFromTheButton_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    void enterSignsInOnlyFromTheButton() {
        QFETCH(int, key);
        open("en-US");
        QTest::keyClicks(m_form->userNameField()->lineEdit(), FakeService::kUsername);
        QTest::keyClicks(m_form->passwordField()->lineEdit(), FakeService::kPassword);
        // Return in the user-name field and Enter in the password field must both be ignored.
        QTest::keyClick(m_form->userNameField()->lineEdit(), Qt::Key_Return);
        QTest::keyClick(m_form->passwordField()->lineEdit(), Qt::Key_Enter);
        // Gives any wrongly started sign-in 100 ms to show up as a state or a request before
        // checking that none did.
        QTest::qWait(100);
        QVERIFY(m_states.isEmpty());
        QVERIFY(m_fake->requestsTo(QStringLiteral("/api/v1/login")).isEmpty());

        m_form->loginButton()->setFocus(Qt::TabFocusReason);
        // The key comes from an int column, so it is cast back to Qt::Key.
        QTest::keyClick(m_form->loginButton(), static_cast<Qt::Key>(key));
        QTRY_VERIFY(!m_states.isEmpty());
        QCOMPARE(m_states.first(), AuthStates::Loading);
        QTRY_COMPARE(m_fake->requestsTo(QStringLiteral("/api/v1/login")).size(), 1);
        // Busy: the key does nothing more.
        if (m_form->loginButton()->isLoading()) {
            // The second press is made only while the request is still out. Once the answer has
            // arrived, a press would rightly start a new sign-in.
            QTest::keyClick(m_form->loginButton(), static_cast<Qt::Key>(key));
        }
        // Two states mean Loading and the final result. The request count afterwards shows the
        // busy press sent nothing.
        QTRY_COMPARE(m_states.size(), 2);
        QCOMPARE(m_fake->requestsTo(QStringLiteral("/api/v1/login")).size(), 1);
    }

private:
    void open(const QByteArray& locale) {
        m_fake = std::make_unique<FakeService>();
        // lang takes the first two letters of the locale ("ar-EG" gives "ar"), while locale keeps
        // the full tag. This JSON is written with double quotes directly, not through QJ.
        TestState::startClient(m_fake->baseUrl(), "{\"lang\":\"" + locale.left(2) +
                                                      "\",\"first_use\":false,\"locale\":\"" +
                                                      locale + "\"}");
        m_window = std::make_unique<TestWindow>();
        m_navigator = m_window->navigator();
        m_window->host()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window->host()));
        // AppNavigator::remove replaces the whole stack, so the sign-in screen is the only route.
        AppNavigator::remove(std::make_unique<SignInScreen>());
        QTRY_VERIFY(qobject_cast<SignInScreen*>(m_navigator->currentScreen()));
        m_screen = qobject_cast<SignInScreen*>(m_navigator->currentScreen());
        m_form = m_screen->findChild<SignInForm*>();
        m_states.clear();
        AuthCubit* cubit = m_screen->cubit();
        // m_states was just cleared, so it holds only this screen's states, each read from the
        // cubit right after it is emitted.
        connect(cubit, &StateHolderBase::stateEmitted, this,
                [this, cubit] { m_states << cubit->state(); });
    }

    // The control with the focus once the home screen's subjects are in.
    QString settledFocus() {
        (void)QTest::qWaitFor(
            [this] {
                // The wait is over once the current screen shows a visible CatalogueGrid with at
                // least one row. qWaitFor gives up after 5000 ms and its result is ignored, so a
                // grid that never fills leads to whatever focus is found then.
                auto* grid = m_navigator->currentScreen()->findChild<CatalogueGrid*>();
                return grid != nullptr && grid->isVisible() && grid->model() != nullptr &&
                       grid->model()->rowCount() > 0;
            },
            5000);
        // Waits out the navigator's slide plus 100 ms so the focus is read after the transition
        // has ended.
        QTest::qWait(Navigator::kSlideMs + 100);
        QWidget* focused = QApplication::focusWidget();
        // A focus outside the current screen, or none at all, counts as no settled focus and
        // yields an empty string.
        if (focused == nullptr || !m_navigator->currentScreen()->isAncestorOf(focused)) {
            return {};
        }
        // The class name, a space, then the objectName; an empty objectName leaves just the class
        // name and the space.
        return QString::fromLatin1(focused->metaObject()->className()) + QLatin1Char(' ') +
               focused->objectName();
    }

    static QAccessibleInterface* accessible(QWidget* widget) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        if (face == nullptr) {
            // qFatal stops the whole test binary, not just the current test.
            qFatal("no accessible interface for %s", qPrintable(widget->objectName()));
        }
        return face;
    }

    // The fake and the window are created in open() and released in cleanup, window first.
    std::unique_ptr<FakeService> m_fake;
    std::unique_ptr<TestWindow> m_window;
    // These three pointers refer to widgets inside m_window. They dangle once the window is reset,
    // so they are taken again after every open().
    Navigator* m_navigator = nullptr;
    SignInScreen* m_screen = nullptr;
    SignInForm* m_form = nullptr;
    QList<AuthStates> m_states;
};

QTEST_MAIN(SignInKeyboardTest)
#include "sign_in_keyboard_test.moc"
