/*
 * Drives WindowsVideoScreen against a FakeService with an Arabic, right-to-left client. init
 * stores a token issued by the fake and scripts the lesson video reply, and cleanup tears the
 * widgets down before the service. Each test opens the screen standalone (owned by m_owned) or
 * pushed onto a Navigator attached to AppNavigator. It then uses synthetic pointer moves, Leave
 * events and key presses to check the wide and tall layouts, the app bar's slide and hide
 * countdown, keyboard focus, teardown on pop, and the error and reload flow.
 */
#include "features/home/presentation/screens/windows_video_screen.h"
#include "core/helper/app_navigator.h"
#include "core/media/lesson_playback.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/shared/widgets/circular_progress.h"
#include "core/shared/widgets/custom_error.h"
#include "core/shared/widgets/navigator.h"
#include "core/shared/widgets/navigator_title_bar.h"
#include "core/style/app_size.h"
#include "features/home/presentation/controllers/home_cubit.h"
#include "features/home/presentation/widgets/my_screen.h"
#include "features/home/presentation/widgets/video_app_bar.h"
#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/test_state.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include "core/media/player_backend.h"

// Shorthand for TestState::json, which takes the single-quoted JSON text used throughout.
#define QJ(text) TestState::json(text)

namespace {

LessonModel lesson(std::optional<QString> name = QStringLiteral("مقدمة في المعادلات")) {
    LessonModel model;
    model.id = qint64(1001);
    model.name = std::move(name);
    return model;
}

}  // namespace

// The lesson video screen's layouts, sliding title bar, metrics requests and lifecycle, against
// the fake service. The video record carries an empty path unless a test says otherwise, so no
// media is fetched here (the playback test does that).
class WindowsVideoScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        TestState::prepareApplication();
        // Set once for all tests, so the layout-direction checks can show that the video box stays
        // left to right inside a right-to-left screen.
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    }
    void init() {
        // A fresh fake service for each test, so scripts and recorded requests never carry over
        // between tests.
        m_fake = std::make_unique<FakeService>();
        TestState::startClient(m_fake->baseUrl(), QJ("{'lang':'ar'}"));
        AppSize::setWindowSizeForTests(QSizeF(375, 768));
        QString token = m_fake->service().issueToken(FakeService::kUsername);
        // Awaited so the token is already in the cache before any screen starts its fetch.
        awaitTask(CacheHelper::save(QStringLiteral("token"), std::move(token)));
        // The default reply has an empty path, so the player gets no media to fetch.
        scriptVideo(200, QJ("{'data':{'id':1,'path':''}}"));
    }
    void cleanup() {
        // Widgets go first, then the navigator hook and client state, and the fake service last.
        m_owned.reset();
        m_navigator.reset();
        AppNavigator::resetForTests();
        TestState::reset();
        m_fake.reset();
    }

    // Wide means the width is greater than the height: 800x800 is tall and 801x800 is wide. A tall
    // box spans the width at 16:9, for example 800 * 9 / 16 = 450 and 720 * 9 / 16 = 405. A wide
    // box fills the window.
    void layoutFollowsTheWindowShape_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QSize>("box");
        QTest::newRow("square is tall") << QSize(800, 800) << false << QSize(800, 450);
        QTest::newRow("landscape") << QSize(1280, 720) << true << QSize(1280, 720);
        QTest::newRow("one wider") << QSize(801, 800) << true << QSize(801, 800);
        QTest::newRow("portrait") << QSize(720, 1280) << false << QSize(720, 405);
    }
    void layoutFollowsTheWindowShape() {
        QFETCH(QSize, window);
        QFETCH(bool, wide);
        QFETCH(QSize, box);
        open(lesson(), window);
        QCOMPARE(m_screen->isWideLayout(), wide);
        QCOMPARE(m_screen->videoBox()->geometry(), QRect(QPoint(0, 0), box));
        // The player panel appears only after the video fetch, so it is polled.
        QTRY_VERIFY(m_screen->playerPanel() != nullptr);
        QCOMPARE(m_screen->playerPanel()->size(), box);
        // The box reads left to right even in an Arabic window.
        QCOMPARE(m_screen->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(m_screen->playerPanel()->layoutDirection(), Qt::LeftToRight);
    }

    void barShowsWithinTheTopBandAndHidesTwoSecondsAfterLeavingIt() {
        open(lesson(), QSize(1280, 720));
        VideoAppBar* bar = m_screen->appBar();
        QVERIFY(!bar->isVisible());

        hover(61);  // below the band with the bar hidden: nothing
        QVERIFY(!m_screen->isAppBarVisible());
        QVERIFY(!m_screen->isHideCountdownActive());

        hover(60);
        QVERIFY(m_screen->isAppBarVisible());
        QVERIFY(m_screen->isSliding());
        QTRY_COMPARE(m_screen->appBarSlideValue(), 1.0);
        // Once shown, the bar spans the full width at the top with its fixed height.
        QCOMPARE(bar->geometry(), QRect(0, 0, 1280, VideoAppBar::kHeight));

        // Leaving the band while the bar is shown starts the hide countdown.
        hover(61);
        QVERIFY(m_screen->isHideCountdownActive());
        hover(30);  // back in the band while shown: only the countdown goes
        QVERIFY(!m_screen->isHideCountdownActive());
        QVERIFY(!m_screen->isSliding());
        QCOMPARE(m_screen->appBarSlideValue(), 1.0);

        hover(400);  // every movement below the band starts the 2 s again
        // One second in, a second move must restart the countdown, so the slide-out starts no
        // sooner than kHideDelayMs after that last move.
        QTest::qWait(1000);
        QElapsedTimer sinceLast;
        hover(420);
        sinceLast.start();
        QTRY_VERIFY_WITH_TIMEOUT(m_screen->isSliding(), 3000);
        QVERIFY2(sinceLast.elapsed() >= WindowsVideoScreen::kHideDelayMs,
                 qPrintable(QString::number(sinceLast.elapsed())));
        // The bar still counts as visible while it slides out.
        QVERIFY(m_screen->isAppBarVisible());

        hover(10);  // the pointer coming back does not stop the slide-out
        QVERIFY(m_screen->isSliding());
        // The slide-out runs to the end: hidden, with a slide value of 0.
        QTRY_VERIFY(!m_screen->isAppBarVisible());
        QCOMPARE(m_screen->appBarSlideValue(), 0.0);
        QVERIFY(!bar->isVisible());
        hover(12);  // the next movement in the band brings it back
        QVERIFY(m_screen->isAppBarVisible());
        QVERIFY(m_screen->isSliding());
    }

    // Leaving with the bar hidden starts no countdown. After hover(5) shows the bar, leaving does
    // start one.
    void leavingStartsTheCountdownOnlyWhenTheBarIsShown() {
        open(lesson(), QSize(1280, 720));
        leave();
        QVERIFY(!m_screen->isHideCountdownActive());
        QVERIFY(!m_screen->isAppBarVisible());
        hover(5);
        leave();
        QVERIFY(m_screen->isHideCountdownActive());
    }

    void tallLayoutHasNoSlidingBar() {
        open(lesson(), QSize(800, 800));
        // In the tall layout, even a point inside the band leaves the bar hidden.
        hover(5);
        QVERIFY(!m_screen->isAppBarVisible());
        QVERIFY(!m_screen->appBar()->isVisible());
    }

    void navigatorTitleBarOnlyInTheTallLayoutAndEmptyWithoutAName() {
        // With no name, both the navigator title and the bar title are empty strings.
        openInNavigator(lesson(std::nullopt), QSize(800, 800));
        auto* titleBar = m_navigator->findChild<NavigatorTitleBar*>();
        QVERIFY(titleBar != nullptr);
        QVERIFY(titleBar->isVisible());
        QCOMPARE(titleBar->findChild<QLabel*>(QStringLiteral("navigatorTitle"))->text(), QString());
        QCOMPARE(m_screen->appBar()->shownTitle(), QString());

        // Resizing the navigator switches the layout: the title bar hides and the screen and box
        // fill the window.
        m_navigator->resize(1280, 720);
        QTRY_VERIFY(m_screen->isWideLayout());
        QVERIFY(!titleBar->isVisible());
        QCOMPARE(m_screen->geometry().size(), QSize(1280, 720));
        QCOMPARE(m_screen->videoBox()->size(), QSize(1280, 720));

        m_navigator->resize(800, 800);
        QTRY_VERIFY(!m_screen->isWideLayout());
        QVERIFY(titleBar->isVisible());
        QCOMPARE(m_screen->videoBox()->size(), QSize(800, 450));
    }

    void longTitleIsCutOnOneLine() {
        // 200 copies of one character cannot fit on one line, so the shown title is shorter and
        // ends in an ellipsis.
        open(lesson(QString(200, QChar(0x0645))), QSize(1280, 720));
        const QString shown = m_screen->appBar()->shownTitle();
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY(shown.size() < 200);
    }

    // In the wide layout the keyboard reaches the sliding bar's back control: Tab brings the bar
    // in with the ring on the control, the bar stays while it holds the focus, goes once the focus
    // has left, and Enter goes back. Its title reads whole to assistive technology.
    void keyboardReachesTheSlidingBarsBackControl() {
        // 120 characters are enough to be elided, while the accessible name keeps the whole text.
        const QString name = QString(120, QChar(0x0645));
        openInNavigator(lesson(name), QSize(1280, 720));
        VideoAppBar* bar = m_screen->appBar();
        QVERIFY(!bar->isVisible());
        QCOMPARE(bar->titleLabel()->accessibleName(), name);
        QVERIFY(bar->shownTitle().size() < name.size());

        QToolButton* back = bar->backButton();
        m_screen->setFocus(Qt::OtherFocusReason);
        // At most 12 Tabs, so a back control that is never reached fails the comparison below
        // instead of looping forever.
        for (int press = 0; press < 12 && QApplication::focusWidget() != back; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), back);
        QVERIFY(bar->isVisible());
        QVERIFY(m_screen->isAppBarVisible());
        QTRY_COMPARE(m_screen->appBarSlideValue(), 1.0);
        QVERIFY(bar->backShowsFocusRing());

        // The pointer below the band does not take it away while it holds the focus.
        hover(400);
        // Waits past the hide delay to show that holding the focus keeps the bar in.
        QTest::qWait(WindowsVideoScreen::kHideDelayMs + 400);
        QVERIFY(m_screen->isAppBarVisible());
        QCOMPARE(m_screen->appBarSlideValue(), 1.0);

        // Shift+Tab and Tab again: still the same back control, from both sides.
        QTest::keyClick(back, Qt::Key_Backtab);
        // Backtab moves the focus to another widget that is still inside the screen.
        QVERIFY(QApplication::focusWidget() != back);
        QVERIFY(m_screen->isAncestorOf(QApplication::focusWidget()));
        // After the focus leaves, the bar hides within the hide delay plus a margin.
        QTRY_VERIFY_WITH_TIMEOUT(!m_screen->isAppBarVisible(),
                                 WindowsVideoScreen::kHideDelayMs + 2000);
        QVERIFY(!bar->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), back);
        QVERIFY(m_screen->isAppBarVisible());

        // Enter on the back control pops the page. The screen is then either deleted or no longer
        // inside the navigator.
        QTest::keyClick(back, Qt::Key_Return);
        QTRY_VERIFY(m_screen.isNull() || !m_navigator->contains(m_screen));
    }

    void closingReleasesThePlayerAndSilencesLateCallbacks() {
        openInNavigator(lesson(), QSize(1280, 720));
        // QPointers become null when their objects are deleted, which is how the teardown is
        // observed.
        QPointer<MyScreen> panel = m_screen->playerPanel();
        QPointer<const PlayerBackend> player = panel->playback()->backend();
        QPointer<HomeCubit> cubit = m_screen->cubit();
        hover(5);
        // Entering the band and then leaving it leaves a hide countdown pending at the moment of
        // the pop.
        hover(300);  // a countdown is pending
        QVERIFY(m_screen->isHideCountdownActive());

        AppNavigator::pop();
        // At once, while the page still slides away.
        QVERIFY(player.isNull());
        QVERIFY(panel.isNull());
        QVERIFY(m_screen->isClosed());
        QVERIFY(cubit->isClosed());
        QVERIFY(!m_screen->isHideCountdownActive());
        QTRY_VERIFY_WITH_TIMEOUT(m_screen.isNull(), 2000);
    }

    void reloadAfterAFailureShowsTheSpinnerThenANewPlayer() {
        // A 500 reply makes the fetch fail, so the box shows a CustomError and no player.
        scriptVideo(500, QJ("{'message':'down'}"));
        open(lesson(), QSize(800, 800));
        QTRY_VERIFY(m_screen->boxContent() != nullptr &&
                    m_screen->boxContent()->findChild<CustomError*>() != nullptr);
        QCOMPARE(m_screen->cubit()->state(), HomeState::SubjectError);
        QVERIFY(m_screen->playerPanel() == nullptr);

        // The path is a full address on the fake's origin.
        const QString path = m_fake->service().origin() + "/storage/videos/lesson.webm";
        scriptVideo(200, QStringLiteral("{\"data\":{\"id\":1,\"path\":\"%1\"}}").arg(path).toUtf8(),
                    std::chrono::milliseconds(150));
        auto* error = m_screen->boxContent()->findChild<CustomError*>();
        QTest::mouseClick(error, Qt::LeftButton, {}, QPoint(10, 10));
        // The spinner replaces the error at once, before the reply arrives.
        QVERIFY(qobject_cast<CircularProgress*>(m_screen->boxContent()) != nullptr);
        QTRY_VERIFY(m_screen->playerPanel() != nullptr);
        // The address as the record gives it, nothing joined to it, fetched by the stream.
        QTRY_VERIFY(!m_fake->requestsTo(QStringLiteral("/storage/videos/lesson.webm")).isEmpty());
        // Two requests: the one that failed and the retry.
        QCOMPARE(m_fake->requestsTo(QStringLiteral("/api/v1/materials/lesson/video/1001")).size(),
                 2);
    }

    void emptyPathGivesAPlayerThatShowsItsFailedState() {
        // With the default empty path, the player is created but reports failure and shows its
        // failed label.
        open(lesson(), QSize(800, 800));
        QTRY_VERIFY(m_screen->playerPanel() != nullptr);
        MyScreen* panel = m_screen->playerPanel();
        QVERIFY(panel->playback()->backend()->source().isEmpty());
        QVERIFY(panel->playback()->hasFailed());
        QVERIFY(panel->findChild<QLabel*>(QStringLiteral("videoFailed"))->isVisible());
    }

private:
    // Scripts the reply for the lesson video request. The reload test scripts twice and relies on
    // the later reply serving the retry.
    void scriptVideo(int status, const QByteArray& body,
                     std::chrono::milliseconds delay = std::chrono::milliseconds(0)) {
        ScriptedReply reply;
        reply.status = status;
        reply.body = body;
        reply.delay = delay;
        m_fake->service().script(QStringLiteral("materials/lesson/video"), reply);
    }
    void open(LessonModel model, QSize window) {
        // m_owned owns the standalone screen, while m_screen only observes it.
        m_screen = new WindowsVideoScreen(std::move(model));
        m_owned.reset(m_screen);
        m_screen->resize(window);
        m_screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_screen));
        // The fetch has ended: a request still in flight when the test ends would never resume.
        QTRY_VERIFY(m_screen->cubit() != nullptr &&
                    m_screen->cubit()->state() != HomeState::SubjectLoading);
    }
    void openInNavigator(LessonModel model, QSize window) {
        // The screen is pushed on top of a placeholder page, so pop and the back control have a
        // page to return to.
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(window);
        m_navigator->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_navigator.get()));
        AppNavigator::attach(m_navigator.get());
        m_navigator->push(std::make_unique<QWidget>());
        auto screen = std::make_unique<WindowsVideoScreen>(std::move(model));
        m_screen = screen.get();
        m_navigator->push(std::move(screen));
        QTRY_VERIFY(m_screen->playerPanel() != nullptr);
        // Waits out the push animation so geometry and focus checks see the settled page.
        QTest::qWait(Navigator::kSlideMs + 50);
    }
    void hover(int y) {
        // Qt drops a move to where the pointer already is (an earlier test may have left it there).
        const QPoint at = m_screen->mapTo(m_screen->window(), QPoint(200, y));
        // A move one pixel aside first means the second move is always a real change.
        QTest::mouseMove(m_screen->window(), at + QPoint(1, 0));
        QTest::mouseMove(m_screen->window(), at);
    }
    void leave() {
        // Sends Leave straight to the screen, without moving the pointer.
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(m_screen, &event);
    }

    std::unique_ptr<FakeService> m_fake;
    std::unique_ptr<Navigator> m_navigator;
    std::unique_ptr<QWidget> m_owned;
    // Becomes null once the screen is deleted, which the pop and back tests check for.
    QPointer<WindowsVideoScreen> m_screen;
};

QTEST_MAIN(WindowsVideoScreenTest)
#include "windows_video_screen_test.moc"
