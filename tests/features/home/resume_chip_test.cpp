#include "features/home/presentation/widgets/resume_chip.h"
#include "core/media/lesson_playback.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/network/local/cache/user_data_folder.h"
#include "core/style/app_size.h"
#include "features/home/data/repo/lesson_positions.h"
#include "features/home/presentation/controllers/resume_offer.h"
#include "features/home/presentation/screens/windows_video_screen.h"
#include "features/home/presentation/widgets/my_screen.h"
#include "features/home/presentation/widgets/video_surface.h"
#include "support/await_task.h"
#include "support/lesson_video_fixture.h"
#include "support/test_state.h"
#include "support/wait_until.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>
#include "core/media/player_backend.h"

using namespace std::chrono_literals;

namespace {

constexpr int kLessonSeconds = 20;
constexpr qint64 kLessonMs = kLessonSeconds * 1000;

}  // namespace

// The place where the student stopped, over the real media stack: a 20 s lesson made for these
// tests, served by the fake service, played offscreen, with the positions in the real data folder.
class ResumeChipTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    QString m_catalogue;
    std::unique_ptr<LessonVideoFixture> m_video;

    static QString lessonId() { return QString::number(LessonVideoFixture::kLessonId); }

    // The student left the lesson there last time.
    static void leftAt(qint64 ms) {
        LessonPositions store(UserDataFolder::current());
        store.keep(lessonId(), ms, kLessonMs);
        QVERIFY(store.flush());
    }
    static std::optional<LessonPositions::Kept> kept() {
        return LessonPositions(UserDataFolder::current()).kept(lessonId());
    }

    WindowsVideoScreen* screen() const { return m_video->screen(); }
    ResumeChip* chip() const { return screen()->resumeChip(); }
    LessonPlayback* playback() const { return m_video->panel()->playback(); }

    bool openPlaying(QSize window) {
        if (!m_video->openPlaying(window)) {
            return false;
        }
        // The player's keyboard keeper, as after a click on the picture.
        screen()->activateWindow();
        screen()->setFocus(Qt::OtherFocusReason);
        return test_support::waitUntil([this] { return screen()->hasFocus(); }, 15000);
    }

    void checkChipOverTheVideo() {
        QVERIFY(chip()->isVisible());
        QVERIFY(screen()->videoBox()->rect().contains(chip()->geometry()));
        QVERIFY(chip()->width() >= chip()->sizeHint().width() / 2);
    }

private Q_SLOTS:
    void initTestCase() {
        TestState::prepareApplication();
        if (!LessonVideoFixture::mediaAvailable()) {
            QSKIP("No media backend: GStreamer and Qt's GStreamer plugin are not installed here.");
        }
        const QDir folder(m_folder.path());
        QVERIFY(folder.mkpath(QStringLiteral("storage/videos")));
        QVERIFY(QFile::copy(QStringLiteral(ORVANE_DEMO_DATA_FILE),
                            folder.filePath(QStringLiteral("catalogue.json"))));
        if (!LessonVideoFixture::encodeLesson(
                folder.filePath(QStringLiteral("storage/videos/lesson.webm")), kLessonSeconds,
                300000)) {
            QSKIP("This GStreamer cannot make the 20 s lesson.");
        }
        m_catalogue = folder.filePath(QStringLiteral("catalogue.json"));
    }
    void init() {
        m_video = std::make_unique<LessonVideoFixture>(m_catalogue);
        AppSize::setWindowSizeForTests(QSizeF(375, 768));
        awaitTask(CacheHelper::save(QStringLiteral("id"), boost::json::value(qint64(7))));
        QDir(UserDataFolder::current()).removeRecursively();
    }
    void cleanup() { m_video.reset(); }

    // Left at 12 s of 20: the chip is offered over the picture without taking the keyboard,
    // is a named button to assistive technology, keeps its place through the tall layout and full
    // screen, is the first Tab stop after the player, and Enter on it takes the lesson there.
    void aLessonLeftPartWayOffersItsPlaceAndEnterGoesThere() {
        leftAt(12000);
        QVERIFY(openPlaying(QSize(1280, 720)));
        QTRY_VERIFY(chip()->isVisible());
        QCOMPARE(chip()->text(), ResumeOffer::textFor(12000));
        QCOMPARE(chip()->accessibleName(), chip()->text());
        QVERIFY(screen()->hasFocus());
        // A button named by its text to assistive technology.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(chip());
        QCOMPARE(face->role(), QAccessible::Button);
        QCOMPARE(face->text(QAccessible::Name), chip()->text());
        QVERIFY(face->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        // The lesson still opened from its beginning.
        QVERIFY(playback()->position() < 12000);
        checkChipOverTheVideo();

        screen()->resize(720, 1280);
        QTRY_VERIFY(!screen()->isWideLayout());
        checkChipOverTheVideo();
        QTest::keyClick(screen(), Qt::Key_F);
        QTRY_VERIFY(screen()->window()->isFullScreen());
        QTRY_VERIFY(screen()->videoBox()->rect().contains(chip()->geometry()));
        QVERIFY(chip()->isVisible());

        QTest::keyClick(screen(), Qt::Key_Tab);
        QVERIFY(chip()->hasFocus());

        qint64 latestFrame = -1;
        connect(m_video->panel()->surface()->videoSink(), &QVideoSink::videoFrameChanged, this,
                [&latestFrame](const QVideoFrame& frame) {
                    if (frame.isValid()) {
                        latestFrame = frame.startTime() / 1000;
                    }
                });
        QTest::keyClick(chip(), Qt::Key_Return);
        QVERIFY(!chip()->isVisible());
        // The keyboard goes back to the player with the chip.
        QVERIFY(screen()->hasFocus());
        QTRY_VERIFY_WITH_TIMEOUT(latestFrame >= 11500, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_video->player()->position() >= 12000, 15000);
        QVERIFY(!playback()->hasFailed());
    }

    // Too early or nearly at the end: nothing is offered, and the place goes on being kept.
    void nothingIsOfferedTooEarlyOrNearTheEnd_data() {
        QTest::addColumn<qint64>("left");
        QTest::newRow("0:05") << qint64(5000);
        QTest::newRow("98 %") << qint64(kLessonMs * 98 / 100);
        QTest::newRow("nothing kept") << qint64(-1);
    }
    void nothingIsOfferedTooEarlyOrNearTheEnd() {
        QFETCH(qint64, left);
        if (left >= 0) {
            leftAt(left);
        }
        QVERIFY(openPlaying(QSize(720, 1280)));
        // Past the moment it would have appeared.
        QTRY_VERIFY_WITH_TIMEOUT(playback()->position() > 1000, 15000);
        QVERIFY(!chip()->isVisible());
        QVERIFY(!screen()->resumeOffer()->isShown());
        QTest::keyClick(screen(), Qt::Key_Tab);
        QVERIFY(!chip()->hasFocus());

        // Closing the screen writes the place reached at once.
        playback()->seekTo(13000);
        QTRY_VERIFY_WITH_TIMEOUT(m_video->player()->position() >= 13000, 15000);
        const qint64 reached = playback()->position();
        m_video->close();
        QVERIFY(kept());
        QCOMPARE(kept()->positionMs, reached);
        QVERIFY(qAbs(kept()->durationMs - kLessonMs) < 500);
    }

    // The chip goes by itself after its time, and when the student seeks; the keyboard stays
    // with the player and no Tab stop is left behind.
    void theChipGoesByItself_data() {
        QTest::addColumn<bool>("seek");
        QTest::newRow("after its time") << false;
        QTest::newRow("a seek") << true;
    }
    void theChipGoesByItself() {
        QFETCH(bool, seek);
        ResumeOffer::setShowForForTests(seek ? 60000ms : 3000ms);
        leftAt(12000);
        QVERIFY(m_video->open(QSize(720, 1280)));
        screen()->activateWindow();
        screen()->setFocus(Qt::OtherFocusReason);
        // Watched from before the first picture: on a slow machine the lesson may take longer to
        // start than the chip stands.
        QSignalSpy shown(screen()->resumeOffer(), &ResumeOffer::shownChanged);
        if (!screen()->resumeOffer()->isShown()) {
            QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 15000);
        }
        QVERIFY(chip()->isVisible());
        QTRY_VERIFY(screen()->hasFocus());
        checkChipOverTheVideo();
        if (seek) {
            QTest::keyClick(screen(), Qt::Key_Right);
            QVERIFY(!chip()->isVisible());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!chip()->isVisible(), 10000);
        }
        QVERIFY(screen()->hasFocus());
        QVERIFY(!screen()->resumeOffer()->isShown());
        QTest::keyClick(screen(), Qt::Key_Tab);
        QVERIFY(!chip()->hasFocus());
    }

    // A lesson that cannot be played offers nothing over its failed notice.
    void aLessonThatFailsOffersNothing() {
        leftAt(12000);
        m_video->serveVideoAt(m_video->fake().service().origin() +
                              QStringLiteral("/storage/videos/none.webm"));
        QVERIFY(m_video->open(QSize(1280, 720)));
        QTRY_VERIFY_WITH_TIMEOUT(playback()->hasFailed(), 10000);
        QTest::qWait(300);
        QVERIFY(!chip()->isVisible());
        m_video->close();
        // The place is still there for when it plays again.
        QCOMPARE(kept()->positionMs, 12000);
    }

    // Reopened after the screen closed on the chip unanswered: the same place is offered.
    void anUnansweredOfferIsKeptForNextTime() {
        leftAt(12000);
        QVERIFY(openPlaying(QSize(1280, 720)));
        QTRY_VERIFY(chip()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(playback()->position() > 1500, 15000);
        m_video->close();
        QCOMPARE(kept()->positionMs, 12000);
        QVERIFY(openPlaying(QSize(1280, 720)));
        QTRY_VERIFY(chip()->isVisible());
        QCOMPARE(chip()->text(), ResumeOffer::textFor(12000));
    }

    // Played to its end, the lesson keeps no place to go back to.
    void aLessonPlayedToItsEndKeepsNoPlace() {
        QVERIFY(openPlaying(QSize(1280, 720)));
        QTRY_VERIFY_WITH_TIMEOUT(playback()->duration() > 0 && m_video->player()->isSeekable(),
                                 15000);
        playback()->seekTo(playback()->duration() - 800);
        QTRY_VERIFY_WITH_TIMEOUT(playback()->hasEnded(), 30000);
        m_video->close();
        QVERIFY(!kept());
    }
};

QTEST_MAIN(ResumeChipTest)
#include "resume_chip_test.moc"
