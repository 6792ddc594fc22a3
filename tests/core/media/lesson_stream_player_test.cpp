/*
 * Plays lesson videos through LessonStream with the real QMediaPlayer. initTestCase loads a WebM
 * from the demo data and, when ffmpeg is present, encodes two MP4 variants into m_files, keyed by
 * the same names as the data rows. Each row gets a fresh fake service and cache folder. The row
 * serves its file and plays the stream's loopback URL, counting valid frames through a QVideoSink.
 * It seeks forward, then makes the service refuse connections and seeks back, so the frames that
 * follow can only come from the cache.
 */
#include "core/media/lesson_cache_file.h"
#include "core/media/lesson_stream.h"
#include "core/media/media_facility.h"
#include "support/fake_service.h"
#include "support/test_state.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>
#include <memory>

using test_support::waitUntil;

// The real player (QMediaPlayer over GStreamer) plays lessons through the loopback address of a
// LessonStream fed by the fake service: WebM, MP4 with its index first (fast start) and MP4 with
// its index at the end. Seeking forward works in each, and seeking back into what was played
// plays from the cache while the service refuses every connection.
class LessonStreamPlayerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        TestState::prepareApplication();
        // The media setup runs before the probe player is made. With no backend, every test in the
        // class is skipped.
        MediaFacility::ready();
        QMediaPlayer probe;
        if (!probe.isAvailable()) {
            QSKIP("No media backend: GStreamer and Qt's GStreamer plugin are not installed here");
        }
        QVERIFY(m_videos.isValid());
        QFile webm(QFileInfo(QStringLiteral(ORVANE_DEMO_DATA_FILE))
                       .dir()
                       .filePath(QStringLiteral("storage/videos/lesson.webm")));
        QVERIFY(webm.open(QIODevice::ReadOnly));
        m_files[QStringLiteral("webm")] = webm.readAll();
        // H.264 in MP4, eight seconds, a key frame each second: once with the index first, once
        // with it at the end, as encoders write it unless told otherwise.
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) {
            // Without ffmpeg only the WebM row runs. The MP4 rows skip themselves because their
            // keys are absent from m_files.
            return;
        }
        // "-g 25" at 25 frames per second puts a key frame every second. The 8-second length
        // comfortably passes the duration check of at least 5500 ms.
        for (const bool fastStart : {true, false}) {
            const QString out = m_videos.filePath(fastStart ? QStringLiteral("fast.mp4")
                                                            : QStringLiteral("end.mp4"));
            QStringList arguments = {QStringLiteral("-hide_banner"),
                                     QStringLiteral("-loglevel"),
                                     QStringLiteral("error"),
                                     QStringLiteral("-y"),
                                     QStringLiteral("-f"),
                                     QStringLiteral("lavfi"),
                                     QStringLiteral("-i"),
                                     QStringLiteral("testsrc=size=320x240:rate=25:duration=8"),
                                     QStringLiteral("-c:v"),
                                     QStringLiteral("libx264"),
                                     QStringLiteral("-preset"),
                                     QStringLiteral("ultrafast"),
                                     QStringLiteral("-g"),
                                     QStringLiteral("25"),
                                     QStringLiteral("-pix_fmt"),
                                     QStringLiteral("yuv420p")};
            if (fastStart) {
                arguments << QStringLiteral("-movflags") << QStringLiteral("+faststart");
            }
            arguments << out;
            QProcess ffmpeg;
            ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
            if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
                // A failed encode leaves its key out of m_files, so that row is skipped instead of
                // failing.
                continue;
            }
            QFile made(out);
            QVERIFY(made.open(QIODevice::ReadOnly));
            m_files[fastStart ? QStringLiteral("mp4 fast start")
                              : QStringLiteral("mp4 index at end")] = made.readAll();
        }
    }
    void init() {
        // A new service per test, so refused connections and recorded ranges never carry over
        // between rows.
        m_fake = std::make_unique<FakeService>();
        TestState::startClient(m_fake->baseUrl());
        m_cache = std::make_unique<QTemporaryDir>();
    }
    void cleanup() {
        // The player goes first, then the stream it reads from, then the service the stream
        // fetches from, so none of them outlives what it uses.
        m_player.reset();
        m_stream.reset();
        TestState::reset();
        m_fake.reset();
        m_cache.reset();
    }

    void seekingThroughTheLoopbackSource_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        QTest::newRow("webm") << QStringLiteral("webm") << QStringLiteral("/storage/videos/a.webm");
        QTest::newRow("mp4 fast start")
            << QStringLiteral("mp4 fast start") << QStringLiteral("/storage/videos/fast.mp4");
        QTest::newRow("mp4 index at end")
            << QStringLiteral("mp4 index at end") << QStringLiteral("/storage/videos/end.mp4");
    }
    void seekingThroughTheLoopbackSource() {
        QFETCH(QString, kind);
        QFETCH(QString, path);
        if (!m_files.contains(kind)) {
            QSKIP("ffmpeg could not make this file here");
        }
        // Serves the row's bytes at the row's path, which the stream's URL then points to.
        m_fake->service().replaceFile(path, m_files[kind]);
        m_stream = std::make_unique<LessonStream>(m_fake->service().origin() + path, nullptr,
                                                  m_cache->path());
        m_player = std::make_unique<QMediaPlayer>();
        QVideoSink sink;
        qint64 frames = 0;
        // Counts only valid frames. The counter is a local captured by reference, so frames shows
        // progress even when the position alone would not.
        connect(&sink, &QVideoSink::videoFrameChanged, this, [&frames](const QVideoFrame& frame) {
            if (frame.isValid()) {
                ++frames;
            }
        });
        m_player->setVideoSink(&sink);
        m_player->setSource(m_stream->playerUrl());
        m_player->play();
        // Playing 1.5 s first gets that part of the file into the cache before the later seek
        // back.
        QVERIFY2(waitUntil([&] { return m_player->position() >= 1500; }, 20000),
                 qPrintable(m_player->errorString()));
        QVERIFY(frames > 0);
        QVERIFY(m_player->isSeekable());
        QVERIFY(m_player->duration() >= 5500);

        // Forward, to a place the player has not read yet.
        m_player->setPosition(4000);
        // Progress needs both the target position and more than five new frames, so a position
        // reported without decoding does not pass.
        const qint64 beforeForward = frames;
        QVERIFY2(
            waitUntil([&] { return m_player->position() >= 4000 && frames > beforeForward + 5; },
                      10000),
            qPrintable(QStringLiteral("at %1 ms").arg(m_player->position())));

        // Back into what was played, with the service gone: it plays from the cache.
        m_fake->service().refuseConnections(std::chrono::milliseconds(60000));
        // With the old records cleared, any range served from here on would show up in the final
        // check.
        m_fake->service().clearServedRanges();
        m_player->setPosition(1000);
        // Waits until the seek has taken effect before recording where playback landed.
        QVERIFY(waitUntil([&] { return m_player->position() < 3000; }, 5000));
        const qint64 beforeBack = frames;
        const qint64 landed = m_player->position();
        QVERIFY2(
            waitUntil(
                [&] { return m_player->position() >= landed + 1000 && frames > beforeBack + 10; },
                10000),
            qPrintable(QStringLiteral("at %1 ms").arg(m_player->position())));
        // The seek must land near 1000 ms, not restart at 0.
        QVERIFY(landed >= 500);
        QVERIFY(m_stream->phase() != LessonStream::Phase::Failed);
        // An empty list proves that nothing after the seek back was fetched from the service.
        QVERIFY(m_fake->service().servedRanges().isEmpty());
        QCOMPARE(m_player->error(), QMediaPlayer::NoError);
    }

private:
    QTemporaryDir m_videos;
    QHash<QString, QByteArray> m_files;
    std::unique_ptr<FakeService> m_fake;
    std::unique_ptr<QTemporaryDir> m_cache;
    std::unique_ptr<LessonStream> m_stream;
    std::unique_ptr<QMediaPlayer> m_player;
};

QTEST_MAIN(LessonStreamPlayerTest)
#include "lesson_stream_player_test.moc"
