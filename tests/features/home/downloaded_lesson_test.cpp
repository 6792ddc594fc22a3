/*
 * Runs the lesson video screen with the real player against a FakeService, covering two cases. In
 * the first, a completed download plays after the service is destroyed and the connectivity
 * monitor reports no connection. In the second, the screen's own button downloads the lesson. init
 * starts the client against the fake service and stores a token before each test. cleanup tears
 * down the screen, then client state, then the service. Downloads and playback run asynchronously,
 * so waits use waitUntil with long timeouts.
 */
#include "core/helper/connection_kind.h"
#include "core/media/lesson_playback.h"
#include "core/media/lesson_stream.h"
#include "core/network/local/cache/cache_helper.h"
#include "features/home/data/repo/lesson_downloads.h"
#include "features/home/presentation/screens/windows_video_screen.h"
#include "features/home/presentation/widgets/download_button.h"
#include "features/home/presentation/widgets/my_screen.h"
#include "support/await_task.h"
#include "support/fake_connectivity_monitor.h"
#include "support/fake_service.h"
#include "support/lesson_video_fixture.h"
#include "support/test_state.h"
#include "support/wait_until.h"

#include <QTest>
#include <memory>

using test_support::waitUntil;

// A downloaded lesson with the service gone and the machine offline: the video screen plays it
// from the student's downloads with the real player, to its end.
class DownloadedLessonTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        TestState::prepareApplication();
        // Skipped for the whole class, since both tests need the real player.
        if (!LessonVideoFixture::mediaAvailable()) {
            QSKIP("No media backend on this machine");
        }
    }
    void init() {
        m_fake = std::make_unique<FakeService>();
        TestState::startClient(m_fake->baseUrl(), TestState::json("{'lang':'ar','id':5}"));
        QString token = m_fake->service().issueToken(FakeService::kUsername);
        // Awaited so the token is cached before any screen asks the service for data.
        awaitTask(CacheHelper::save(QStringLiteral("token"), std::move(token)));
    }
    void cleanup() {
        m_screen.reset();
        TestState::reset();
        // The screen goes first while client state still exists, and the service goes last.
        m_fake.reset();
    }

    void aDownloadedLessonPlaysToItsEndWithNoNetwork() {
        LessonModel lesson;
        lesson.id = JsonNumber(LessonVideoFixture::kLessonId);
        lesson.name = LessonVideoFixture::kLessonName;
        VideoModel video;
        video.path = m_fake->service().origin() + QStringLiteral("/storage/videos/lesson.webm");
        LessonDownload* download = LessonDownloads::current()->download(lesson, video, {});
        QVERIFY(download != nullptr);
        // The offline part of the test starts only once the files are fully on disk.
        QVERIFY(waitUntil([&] { return download->isComplete(); }, 15000));

        // The service stops and the machine says it has no connection.
        m_fake.reset();
        FakeConnectivityMonitor::install(ConnectionKinds{ConnectionKind::None});

        // The screen is built after the service is gone and the machine is offline, so it can only
        // play from the downloaded files.
        m_screen = std::make_unique<WindowsVideoScreen>(lesson);
        m_screen->resize(800, 600);
        m_screen->show();
        QVERIFY(waitUntil([&] { return m_screen->playerPanel() != nullptr; }, 15000));
        LessonPlayback* playback = m_screen->playback();
        QVERIFY(playback != nullptr);
        // Waiting for either end keeps a failure from running into the full timeout; the next line
        // then tells the two apart.
        QVERIFY(waitUntil([&] { return playback->hasEnded() || playback->hasFailed(); }, 30000));
        QVERIFY(!playback->hasFailed());
        // A position past 5000 ms shows the video was played nearly through, not just opened.
        QVERIFY(playback->position() > 5000);
        QCOMPARE(playback->stream()->phase(), LessonStream::Phase::Complete);
    }

    // The video screen's own action downloads the lesson it plays and then says it is kept.
    void theVideoScreenDownloadsItsLesson() {
        LessonModel lesson;
        lesson.id = JsonNumber(LessonVideoFixture::kLessonId);
        lesson.name = LessonVideoFixture::kLessonName;
        m_screen = std::make_unique<WindowsVideoScreen>(lesson);
        m_screen->resize(600, 900);
        m_screen->show();
        QVERIFY(waitUntil([&] { return m_screen->downloadButton() != nullptr; }, 15000));
        DownloadButton* button = m_screen->downloadButton();
        QVERIFY(button->isVisible());
        // The accessible name is a localized prefix followed by the lesson name.
        QCOMPARE(button->accessibleName(), QStringLiteral("تحميل، ") + lesson.name.value());
        QTest::mouseClick(button, Qt::LeftButton);
        // The download is looked up by the lesson id as text.
        LessonDownload* download = LessonDownloads::current()->find(QStringLiteral("1001"));
        QVERIFY(download != nullptr);
        QVERIFY(waitUntil([&] { return download->isComplete(); }, 15000));
        // The button's text changes once the download completes.
        QCOMPARE(button->text(), QStringLiteral("تم التحميل"));
        // The wide layout is all video.
        m_screen->resize(1200, 600);
        // At 1200 wide the layout gives all its space to the video and hides the button.
        QVERIFY(waitUntil([&] { return !button->isVisible(); }, 2000));
    }

private:
    std::unique_ptr<FakeService> m_fake;
    std::unique_ptr<WindowsVideoScreen> m_screen;
};

QTEST_MAIN(DownloadedLessonTest)
#include "downloaded_lesson_test.moc"
