#include "features/home/data/repo/lesson_downloads.h"
#include "core/media/byte_ranges.h"
#include "core/media/lesson_cache.h"
#include "core/media/lesson_cache_file.h"
#include "core/media/lesson_stream.h"
#include "core/network/local/cache/user_data_folder.h"
#include "features/home/data/repo/sign_out_cleanup.h"
#include "support/fake_service.h"
#include "support/test_state.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

#include <unistd.h>

using test_support::waitUntil;

namespace {

const QString kLessonPath = QStringLiteral("/storage/videos/lesson.webm");
const QString kLessonId = QStringLiteral("1001");

QByteArray demoLesson() {
    QFile file(QFileInfo(QStringLiteral(ORVANE_DEMO_DATA_FILE))
                   .dir()
                   .filePath(QStringLiteral("storage/videos/lesson.webm")));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A small tmpfs at `path` (root only), so that a full disk is a real full disk.
bool mountSmallDisk(const QString& path, const QString& size) {
    if (::geteuid() != 0) {
        return false;
    }
    return QProcess::execute(QStringLiteral("mount"),
                             {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                              QStringLiteral("size=") + size, QStringLiteral("tmpfs"), path}) == 0;
}

bool resizeSmallDisk(const QString& path, const QString& size) {
    return QProcess::execute(
               QStringLiteral("mount"),
               {QStringLiteral("-o"), QStringLiteral("remount,size=") + size, path}) == 0;
}

void unmountSmallDisk(const QString& path) {
    QProcess::execute(QStringLiteral("umount"), {path});
}

// Takes every free byte of the disk that holds `path`.
void fillDisk(const QString& path) {
    QFile filler(QDir(path).filePath(QStringLiteral("filler")));
    filler.open(QIODevice::WriteOnly);
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
}

}  // namespace

// Downloads against the fake service over real loopback HTTPS, into real folders (and a real
// small disk where the test may mount one); what is on disk is compared with the service's file.
class LessonDownloadsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        TestState::prepareApplication();
        m_lesson = demoLesson();
        QVERIFY(m_lesson.size() > 200000);
    }
    void init() {
        m_fake = std::make_unique<FakeService>();
        TestState::startClient(m_fake->baseUrl());
        m_folders = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folders->isValid());
        m_downloadsFolder = m_folders->filePath(QStringLiteral("downloads"));
        m_cacheFolder = m_folders->filePath(QStringLiteral("cache"));
    }
    void cleanup() {
        m_downloads.reset();
        TestState::reset();
        m_fake.reset();
        if (!m_mounted.isEmpty()) {
            unmountSmallDisk(m_mounted);
            m_mounted.clear();
        }
        m_folders.reset();
    }

    // Cut replies, the service away for a while and a restart of the program halfway: the download
    // waits, goes on by itself from the bytes it has, and ends with the service's file, no byte
    // asked for twice; its record says what the lesson is and where it sits.
    void aCutDownloadGoesOnAfterARestartAndNothingIsFetchedTwice() {
        ScriptedReply slowAndCut;
        slowAndCut.bytesPerSecond = 150000;
        slowAndCut.closeAfterBodyBytes = 40000;
        m_fake->service().script(QStringLiteral("storage"), slowAndCut);
        openDownloads();
        LessonDownload* download = m_downloads->download(lesson(), video(), place());
        QVERIFY(download != nullptr);
        QVERIFY(waitUntil([&] { return download->bytes() >= 100000; }, 10000));
        QVERIFY(!download->isComplete());
        // The service goes away: the download waits.
        m_fake->service().refuseConnections(std::chrono::milliseconds(2000));
        QVERIFY(
            waitUntil([&] { return download->state() == LessonDownload::State::Waiting; }, 5000));

        // Meanwhile the program closes and starts again.
        m_downloads.reset();
        m_fake->service().unscript(QStringLiteral("storage"));
        openDownloads();
        download = m_downloads->find(kLessonId);
        QVERIFY(download != nullptr);
        QVERIFY(download->bytes() >= 100000);
        QVERIFY(waitUntil([&] { return download->isComplete(); }, 15000));
        QCOMPARE(download->length(), qint64(m_lesson.size()));
        QCOMPARE(download->percent(), 100);
        QVERIFY(downloadedBytes() == m_lesson);
        verifyNothingServedTwice();

        // What the record keeps comes back with the next start.
        m_downloads.reset();
        openDownloads();
        download = m_downloads->find(kLessonId);
        QVERIFY(download != nullptr);
        QVERIFY(download->isComplete());
        QCOMPARE(download->name(), QStringLiteral("Fractions"));
        QCOMPARE(download->place().subject, QStringLiteral("Maths"));
        QCOMPARE(download->place().unit, QStringLiteral("Unit 2"));
        QCOMPARE(download->source(), lessonUrl());
        QCOMPARE(QFileInfo(QDir(download->folder()).filePath(LessonDownload::kRecordName))
                         .permissions() &
                     (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }

    // Bytes of the lesson that the lesson cache holds (it was watched halfway) are copied.
    void whatTheLessonCacheHoldsIsNotFetchedAgain() {
        {
            LessonStream watched(lessonUrl(), nullptr, m_cacheFolder);
            LessonStream::Timing timing;
            timing.readAheadBytes = 120000;
            watched.setTiming(timing);
            QVERIFY(
                waitUntil([&] { return watched.cacheFile()->recordedBytes() >= 120000; }, 10000));
            QTest::qWait(200);
        }
        m_fake->service().clearServedRanges();
        openDownloads();
        LessonDownload* download = m_downloads->download(lesson(), video(), place());
        QVERIFY(waitUntil([&] { return download->isComplete(); }, 15000));
        QVERIFY(downloadedBytes() == m_lesson);
        const auto served = m_fake->service().servedRanges();
        QVERIFY(!served.isEmpty());
        for (const auto& range : served) {
            QVERIFY2(range.first >= 120000, qPrintable(QString::number(range.first)));
        }
        verifyNothingServedTwice();
    }

    // Cancelling removes what was fetched, and nothing more is asked for.
    void cancellingRemovesThePartialLesson() {
        ScriptedReply slow;
        slow.bytesPerSecond = 50000;
        m_fake->service().script(QStringLiteral("storage"), slow);
        openDownloads();
        LessonDownload* download = m_downloads->download(lesson(), video(), place());
        QVERIFY(waitUntil([&] { return download->bytes() > 0; }, 10000));
        const QString folder = download->folder();
        QVERIFY(QFileInfo::exists(folder));
        QVERIFY(m_downloads->remove(kLessonId));
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(m_downloads->find(kLessonId) == nullptr);
        QTest::qWait(300);
        const int requests = int(m_fake->requestsTo(kLessonPath).size());
        QTest::qWait(700);
        QCOMPARE(int(m_fake->requestsTo(kLessonPath).size()), requests);
        QVERIFY(!QFileInfo::exists(folder));
    }

    // At most two fetch at once; the third waits its turn and then completes.
    void theManagerBoundsTheDownloadsUnderWay() {
        ScriptedReply slow;
        slow.bytesPerSecond = 200000;
        m_fake->service().script(QStringLiteral("storage"), slow);
        openDownloads();
        QList<LessonDownload*> asked;
        for (int i = 0; i < 3; ++i) {
            LessonModel each = lesson();
            each.id = JsonNumber(qint64(2000 + i));
            asked << m_downloads->download(each, video(), place());
        }
        QVERIFY(asked[2] != nullptr);
        QTest::qWait(300);
        QCOMPARE(asked[2]->state(), LessonDownload::State::Queued);
        QVERIFY(asked[0]->state() == LessonDownload::State::Downloading || asked[0]->isComplete());
        m_fake->service().unscript(QStringLiteral("storage"));
        QVERIFY(waitUntil(
            [&] {
                return std::all_of(asked.begin(), asked.end(),
                                   [](LessonDownload* each) { return each->isComplete(); });
            },
            20000));
    }

    // A lesson that does not fit is not started and says what it needs; once there is room it
    // goes on. A disk that fills up under way stops the download with what it wrote kept and
    // recorded truly; once there is room again it completes from there.
    void aDiskTooSmallOrFillingUpStopsCleanlyAndGoesOnWithRoom() {
        m_mounted = m_folders->filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(m_mounted));
        if (!mountSmallDisk(m_mounted, QStringLiteral("192k"))) {
            m_mounted.clear();
            QSKIP("A small disk cannot be mounted here (needs root)");
        }
        m_downloadsFolder = m_mounted;
        ScriptedReply slow;
        slow.bytesPerSecond = 100000;
        m_fake->service().script(QStringLiteral("storage"), slow);
        LessonDownloads::Bounds bounds;
        bounds.spareBytes = 0;
        openDownloads(bounds);
        LessonDownload* download = m_downloads->download(lesson(), video(), place());
        QVERIFY(
            waitUntil([&] { return download->state() == LessonDownload::State::NoRoom; }, 10000));
        QCOMPARE(download->neededBytes() + download->bytes(), qint64(m_lesson.size()));
        QVERIFY(download->freeBytes() < download->neededBytes());
        verifyKeptBytesAreTheService();

        // Room enough for the lesson, then another program takes it all while it comes.
        QVERIFY(resizeSmallDisk(m_mounted, QStringLiteral("2m")));
        m_downloads->resume(kLessonId);
        QVERIFY(waitUntil([&] { return download->bytes() >= 30000; }, 10000));
        fillDisk(m_mounted);
        QVERIFY(
            waitUntil([&] { return download->state() == LessonDownload::State::DiskFull; }, 10000));
        QVERIFY(!download->isComplete());
        QTest::qWait(100);
        verifyKeptBytesAreTheService(30000);

        QFile::remove(QDir(m_mounted).filePath(QStringLiteral("filler")));
        m_fake->service().unscript(QStringLiteral("storage"));
        m_downloads->resume(kLessonId);
        QVERIFY(waitUntil([&] { return download->isComplete(); }, 15000));
        QVERIFY(downloadedBytes() == m_lesson);
    }

    // Signing out removes the student's downloads, a download under way included.
    void signingOutRemovesTheDownloads() {
        TestState::startClient(m_fake->baseUrl(), TestState::json("{'id':42}"));
        ScriptedReply slow;
        slow.bytesPerSecond = 50000;
        m_fake->service().script(QStringLiteral("storage"), slow);
        LessonDownloads* downloads = LessonDownloads::current();
        QVERIFY(downloads != nullptr);
        QVERIFY(downloads->folder().startsWith(UserDataFolder::current()));
        LessonDownload* download = downloads->download(lesson(), video(), place());
        QVERIFY(waitUntil([&] { return download->bytes() > 0; }, 10000));
        const QString folder = downloads->folder();
        QVERIFY(QFileInfo::exists(folder));

        QVERIFY(SignOutCleanup::removeLocalData());
        QVERIFY(!LessonDownloads::isOpen());
        QVERIFY(!QFileInfo::exists(folder));
        QTest::qWait(500);
        QVERIFY(!QFileInfo::exists(folder));
    }

private:
    QString lessonUrl() const { return m_fake->service().origin() + kLessonPath; }
    static LessonModel lesson() {
        LessonModel model;
        model.id = JsonNumber(qint64(1001));
        model.name = QStringLiteral("Fractions");
        model.progress = false;
        return model;
    }
    VideoModel video() const {
        VideoModel model;
        model.id = JsonNumber(qint64(7));
        model.path = lessonUrl();
        return model;
    }
    static LessonDownload::Place place() {
        return {QStringLiteral("Maths"), QStringLiteral("Numbers"), QStringLiteral("Unit 2")};
    }

    void openDownloads(LessonDownloads::Bounds bounds = LessonDownloads::Bounds()) {
        bounds.timing.firstPause = std::chrono::milliseconds(100);
        bounds.timing.longestPause = std::chrono::milliseconds(400);
        m_downloads = std::make_unique<LessonDownloads>(m_downloadsFolder, m_cacheFolder, bounds);
    }

    QString lessonFolder() const { return QDir(m_downloadsFolder).filePath(kLessonId); }

    QByteArray downloadedBytes() const {
        QFile file(LessonCacheFile::dataPath(lessonFolder(), LessonCache::keyFor(lessonUrl())));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // The record is there, names at least `atLeast` bytes, and every byte it names is the
    // service's byte.
    void verifyKeptBytesAreTheService(qint64 atLeast = 0) {
        QVERIFY(QFileInfo::exists(
            LessonCacheFile::sidecarPath(lessonFolder(), LessonCache::keyFor(lessonUrl()))));
        const LessonCacheFile kept(lessonFolder(), LessonCache::keyFor(lessonUrl()));
        const ByteRanges recorded = kept.recordedRanges();
        QVERIFY(recorded.totalBytes() >= atLeast);
        for (const auto& range : recorded.ranges()) {
            QVERIFY(kept.read(range.begin, range.end - range.begin) ==
                    m_lesson.mid(range.begin, range.end - range.begin));
        }
        QVERIFY(!kept.isComplete());
    }

    // The service's log of bytes sent: no byte of the lesson went out twice.
    void verifyNothingServedTwice() {
        const QString twice = m_fake->bytesSentTwice();
        QVERIFY2(twice.isEmpty(), qPrintable(twice));
    }

    QByteArray m_lesson;
    std::unique_ptr<FakeService> m_fake;
    std::unique_ptr<QTemporaryDir> m_folders;
    QString m_downloadsFolder;
    QString m_cacheFolder;
    QString m_mounted;
    std::unique_ptr<LessonDownloads> m_downloads;
};

QTEST_MAIN(LessonDownloadsTest)
#include "lesson_downloads_test.moc"
