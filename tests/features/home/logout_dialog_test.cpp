/*
 * Exercises the logout dialog opened from the profile screen against a fake service. It covers its
 * fixed texts and button order, focus kept inside it, confirming, declining, failing and retrying,
 * an expired session, waiting progress reports, and signing out on this computer only when the
 * service cannot be reached. init starts the client with a stored user record and saves a token
 * issued by the fake service. It records the stored keys as a baseline, stacks the profile screen
 * over a placeholder route, and clicks the logout row, so every test begins with the dialog open.
 * verifySignedOutAtTheSplash holds the common end state of a completed logout.
 */
#include "features/home/presentation/dialogs/logout_dialog.h"
#include "core/helper/app_navigator.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/network/local/cache/user_data_folder.h"
#include "core/shared/widgets/custom_button.h"
#include "core/shared/widgets/navigator.h"
#include "core/shared/widgets/toast_notice.h"
#include "core/style/app_colors.h"
#include "features/auth/presentation/screens/sign_in/screens/sign_in_screen.h"
#include "features/home/data/repo/progress_outbox.h"
#include "features/home/presentation/controllers/home_cubit.h"
#include "features/home/presentation/screens/profile_screen.h"
#include "features/home/presentation/widgets/profile_row.h"
#include "features/intro/presentation/splash/screens/splash_screen.h"
#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/test_state.h"
#include "support/test_window.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <chrono>

// Shorthand for building test JSON from text written with single quotes.
#define QJ(text) TestState::json(text)

using namespace std::chrono_literals;

namespace {

// The logout request's path, used to count and inspect the requests the fake service received.
const QString kLogoutPath = QStringLiteral("/api/v1/logout");

}  // namespace

// The logout dialog opened from the profile screen, against the fake service, signed in as the
// demo student with a dark look and a first use behind them.
class LogoutDialogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeService> m_fake;
    std::unique_ptr<TestWindow> m_window;
    // QPointer turns null once the object is deleted, which lets QTRY_VERIFY(!m_dialog) wait for
    // the dialog's deferred destruction.
    QPointer<ProfileScreen> m_profile;
    QPointer<LogoutDialog> m_dialog;
    // Keys stored right after the token is saved; comparing against them shows that nothing was
    // removed.
    QStringList m_keysBefore;
    // Kept to compare with the bearer token in the logout request's Authorization header.
    QString m_token;

    Navigator* navigator() const { return m_window->navigator(); }
    // The number of requests the fake service has recorded on the logout path.
    int logoutRequests() const { return static_cast<int>(m_fake->requestsTo(kLogoutPath).size()); }

    // The service answers the logout only after `delay`, as it really would.
    void slowLogout(std::chrono::milliseconds delay) {
        ScriptedReply slow;
        slow.delay = delay;
        m_fake->service().script(QStringLiteral("logout"), slow);
    }

    // A completed logout leaves the splash as the only route, no dialog, no stored keys, exactly
    // one success notice and the dialog deleted; QTRY_VERIFY retries for up to its default 5 s.
    void verifySignedOutAtTheSplash() {
        QTRY_VERIFY(qobject_cast<SplashScreen*>(navigator()->currentScreen()));
        QCOMPARE(navigator()->routeCount(), 1);
        QVERIFY(!navigator()->hasDialog());
        QCOMPARE(CacheHelper::sharedPreferences()->keys(), QStringList());
        // One success notice (an error notice of an earlier try may still be up).
        QStringList successes;
        for (ToastNotice* notice : m_window->notices()) {
            // Success notices are picked by background colour, so an error notice left from an
            // earlier failed try does not count.
            if (notice->background() == AppColors::success()) {
                successes << notice->message();
            }
        }
        // The success text is a fixed Arabic string, even though the stored language is English.
        QCOMPARE(successes, QStringList{QStringLiteral("تم تسجيل الخروج بنجاح")});
        QTRY_VERIFY(!m_dialog);
    }

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    void init() {
        m_fake = std::make_unique<FakeService>();
        TestState::startClient(m_fake->baseUrl(),
                               QJ("{'lang':'en','locale':'en_US','theme':'dark','first_use':false,"
                                  "'id':1024,'name':'Sara Ahmed','email':'sara@school.example'}"));
        m_token = m_fake->service().issueToken(FakeService::kUsername);
        awaitTask(CacheHelper::save(QStringLiteral("token"), m_token));
        m_keysBefore = CacheHelper::sharedPreferences()->keys();

        m_window = std::make_unique<TestWindow>();
        // A placeholder widget becomes the only route, so with the profile pushed on top the route
        // count is two, which the decline test relies on.
        AppNavigator::remove(std::make_unique<QWidget>());
        AppNavigator::push(std::make_unique<ProfileScreen>());
        m_profile = qobject_cast<ProfileScreen*>(navigator()->currentScreen());
        QVERIFY(m_profile);
        // Clicking the logout row opens the dialog as the navigator's top content.
        QTest::mouseClick(m_profile->logoutRow(), Qt::LeftButton);
        m_dialog = qobject_cast<LogoutDialog*>(navigator()->topContent());
        QVERIFY(m_dialog);
    }
    void cleanup() {
        m_window.reset();
        QTest::qWait(50);  // lets a request still in flight end before the service goes
        m_fake.reset();
        TestState::reset();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    void showsArabicTextsAndYesAtTheStartSide_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("right to left") << Qt::RightToLeft;
        QTest::newRow("left to right") << Qt::LeftToRight;
    }
    void showsArabicTextsAndYesAtTheStartSide() {
        QFETCH(Qt::LayoutDirection, direction);
        // The stored language is English; the dialog's texts are fixed all the same.
        AppNavigator::pop();
        QApplication::setLayoutDirection(direction);
        QTest::mouseClick(m_profile->logoutRow(), Qt::LeftButton);
        m_dialog = qobject_cast<LogoutDialog*>(navigator()->topContent());
        QVERIFY(m_dialog);
        // Waits until layout has given the yes button a width before positions and sizes are
        // compared.
        QTRY_VERIFY(m_dialog->yesButton()->width() > 0);
        QCOMPARE(m_dialog->findChild<QLabel*>(QStringLiteral("logoutTitle"))->text(),
                 QStringLiteral("تسجيل الخروج"));
        QCOMPARE(m_dialog->findChild<QLabel*>(QStringLiteral("logoutQuestion"))->text(),
                 QStringLiteral("هل أنت متأكد من تسجيل الخروج؟"));
        CustomButton* yes = m_dialog->yesButton();
        CustomButton* no = m_dialog->noButton();
        QCOMPARE(yes->text(), QStringLiteral("نعم"));
        QCOMPARE(no->text(), QStringLiteral("لا"));
        QVERIFY(qAbs(yes->width() - no->width()) <= 1);
        // Yes must be on the left only in left to right, which puts it at the start side in both
        // directions.
        const bool yesOnLeft =
            yes->mapTo(m_dialog, QPoint()).x() < no->mapTo(m_dialog, QPoint()).x();
        QCOMPARE(yesOnLeft, direction == Qt::LeftToRight);
        QCOMPARE(yes->background(), AppColors::primary());
        // No has a fully transparent fill and draws a border, while yes has the primary colour.
        QCOMPARE(no->background().alpha(), 0);
        QVERIFY(no->drawsBorder());
        QVERIFY(!yes->isLoading());
        // The host window is activated first, since focusWidget reports only the focus of the
        // active window.
        m_window->host()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window->host()));
        QCOMPARE(QApplication::focusWidget(), no);  // the safe choice has the focus
    }

    // Keyboard focus cycles between the two buttons; it never reaches the screen underneath.
    void tabStaysInsideTheDialog() {
        m_window->host()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window->host()));
        QList<QWidget*> visited;
        // Four Tab presses and one Backtab, recording the focused widget after each; every one
        // must be a dialog button, and yes must appear, so focus really moves between the two.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        visited << QApplication::focusWidget();
        for (QWidget* widget : visited) {
            // The failure message names the class that took the focus, or "none" when focus was
            // lost.
            QVERIFY2(widget == m_dialog->yesButton() || widget == m_dialog->noButton(),
                     widget ? widget->metaObject()->className() : "none");
        }
        QVERIFY(visited.contains(m_dialog->yesButton()));
    }

    void confirmedLogoutClearsEverythingAndStartsOver() {
        // A 300 ms delay keeps the request open, so the second click lands while yes is still
        // loading.
        slowLogout(300ms);
        QTest::mouseClick(m_dialog->yesButton(), Qt::LeftButton);
        QVERIFY(m_dialog->yesButton()->isLoading());
        // Busy: further taps send nothing.
        QTest::mouseClick(m_dialog->yesButton(), Qt::LeftButton);
        QVERIFY(!m_dialog->noButton()->isLoading());
        verifySignedOutAtTheSplash();
        // The second click sent nothing: exactly one logout request, with an empty body and the
        // session's token as its bearer.
        const QList<SeenRequest> sent = m_fake->requestsTo(kLogoutPath);
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().body.isEmpty());
        QCOMPARE(sent.first().header("Authorization"), QByteArray("Bearer ") + m_token.toLatin1());
    }

    void failedLogoutKeepsTheDialogAndTheSession_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("message");  // empty: whatever the failure mapping says
        // Four failures: a 422 refusal whose message must be shown as it is, a 500, a 200 without
        // a message, and a dropped connection.
        ScriptedReply refused;
        refused.status = 422;
        refused.body = QJ("{'message':'لا يمكن تسجيل الخروج الآن'}");
        QTest::newRow("refused with a message") << refused << "لا يمكن تسجيل الخروج الآن";
        ScriptedReply serverError;
        serverError.status = 500;
        serverError.body = QJ("{}");
        QTest::newRow("server error") << serverError << "";
        ScriptedReply noMessage;
        noMessage.status = 200;
        noMessage.body = QJ("{'data':{}}");
        // A 200 answer whose body carries no message is still treated as a failed logout here.
        QTest::newRow("success without message") << noMessage << "";
        ScriptedReply dropped;
        dropped.dropConnection = true;
        QTest::newRow("connection dropped") << dropped << "";
    }
    void failedLogoutKeepsTheDialogAndTheSession() {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, message);
        m_fake->service().script(QStringLiteral("logout"), reply);
        QTest::mouseClick(m_dialog->yesButton(), Qt::LeftButton);
        // Exactly one notice appears, and it must be an error with some text.
        QTRY_COMPARE(m_window->notices().size(), 1);
        ToastNotice* notice = m_window->notices().first();
        QCOMPARE(notice->background(), AppColors::error());
        QVERIFY(!notice->message().isEmpty());
        if (!message.isEmpty()) {
            QCOMPARE(notice->message(), message);
        }
        // After a failure the dialog stays on top of the profile, yes is usable again, and neither
        // the stored keys nor the token have changed.
        QVERIFY(m_dialog);
        QCOMPARE(navigator()->topContent(), m_dialog.data());
        QCOMPARE(navigator()->currentScreen(), m_profile.data());
        QVERIFY(!m_dialog->yesButton()->isLoading());
        QCOMPARE(CacheHelper::sharedPreferences()->keys(), m_keysBefore);
        QVERIFY(CacheHelper::getText(QStringLiteral("token")));

        // The student may try again from the same dialog.
        const int sent = logoutRequests();
        // With the scripts cleared the fake service answers normally, so the retry signs out and
        // adds at least one logout request.
        m_fake->service().clearScripts();
        QTest::mouseClick(m_dialog->yesButton(), Qt::LeftButton);
        verifySignedOutAtTheSplash();
        QVERIFY(logoutRequests() > sent);
    }

    void declineClosesTheDialogAndSendsNothing_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("no button") << false;
        QTest::newRow("escape key") << true;
    }
    void declineClosesTheDialogAndSendsNothing() {
        QFETCH(bool, escape);
        if (escape) {
            // From the focused button up to the dialog.
            QTest::keyClick(m_dialog->noButton(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(m_dialog->noButton(), Qt::LeftButton);
        }
        // The navigator drops the dialog at once, while its deletion comes later, hence QTRY for
        // the pointer.
        QVERIFY(!navigator()->hasDialog());
        QTRY_VERIFY(!m_dialog);
        QCOMPARE(navigator()->currentScreen(), m_profile.data());
        // Two routes remain: the placeholder from init and the profile screen.
        QCOMPARE(navigator()->routeCount(), 2);
        // A 100 ms pause gives a stray request time to arrive before checking that none was sent.
        QTest::qWait(100);
        QCOMPARE(logoutRequests(), 0);
        QCOMPARE(CacheHelper::sharedPreferences()->keys(), m_keysBefore);
        QVERIFY(m_window->notices().isEmpty());
    }

    // The student confirmed and the service ended the session: closing the dialog meanwhile does
    // not leave them half signed in.
    void closingTheDialogDuringTheRequestStillSignsOut() {
        // A 400 ms delay keeps the logout request open while the dialog is closed.
        slowLogout(400ms);
        QTest::mouseClick(m_dialog->yesButton(), Qt::LeftButton);
        QVERIFY(m_dialog->yesButton()->isLoading());
        // Pressing No while yes is loading closes the dialog, but the request already sent still
        // completes the logout.
        QTest::mouseClick(m_dialog->noButton(), Qt::LeftButton);
        QVERIFY(!navigator()->hasDialog());
        QTRY_VERIFY(!m_dialog);
        QCOMPARE(CacheHelper::sharedPreferences()->keys(), m_keysBefore);  // not yet answered
        verifySignedOutAtTheSplash();
        QCOMPARE(logoutRequests(), 1);
    }

    // A 401 answer sends the student to sign in as the only route, with the dialog gone.
    void expiredSessionLeadsToSignIn() {
        ScriptedReply expired;
        expired.status = 401;
        expired.body = QJ("{'message':'انتهت الجلسة'}");
        m_fake->service().script(QStringLiteral("logout"), expired);
        QTest::mouseClick(m_dialog->yesButton(), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<SignInScreen*>(navigator()->currentScreen()));
        QCOMPARE(navigator()->routeCount(), 1);
        QTRY_VERIFY(!m_dialog);
        QVERIFY(!CacheHelper::getText(QStringLiteral("token")));
        // The token is removed, but the stored name is kept, unlike a full logout, which leaves no
        // keys at all.
        QCOMPARE(CacheHelper::getText(QStringLiteral("name")), QStringLiteral("Sara Ahmed"));
    }

    // Waiting progress reports get one try before the student signs out; what could not go is
    // removed with the rest of the student's data on this computer, and the student is told.
    void signingOutSendsWaitingReportsOnceThenRemovesThem_data() {
        QTest::addColumn<int>("progressStatus");  // 0: the service's real answer
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<bool>("toldUnsent");
        const QString progress = QStringLiteral("/api/v1/lessons/progress/");
        // With real answers both reports go, in order, before the logout; with a 503 the first
        // report fails, the second is not tried, and the student gets one error notice.
        QTest::newRow("sent") << 0 << QStringList{progress + "1001", progress + "1002", kLogoutPath}
                              << false;
        QTest::newRow("service error")
            << 503 << QStringList{progress + "1001", kLogoutPath} << true;
    }
    void signingOutSendsWaitingReportsOnceThenRemovesThem() {
        QFETCH(int, progressStatus);
        QFETCH(QStringList, sent);
        QFETCH(bool, toldUnsent);
        // Queues waiting progress reports for lessons 1001 and 1002.
        QVERIFY(ProgressOutbox::keep(QStringLiteral("1001")));
        QVERIFY(ProgressOutbox::keep(QStringLiteral("1002")));
        // The current student's data folder must exist now and be gone after the logout.
        const QString folder = UserDataFolder::current();
        QVERIFY(QFileInfo::exists(folder));
        if (progressStatus != 0) {
            // The script keyed by "lessons/progress" answers every report with the given status
            // and a busy message.
            m_fake->service().script(QStringLiteral("lessons/progress"),
                                     FakeService::answer(progressStatus, QJ("{'message':'busy'}")));
        }
        QTest::mouseClick(m_dialog->yesButton(), Qt::LeftButton);
        verifySignedOutAtTheSplash();
        QVERIFY(!QFileInfo::exists(folder));
        QStringList seen;
        // Every recorded request path, in order, so the comparison also shows that nothing was
        // sent twice and nothing came after the logout.
        for (const SeenRequest& request : m_fake->service().seenRequests()) {
            seen << request.path;
        }
        QCOMPARE(seen, sent);
        QStringList errors;
        for (ToastNotice* notice : m_window->notices()) {
            if (notice->background() == AppColors::error()) {
                errors << notice->message();
            }
        }
        const QString unsent = QStringLiteral(
            "Your progress in some lessons could not be sent, and signing out removes it from this "
            "computer.");
        QCOMPARE(errors, toldUnsent ? QStringList{unsent} : QStringList());
    }

    // With no way to reach the service, the student can still leave a shared computer: the
    // dialog says the service will not be told, and nothing of the session stays behind.
    void unreachableServiceOffersToSignOutOnThisComputerOnly() {
        // One waiting report, so the notice later starts with the sentence about unsent progress.
        QVERIFY(ProgressOutbox::keep(QStringLiteral("1001")));
        const QString folder = UserDataFolder::current();
        auto* notice = m_dialog->findChild<QLabel*>(QStringLiteral("logoutNotice"));
        QVERIFY(notice);
        CustomButton* here = m_dialog->signOutHereButton();
        // The notice and the sign-out-here button stay hidden until a logout fails.
        QVERIFY(!notice->isVisible());
        QVERIFY(!here->isVisible());
        // Connections are refused for 10 s, longer than any wait in this test.
        m_fake->service().refuseConnections(10s);

        QTest::mouseClick(m_dialog->yesButton(), Qt::LeftButton);
        // The dialog's cubit must reach LogoutError once the request cannot connect.
        QTRY_COMPARE(m_dialog->cubit()->state(), HomeState::LogoutError);
        QVERIFY(here->isVisible());
        // The dialog grows to what it now says; nothing of it is scrolled out of sight.
        auto* scroll = m_dialog->findChild<QScrollArea*>();
        QVERIFY(scroll);
        // A 50 ms pause lets the layout settle before checking that there is no scroll bar and
        // that the height equals heightForWidth.
        QTest::qWait(50);
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
        QCOMPARE(m_dialog->height(), m_dialog->heightForWidth(m_dialog->width()));
        QCOMPARE(here->text(), QStringLiteral("Sign out on this computer"));
        // The notice joins the unsent-progress sentence and the unreachable-service text with a
        // newline.
        QCOMPARE(notice->text(),
                 QStringLiteral("Your progress in some lessons could not be sent, and signing out "
                                "removes it from this computer.\nThe service could not be "
                                "reached. You can still sign out on this computer: your session, "
                                "settings and saved data are removed here, but the service is not "
                                "told."));
        // Nothing is removed before the student chooses.
        QCOMPARE(CacheHelper::sharedPreferences()->keys(), m_keysBefore);
        QVERIFY(CacheHelper::getText(QStringLiteral("token")));
        QVERIFY(QFileInfo::exists(folder));

        // Uses the keyboard path: focus on the button, then Return activates it.
        here->setFocus(Qt::TabFocusReason);
        QTest::keyClick(here, Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<SplashScreen*>(navigator()->currentScreen()));
        QCOMPARE(navigator()->routeCount(), 1);
        QCOMPARE(CacheHelper::sharedPreferences()->keys(), QStringList());
        // The token is gone both from the cache and from its file on disk.
        QVERIFY(!CacheHelper::get(QStringLiteral("token")));
        QVERIFY(!QFile::exists(CacheHelper::tokenFilePath()));
        QVERIFY(!QFileInfo::exists(folder));
        QStringList successes;
        for (ToastNotice* toast : m_window->notices()) {
            if (toast->background() == AppColors::success()) {
                successes << toast->message();
            }
        }
        QCOMPARE(successes, QStringList{QStringLiteral(
                                "Signed out on this computer only. The service was not told.")});
        // Signing out here contacts the service for nothing: no logout request and no progress
        // report for lesson 1001.
        QCOMPARE(logoutRequests(), 0);
        QCOMPARE(m_fake->requestsTo(QStringLiteral("/api/v1/lessons/progress/1001")).size(), 0);
    }
};

// Creates the application object and runs every private slot as a test, including each data row.
QTEST_MAIN(LogoutDialogTest)
#include "logout_dialog_test.moc"
