#include "core/helper/localization.h"
#include "core/media/display_inhibitor.h"
#include "core/media/lesson_playback.h"
#include "core/shared/widgets/circular_progress.h"
#include "core/style/app_size.h"
#include "features/home/presentation/widgets/my_screen.h"
#include "features/home/presentation/widgets/video_control_bar.h"
#include "features/home/presentation/widgets/video_surface.h"
#include "support/lesson_video_fixture.h"
#include "support/test_state.h"
#include "support/wait_until.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVideoFrame>
#include <QVideoSink>
#include "core/media/player_backend.h"

using namespace std::chrono_literals;

// A lesson over a network that drops, stalls and crawls: the fake service really cuts, refuses and
// throttles the video file, and the real media stack plays it.
class VideoRecoveryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        TestState::prepareApplication();
        if (!LessonVideoFixture::mediaAvailable()) {
            QSKIP("No media backend: GStreamer and Qt's GStreamer plugin are not installed here.");
        }
        // The demo lesson is smaller than what the player holds before its first picture, so it
        // is all in before it plays: a lesson to drop while it plays is made here, next to a copy
        // of the catalogue.
        const QDir folder(m_longFolder.path());
        QVERIFY(folder.mkpath(QStringLiteral("storage/videos")));
        QVERIFY(QFile::copy(QStringLiteral(ORVANE_DEMO_DATA_FILE),
                            folder.filePath(QStringLiteral("catalogue.json"))));
        m_longVideo = folder.filePath(QStringLiteral("storage/videos/lesson.webm"));
        if (LessonVideoFixture::encodeLesson(m_longVideo, kLongLessonSeconds)) {
            m_longLesson = folder.filePath(QStringLiteral("catalogue.json"));
        }
    }
    void init() {
        m_video = std::make_unique<LessonVideoFixture>();
        AppSize::setWindowSizeForTests(QSizeF(375, 768));
        // Short pauses and a short minute, so a whole outage fits in a test.
        LessonPlayback::setScheduleForTests({200ms, 4s, 3s});
    }
    void cleanup() { m_video.reset(); }

    void aLessonCutAtAThirdAndBackFiveSecondsLaterPlaysToTheEnd() {
        scriptCutAtAThird();
        // Long enough for the stream to starve: the pauses are short, the outage is not.
        LessonPlayback::setScheduleForTests({200ms, 20s, 3s});
        QVERIFY(m_video->open(QSize(1280, 720)));
        LessonPlayback* playback = m_video->panel()->playback();
        QSignalSpy recovered(playback, &LessonPlayback::recovered);
        QVERIFY(waitForTheCut());
        // From the cut on, every picture: none empty (a black box), none from before the
        // furthest one shown (the lesson's start flashing by).
        qint64 furthestMs = -1;
        QStringList wrongPictures;
        // Watches for this test only: the player hands over a last empty frame when it goes.
        const QObject watch;
        connect(m_video->panel()->surface()->videoSink(), &QVideoSink::videoFrameChanged, &watch,
                [&](const QVideoFrame& frame) {
                    if (!frame.isValid()) {
                        wrongPictures << QStringLiteral("an empty picture");
                        return;
                    }
                    const qint64 ms = frame.startTime() / 1000;
                    if (furthestMs >= 0 && ms + 500 < furthestMs) {
                        wrongPictures
                            << QStringLiteral("%1 ms after %2 ms").arg(ms).arg(furthestMs);
                    }
                    furthestMs = qMax(furthestMs, ms);
                });
        m_video->fake().service().refuseConnections(5s);
        throttleLesson(kPace);

        QTRY_VERIFY_WITH_TIMEOUT(playback->isReconnecting(), 15000);
        QTRY_VERIFY(m_video->panel()->loadingIndicator()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(playback->hasEnded(), 40000);
        QCOMPARE(recovered.size(), 1);
        QVERIFY(!playback->hasFailed());
        QVERIFY(!m_video->panel()->loadingIndicator()->isVisible());
        QVERIFY2(wrongPictures.isEmpty(), qPrintable(wrongPictures.join(QStringLiteral(", "))));
        // No byte of the lesson was fetched twice.
        QList<QPair<qint64, qint64>> served;
        for (const auto& range : m_video->fake().service().servedRanges()) {
            for (const auto& [first, end] : served) {
                QVERIFY2(range.first >= end || range.first + range.length <= first,
                         qPrintable(QStringLiteral("bytes %1+%2 served twice")
                                        .arg(range.first)
                                        .arg(range.length)));
            }
            served.append({range.first, range.first + range.length});
        }
        expectNoNewRecordOrReport();
    }

    void aLessonDroppedWhileItPlaysGoesOnFromThePositionReached() {
        if (m_longLesson.isEmpty()) {
            QSKIP("GStreamer's vp8enc or webmmux is missing: no longer lesson to drop.");
        }
        m_video.reset();
        m_video = std::make_unique<LessonVideoFixture>(m_longLesson);
        // Half as fast again as it plays: the player begins once it holds 2 MB, and the rest of
        // the file is still to come when it is dropped.
        const qint64 bytes = QFileInfo(m_longVideo).size();
        throttleLesson(bytes * 3 / 2 / kLongLessonSeconds);
        QVERIFY(m_video->open(QSize(1280, 720)));
        LessonPlayback* playback = m_video->panel()->playback();
        QSignalSpy recovered(playback, &LessonPlayback::recovered);
        QTRY_VERIFY_WITH_TIMEOUT(playback->position() >= 4000, 30000);
        QVERIFY(servedBytes() < bytes);

        LessonPlayback::setScheduleForTests({200ms, 20s, 3s});
        m_video->fake().service().refuseConnections(3s);
        QTRY_VERIFY_WITH_TIMEOUT(playback->isReconnecting(), 15000);
        const qint64 reached = playback->position();
        QVERIFY(reached >= 4000);
        // Where the player itself goes from now on: nothing between the start and the position
        // reached is played again.
        QList<qint64> replayed;
        const QObject watch;
        connect(m_video->player(), &PlayerBackend::positionChanged, &watch,
                [&replayed, reached](qint64 ms) {
                    if (ms > 1500 && ms < reached - 1500) {
                        replayed << ms;
                    }
                });
        // What was buffered plays on meanwhile; once it runs out, the indicator says so.
        QTRY_VERIFY(playback->position() >= reached + 500 ||
                    m_video->panel()->loadingIndicator()->isVisible());

        // Back by itself where it was, and soon: no replay of what was seen.
        QTRY_COMPARE_WITH_TIMEOUT(recovered.size(), 1, 30000);
        QVERIFY(playback->position() >= reached);
        QTRY_VERIFY_WITH_TIMEOUT(m_video->player()->position() >= reached + 1000, 15000);
        QTRY_VERIFY(playback->position() >= reached + 1000);
        QVERIFY2(replayed.isEmpty(),
                 qPrintable(QStringLiteral("played again from %1 ms, reached %2")
                                .arg(replayed.value(0))
                                .arg(reached)));
        // Playing on; on a slow machine the bytes may run out again for a moment.
        QTRY_VERIFY_WITH_TIMEOUT(!m_video->panel()->loadingIndicator()->isVisible(), 15000);
        QVERIFY(!playback->hasFailed());
        // The stream asked for the rest of the file, not the file again from its start.
        const QList<SeenRequest> asked =
            m_video->fake().requestsTo(QStringLiteral("/storage/videos/lesson.webm"));
        QVERIFY(asked.size() >= 2);
        QVERIFY(asked.constLast().header("Range").startsWith("bytes="));
        QVERIFY(!asked.constLast().header("Range").startsWith("bytes=0-"));
        expectNoNewRecordOrReport();
    }

    void aLessonThatNeverComesBackOffersTryAgainWhichPlaysOnFromThePositionReached() {
        scriptCutAtAThird();
        QVERIFY(m_video->open(QSize(1280, 720)));
        MyScreen* panel = m_video->panel();
        LessonPlayback* playback = panel->playback();
        QVERIFY(waitForTheCut());
        // Every new connection is dropped unanswered, and the open ones go too.
        ScriptedReply dropped;
        dropped.dropConnection = true;
        m_video->fake().service().script(QStringLiteral("storage"), dropped);
        m_video->fake().service().refuseConnections(100ms);

        QTRY_VERIFY_WITH_TIMEOUT(playback->hasFailed(), 30000);
        QTRY_VERIFY(panel->findChild<QLabel*>(QStringLiteral("videoFailed"))->isVisible());
        QPushButton* tryAgain = panel->tryAgainButton();
        QVERIFY(tryAgain->isVisible());
        QVERIFY(!tryAgain->accessibleName().isEmpty());
        QVERIFY(tryAgain->focusPolicy() & Qt::TabFocus);
        QVERIFY(!panel->loadingIndicator()->isVisible());
        // Nothing plays, and the control says so.
        QCOMPARE(panel->controlBar()->playButton()->accessibleName(),
                 Localization::text(QStringLiteral("video.play")));
        QVERIFY(!playback->displayInhibitor()->isActive());
        const qint64 reached = playback->position();

        m_video->fake().service().unscript(QStringLiteral("storage"));
        tryAgain->setFocus();
        QTest::keyClick(tryAgain, Qt::Key_Space);
        QTRY_VERIFY(!tryAgain->isVisible());
        QVERIFY(!playback->hasFailed());
        QVERIFY(playback->position() >= reached);
        QTRY_VERIFY_WITH_TIMEOUT(playback->hasEnded(), 30000);
        expectNoNewRecordOrReport();
    }

    void aSlowLessonShowsTheIndicatorUntilItsFirstPicture() {
        throttleLesson(12000);
        QVERIFY(m_video->open(QSize(1280, 720)));
        MyScreen* panel = m_video->panel();
        CircularProgress* indicator = panel->loadingIndicator();
        QTRY_VERIFY(indicator->isVisible());
        QVERIFY(!indicator->accessibleName().isEmpty());
        QCOMPARE(panel->surface()->framesReceived(), 0);
        QTest::qWait(1500);
        // Still nothing to show after a while: still the indicator, no failure.
        if (panel->surface()->framesReceived() == 0) {
            QVERIFY(indicator->isVisible());
        }
        QVERIFY(!panel->playback()->hasFailed());
        QTRY_VERIFY_WITH_TIMEOUT(panel->surface()->framesReceived() > 0, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!indicator->isVisible(), 30000);
        // Slow is not broken: the stream was never given up or reopened.
        QVERIFY(!panel->playback()->hasFailed());
        QCOMPARE(m_video->fake().requestsTo(QStringLiteral("/storage/videos/lesson.webm")).size(),
                 1);
    }

    // Bytes slower than the lesson plays: the indicator from the open to the first picture and
    // whenever the picture stands still while play is wanted, and the clock never runs ahead of
    // the picture (read from the frames the player hands over, not from the label).
    void aThrottledLessonWaitsWithTheIndicatorAndTheClockNeverPassesThePicture() {
        throttleLesson(kLessonBytes / kLessonSeconds / 2);
        QVERIFY(m_video->open(QSize(1280, 720)));
        MyScreen* panel = m_video->panel();
        LessonPlayback* playback = panel->playback();
        qint64 shownMs = -1;
        QElapsedTimer still;
        still.start();
        // Watches for this test only: the player hands over a last empty frame when it goes.
        const QObject watch;
        connect(panel->surface()->videoSink(), &QVideoSink::videoFrameChanged, &watch,
                [&](const QVideoFrame& frame) {
                    if (frame.isValid() && frame.startTime() >= 0 &&
                        frame.startTime() / 1000 != shownMs) {
                        shownMs = frame.startTime() / 1000;
                        still.restart();
                    }
                });
        QElapsedTimer clock;
        clock.start();
        while (!playback->hasEnded() && clock.elapsed() < 60000) {
            QTest::qWait(50);
            const bool indicator = panel->loadingIndicator()->isVisible();
            if (shownMs < 0) {
                QVERIFY2(indicator, qPrintable(QStringLiteral("no indicator before the first "
                                                              "picture (phase %1, waiting %2)")
                                                   .arg(int(playback->phase()))
                                                   .arg(playback->isWaiting())));
                continue;
            }
            QVERIFY2(playback->position() <= shownMs + 600,
                     qPrintable(QStringLiteral("the clock at %1 ms over the picture at %2 ms")
                                    .arg(playback->position())
                                    .arg(shownMs)));
            if (playback->isPlayRequested() && still.elapsed() > 1500 &&
                shownMs < playback->duration() - 500) {
                QVERIFY2(indicator, qPrintable(QStringLiteral("the picture at %1 ms stands "
                                                              "still without the indicator")
                                                   .arg(shownMs)));
            }
        }
        QVERIFY(playback->hasEnded());
        QVERIFY(!playback->hasFailed());
    }

    // The player drops a seek made before it knows the media can seek, which a slow network (or
    // a slow machine) stretches out: the seek is made once it can.
    void aSeekAskedForWhileTheLessonLoadsIsMadeOnceItCanSeek() {
        throttleLesson(kLessonBytes / 4);
        QVERIFY(m_video->open(QSize(1280, 720)));
        LessonPlayback* playback = m_video->panel()->playback();
        const PlayerBackend* player = playback->backend();
        playback->pause();
        QVERIFY(!player->isSeekable());
        playback->seekTo(3000);
        QCOMPARE(playback->position(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(player->isSeekable(), 20000);
        QTRY_VERIFY(qAbs(player->position() - 3000) < 300);
        QVERIFY(!playback->hasFailed());
    }

private:
    static constexpr qint64 kLessonSeconds = 6;
    // The committed demo video, next to the service's data file.
    static qint64 lessonBytes() {
        return QFileInfo(QFileInfo(QStringLiteral(ORVANE_DEMO_DATA_FILE)).dir(),
                         QStringLiteral("storage/videos/lesson.webm"))
            .size();
    }
    static inline const qint64 kLessonBytes = lessonBytes();

    // A little faster than the lesson plays.
    static inline const qint64 kPace = kLessonBytes * 12 / 10 / kLessonSeconds;

    // Sends the lesson at that pace and cuts the connection a third of the way into the file.
    void scriptCutAtAThird() {
        ScriptedReply cut;
        cut.bytesPerSecond = kPace;
        cut.closeAfterBodyBytes = kLessonBytes / 3;
        m_video->fake().service().script(QStringLiteral("storage"), cut);
    }
    // Whether the player has had that third.
    bool waitForTheCut() {
        return test_support::waitUntil([this] { return servedBytes() >= kLessonBytes / 3; }, 20000);
    }

    void throttleLesson(qint64 bytesPerSecond) {
        ScriptedReply slow;
        slow.bytesPerSecond = bytesPerSecond;
        m_video->fake().service().script(QStringLiteral("storage"), slow);
    }

    void expectNoNewRecordOrReport() {
        QCOMPARE(m_video->fake()
                     .requestsTo(QStringLiteral("/api/v1/materials/lesson/video/1001"))
                     .size(),
                 1);
        QCOMPARE(m_video->fake().requestsTo(QStringLiteral("/api/v1/lessons/progress")).size(), 0);
    }

    static constexpr int kLongLessonSeconds = 20;
    QTemporaryDir m_longFolder;
    QString m_longVideo;
    // The catalogue whose lesson is the longer one; empty where it could not be made.
    QString m_longLesson;

    // The lesson's bytes that the service has sent so far.
    qint64 servedBytes() {
        qint64 bytes = 0;
        for (const auto& range : m_video->fake().service().servedRanges()) {
            bytes += range.length;
        }
        return bytes;
    }

    std::unique_ptr<LessonVideoFixture> m_video;
};

QTEST_MAIN(VideoRecoveryTest)
#include "video_recovery_test.moc"
