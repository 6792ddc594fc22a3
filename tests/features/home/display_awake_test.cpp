/*
 * Checks, on a private session bus, that lesson playback holds a display-sleep inhibition while
 * the video plays and gives it back when it stops. Each test gets a fresh LessonVideoFixture from
 * init, which cleanup drops. Each test also builds a FakeDesktop offering the services named by a
 * bitmask. The fake reports how many inhibitions are held and released, and keeps each request
 * with its service, reason, flags and application name. Tests drive playback through the panel's
 * playback object and use QTRY macros to wait for those counts to settle.
 */
#include "core/helper/localization.h"
#include "core/media/display_inhibitor.h"
#include "core/style/app_size.h"
#include "support/fake_desktop.h"
#include "support/lesson_video_fixture.h"
#include "support/log_capture.h"
#include "support/test_state.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QTest>

// The display is kept awake while a lesson plays, and only then: on a private session bus, with
// the desktop's services faked by the test, and the real player playing the demo video.
class DisplayAwakeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        TestState::prepareApplication();
        // The screen saver check later expects this display name as the inhibition's application
        // name.
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Orvane"));
        // The faked desktop services are reached over the session bus, so without one nothing
        // could be observed.
        QVERIFY2(QDBusConnection::sessionBus().isConnected(),
                 "run under a private session bus (tests/support/run_test.sh bus)");
        if (!LessonVideoFixture::mediaAvailable()) {
            QSKIP("No media backend: GStreamer and Qt's GStreamer plugin are not installed here.");
        }
    }
    void init() {
        m_video = std::make_unique<LessonVideoFixture>();
        // A fixed window size gives every test the same layout.
        AppSize::setWindowSizeForTests(QSizeF(375, 768));
    }
    void cleanup() { m_video.reset(); }

    void heldWhilePlayingAndGivenBackOtherwise_data() {
        QTest::addColumn<int>("services");
        QTest::addColumn<int>("expected");
        // When both services are offered the portal is chosen; expected is the single service that
        // every recorded inhibition must name.
        QTest::newRow("portal preferred")
            << (FakeDesktop::Portal | FakeDesktop::ScreenSaver) << int(FakeDesktop::Portal);
        QTest::newRow("screen saver without a portal")
            << int(FakeDesktop::ScreenSaver) << int(FakeDesktop::ScreenSaver);
    }
    void heldWhilePlayingAndGivenBackOtherwise() {
        QFETCH(int, services);
        QFETCH(int, expected);
        FakeDesktop desktop(services);
        QVERIFY(m_video->openPlaying(QSize(1280, 720)));
        const PlayerBackend* player = m_video->player();

        QTRY_COMPARE(desktop.held(), 1);
        // The pause lets any duplicate request arrive before the count is checked, so exactly one
        // is proven.
        QTest::qWait(200);
        QCOMPARE(desktop.inhibitions().size(), 1);
        const FakeDesktop::Inhibition first = desktop.inhibitions().constFirst();
        QCOMPARE(first.reason, Localization::text(QStringLiteral("video.keep_awake")));
        if (expected == FakeDesktop::Portal) {
            QCOMPARE(first.flags, 8U);  // idle
        } else {
            QCOMPARE(first.applicationOrWindow, QStringLiteral("Orvane"));
        }

        // Pausing gives the inhibition back; released() counts releases over the whole test.
        m_video->panel()->playback()->pause();
        QTRY_COMPARE(desktop.held(), 0);
        QCOMPARE(desktop.released(), 1);

        // Playing again sends a new request, so the list grows to two rather than the first being
        // reused.
        m_video->panel()->playback()->play();
        QTRY_COMPARE(desktop.held(), 1);
        QCOMPARE(desktop.inhibitions().size(), 2);

        // The end of the media gives it back. (Played to the end: the video is 6 s long.)
        QTRY_COMPARE_WITH_TIMEOUT(player->status(), PlayerBackend::Status::EndOfMedia, 10000);
        QTRY_COMPARE(desktop.held(), 0);

        // So does closing the screen while the video plays.
        m_video->panel()->playback()->play();
        QTRY_COMPARE(desktop.held(), 1);
        m_video->close();
        QTRY_COMPARE(desktop.held(), 0);
        // Three releases in all: the pause, the end of the media and the close.
        QCOMPARE(desktop.released(), 3);
        for (const FakeDesktop::Inhibition& each : desktop.inhibitions()) {
            QCOMPARE(int(each.service), expected);
        }
    }

    void aVideoThatFailsGivesTheDisplayBack() {
        FakeDesktop desktop(FakeDesktop::ScreenSaver);
        // No file exists at this path on the fake service, so loading fails.
        m_video->serveVideoAt(m_video->fake().service().origin() +
                              QStringLiteral("/storage/videos/none.webm"));
        QVERIFY(m_video->open(QSize(800, 800)));
        QTRY_VERIFY_WITH_TIMEOUT(m_video->panel()->playback()->hasFailed(), 5000);
        QTRY_COMPARE(desktop.held(), 0);
        // Asked for as playback was requested, given back on the failure.
        QCOMPARE(desktop.inhibitions().size(), 1);
        QCOMPARE(desktop.released(), 1);
        // After a further wait, nothing has asked for the display again following the failure.
        QTest::qWait(300);
        QCOMPARE(desktop.held(), 0);
        QVERIFY(!m_video->panel()->playback()->displayInhibitor()->isActive());
    }

    void withoutAnyServiceTheVideoPlaysAndTheLogSaysSoOnce() {
        // A bitmask of 0 offers no service at all.
        FakeDesktop desktop(0);
        LogCapture log;
        QVERIFY(m_video->openPlaying(QSize(1280, 720)));
        const PlayerBackend* player = m_video->player();
        m_video->panel()->playback()->pause();
        QTRY_COMPARE(player->state(), PlayerBackend::State::Paused);
        m_video->panel()->playback()->play();
        // A position that advances shows that playback really continues without any inhibition.
        const qint64 before = player->position();
        QTRY_VERIFY(player->position() > before + 300);
        QCOMPARE(player->state(), PlayerBackend::State::Playing);
        QVERIFY(!m_video->panel()->playback()->hasFailed());
        // Play was requested twice, by openPlaying and after the pause, yet the notice must be
        // logged exactly once.
        int lines = 0;
        for (const QString& line : log.lines()) {
            lines += line.contains(QStringLiteral("The display may sleep")) ? 1 : 0;
        }
        QCOMPARE(lines, 1);
        QVERIFY(desktop.inhibitions().isEmpty());
    }

private:
    std::unique_ptr<LessonVideoFixture> m_video;
};

QTEST_MAIN(DisplayAwakeTest)
#include "display_awake_test.moc"
