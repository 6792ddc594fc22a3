#include "core/helper/media_facility.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/style/app_size.h"
#include "features/home/presentation/controllers/home_cubit.h"
#include "features/home/presentation/screens/windows_video_screen.h"
#include "features/home/presentation/widgets/my_screen.h"
#include "features/home/presentation/widgets/video_surface.h"
#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/test_state.h"

#include <QMediaPlayer>
#include <QTest>

#define QJ(text) TestState::json(text)

// The committed demo video, fetched by the screen's own holder and played from the fake service
// over TLS, offscreen, through the real media stack.
class VideoPlaybackTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        TestState::prepareApplication();
        AppSize::setWindowSizeForTests(QSizeF(375, 768));
        MediaFacility::ready();
        QMediaPlayer probe;
        if (!probe.isAvailable()) {
            QSKIP(
                "No media backend: GStreamer and Qt's GStreamer plugin are not installed here "
                "(scripts/setup installs them).");
        }
    }
    void init() {
        m_fake = std::make_unique<FakeService>();
        TestState::startClient(m_fake->baseUrl(), QJ("{'lang':'ar'}"));
        QString token = m_fake->service().issueToken(FakeService::kUsername);
        awaitTask(CacheHelper::save(QStringLiteral("token"), std::move(token)));
    }
    void cleanup() {
        TestState::reset();
        m_fake.reset();
    }

    void theLessonVideoPlaysAndItsPositionAdvances() {
        LessonModel lesson;
        lesson.id = qint64(1001);
        lesson.name = QStringLiteral("مقدمة في المعادلات");
        WindowsVideoScreen screen(lesson);
        screen.resize(640, 360);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));

        QTRY_VERIFY(screen.playerPanel() != nullptr);
        MyScreen* panel = screen.playerPanel();
        const QString expected = m_fake->service().origin() + "/storage/videos/lesson.webm";
        QCOMPARE(panel->url(), expected);
        QMediaPlayer* player = panel->player();
        QTRY_COMPARE_WITH_TIMEOUT(player->playbackState(), QMediaPlayer::PlayingState, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(player->mediaStatus() == QMediaPlayer::BufferedMedia ||
                                     player->mediaStatus() == QMediaPlayer::LoadedMedia,
                                 5000);
        QCOMPARE(player->error(), QMediaPlayer::NoError);
        QVERIFY(!panel->hasFailed());
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0, 5000);
        const qint64 first = player->position();
        QTRY_VERIFY_WITH_TIMEOUT(player->position() >= first + 500, 5000);
        QVERIFY(player->duration() > 5000);
        QVERIFY(panel->surface()->framesReceived() > 0);
        QVERIFY(!m_fake->requestsTo(QStringLiteral("/storage/videos/lesson.webm")).isEmpty());

        // The right arrow seeks 5 s on: the service answers the byte range the player asks for.
        const qint64 before = player->position();
        QTest::keyClick(&screen, Qt::Key_Right);
        QTRY_VERIFY_WITH_TIMEOUT(player->position() >= before + 4000, 3000);
        QVERIFY(!panel->hasFailed());
    }

private:
    std::unique_ptr<FakeService> m_fake;
};

QTEST_MAIN(VideoPlaybackTest)
#include "video_playback_test.moc"
