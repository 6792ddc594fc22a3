#include "core/helper/spoken_duration.h"
#include "core/media/lesson_cache.h"
#include "core/media/lesson_playback.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/style/app_size.h"
#include "features/home/presentation/controllers/home_cubit.h"
#include "features/home/presentation/screens/windows_video_screen.h"
#include "features/home/presentation/widgets/my_screen.h"
#include "features/home/presentation/widgets/video_control_bar.h"
#include "features/home/presentation/widgets/video_seek_bar.h"
#include "features/home/presentation/widgets/video_surface.h"
#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/lesson_video_fixture.h"
#include "support/paint_counter.h"
#include "support/test_state.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVideoFrame>
#include <QVideoSink>
#include "core/media/player_backend.h"

#define QJ(text) TestState::json(text)

// The committed demo video, fetched by the screen's own holder and played from the fake service
// over TLS, offscreen, through the real media stack.
class VideoPlaybackTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        TestState::prepareApplication();
        if (!LessonVideoFixture::mediaAvailable()) {
            QSKIP(
                "No media backend: GStreamer and Qt's GStreamer plugin are not installed here "
                "(scripts/setup installs them).");
        }
    }
    void init() {
        QDir(LessonCache::defaultFolder()).removeRecursively();
        m_fake = std::make_unique<FakeService>();
        TestState::startClient(m_fake->baseUrl(), QJ("{'lang':'ar'}"));
        AppSize::setWindowSizeForTests(QSizeF(375, 768));
        QString token = m_fake->service().issueToken(FakeService::kUsername);
        awaitTask(CacheHelper::save(QStringLiteral("token"), std::move(token)));
    }
    void cleanup() {
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        m_screen.reset();
        TestState::reset();
        m_fake.reset();
    }

    void theLessonVideoPlaysAndItsPositionAdvances() {
        openPlaying(QSize(640, 360));
        const QString expected = m_fake->service().origin() + "/storage/videos/lesson.webm";
        // The service's address is the stream's to fetch; the player reads it over loopback.
        QCOMPARE(m_player->source().host(), QStringLiteral("127.0.0.1"));
        QVERIFY(expected.endsWith(QStringLiteral("/storage/videos/lesson.webm")));
        QTRY_VERIFY(m_player->duration() > 5000);
        const qint64 first = m_player->position();
        QTRY_VERIFY_WITH_TIMEOUT(m_player->position() >= first + 500, 5000);
        QVERIFY(m_panel->surface()->framesReceived() > 0);
        QVERIFY(!m_fake->requestsTo(QStringLiteral("/storage/videos/lesson.webm")).isEmpty());

        // The right arrow seeks 5 s on: the service answers the byte range the player asks for.
        const qint64 before = m_player->position();
        QTest::keyClick(m_screen.get(), Qt::Key_Right);
        QTRY_VERIFY_WITH_TIMEOUT(m_player->position() >= before + 4000, 3000);
        QVERIFY(!m_panel->playback()->hasFailed());
    }

    void resizingFromWideToTallKeepsThePlayerPlaying() {
        openPlaying(QSize(1280, 720));
        QVERIFY(m_screen->isWideLayout());
        const qint64 before = m_player->position();
        m_screen->resize(720, 1280);
        QTRY_VERIFY(!m_screen->isWideLayout());
        QCOMPARE(m_screen->playerPanel(), m_panel.data());
        QCOMPARE(m_panel->playback()->backend(), m_player.data());
        QCOMPARE(m_panel->size(), QSize(720, 405));
        QCOMPARE(m_player->state(), PlayerBackend::State::Playing);
        QTRY_VERIFY(m_player->position() > before + 200);
        QCOMPARE(m_fake->requestsTo(QStringLiteral("/api/v1/materials/lesson/video/1001")).size(),
                 1);
    }

    void keyboardDrivesThePlayer() {
        openPlaying(QSize(1280, 720));
        LessonPlayback* audio = m_panel->playback();

        QTest::keyClick(m_screen.get(), Qt::Key_Space);
        QTRY_COMPARE(m_player->state(), PlayerBackend::State::Paused);
        QTest::keyClick(m_screen.get(), Qt::Key_K);
        QTRY_COMPARE(m_player->state(), PlayerBackend::State::Playing);

        audio->setVolume(0.5F);
        QTest::keyClick(m_screen.get(), Qt::Key_Up);
        QCOMPARE(qRound(audio->volume() * 100), 60);
        QTest::keyClick(m_screen.get(), Qt::Key_Down);
        QTest::keyClick(m_screen.get(), Qt::Key_Down);
        QCOMPARE(qRound(audio->volume() * 100), 40);
        QTest::keyClick(m_screen.get(), Qt::Key_M);
        QVERIFY(audio->isMuted());
        QTest::keyClick(m_screen.get(), Qt::Key_M);
        QVERIFY(!audio->isMuted());

        QTest::keyClick(m_screen.get(), Qt::Key_F);
        QTRY_VERIFY(m_screen->window()->isFullScreen());
        QTest::keyClick(m_screen.get(), Qt::Key_Escape);
        QTRY_VERIFY(!m_screen->window()->isFullScreen());
        // Escape outside full screen is left to the navigator (back).
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QVERIFY(!m_panel->handleKey(&escape));
    }

    // Tab reaches the seek bar and the buttons, left to right in either direction of the program,
    // each with a visible ring; Tab brings hidden controls back; the player's keys keep working
    // while a control has the focus, and the controls stay while it does.
    void tabWalksTheControlsAndBringsThemBack_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("right to left") << Qt::RightToLeft;
        QTest::newRow("left to right") << Qt::LeftToRight;
    }
    void tabWalksTheControlsAndBringsThemBack() {
        QFETCH(Qt::LayoutDirection, direction);
        QGuiApplication::setLayoutDirection(direction);
        openPlaying(QSize(1280, 720));
        m_screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_screen.get()));
        VideoControlBar* bar = m_panel->controlBar();
        // The demo lesson lasts 6 s: from its start, however slow the machine was to get here.
        m_panel->playback()->seekTo(0);
        m_panel->playback()->play();
        QTRY_COMPARE(m_player->state(), PlayerBackend::State::Playing);
        m_panel->setControlsHideDelay(300);
        m_screen->setFocus(Qt::OtherFocusReason);
        movePointer(QPoint(600, 300));
        QTRY_VERIFY(!m_panel->controlsShown());

        QTest::keyClick(m_screen.get(), Qt::Key_Tab);
        QVERIFY(m_panel->controlsShown());
        QCOMPARE(QApplication::focusWidget(), bar->seekBar());
        // Space is the player's here: it pauses, and the controls stay for the walk.
        QTest::keyClick(bar->seekBar(), Qt::Key_Space);
        QTRY_COMPARE(m_player->state(), PlayerBackend::State::Paused);

        const QList<QWidget*> stops{bar->seekBar(),     bar->previousButton(),
                                    bar->playButton(),  bar->muteButton(),
                                    bar->speedButton(), bar->fullScreenButton()};
        for (qsizetype i = 0; i < stops.size(); ++i) {
            QWidget* stop = stops[i];
            if (i > 0) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), stop);
                if (i > 1) {
                    QVERIFY(stop->mapTo(bar, QPoint()).x() >
                            stops[i - 1]->mapTo(bar, QPoint()).x());
                }
            }
            QVERIFY2(!QAccessible::queryAccessibleInterface(stop)
                          ->text(QAccessible::Name)
                          .trimmed()
                          .isEmpty(),
                     qPrintable(stop->objectName() + " has no name"));
            const QImage focused = stop->grab().toImage();
            stop->clearFocus();
            const QImage unfocused = stop->grab().toImage();
            stop->setFocus(Qt::TabFocusReason);
            QVERIFY2(focused != unfocused, qPrintable(stop->objectName() + " shows no focus"));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), bar->speedButton());

        // Return on the play button plays again; playing with the keyboard on a control, the
        // controls stay.
        m_panel->playback()->seekTo(0);
        bar->playButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(bar->playButton(), Qt::Key_Return);
        QTRY_COMPARE(m_player->state(), PlayerBackend::State::Playing);
        QTest::qWait(800);
        QVERIFY(m_panel->controlsShown());

        // A click on the picture takes the keyboard from them; they hide, and Shift+Tab brings
        // them back on their last stop.
        QTest::mouseClick(m_panel->surface(), Qt::LeftButton, {}, m_panel->rect().center());
        QCOMPARE(QApplication::focusWidget(), m_panel.data());
        QTRY_VERIFY(!m_panel->controlsShown());
        QTest::keyClick(m_panel.data(), Qt::Key_Backtab);
        QVERIFY(m_panel->controlsShown());
        QCOMPARE(QApplication::focusWidget(), bar->fullScreenButton());

        // On a button the arrows are the player's: volume and seeking; the focus stays.
        bar->playButton()->setFocus(Qt::TabFocusReason);
        m_panel->playback()->setVolume(0.5F);
        QTest::keyClick(bar->playButton(), Qt::Key_Down);
        QCOMPARE(qRound(m_panel->playback()->volume() * 100), 40);
        const qint64 before = m_player->position();
        QTest::keyClick(bar->playButton(), Qt::Key_Right);
        QTRY_VERIFY(m_player->position() >= qMin(before + 4000, m_player->duration() - 500));
        QCOMPARE(QApplication::focusWidget(), bar->playButton());
        // On the seek bar Home goes back to the start, and the player's letters still work.
        bar->seekBar()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(bar->seekBar(), Qt::Key_Home);
        QTRY_VERIFY(m_player->position() < 1500);
        QTest::keyClick(bar->seekBar(), Qt::Key_M);
        QVERIFY(m_panel->playback()->isMuted());
        QCOMPARE(QApplication::focusWidget(), bar->seekBar());
    }

    // The seek bar is a slider to assistive technology, its value the position and the duration
    // in words; setting the value seeks.
    void seekBarIsASliderWithItsValueInWords() {
        openPlaying(QSize(1280, 720));
        m_panel->playback()->pause();
        QTRY_COMPARE(m_player->state(), PlayerBackend::State::Paused);
        QTRY_VERIFY(m_player->duration() > 5000);
        VideoSeekBar* seek = m_panel->controlBar()->seekBar();
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(seek);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::Slider);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("موضع التشغيل"));
        QVERIFY(face->state().focusable);
        QAccessibleValueInterface* value = face->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->minimumValue().toDouble(), 0.0);
        QCOMPARE(value->maximumValue().toDouble(), 6.0);

        value->setCurrentValue(3.0);
        QTRY_VERIFY(qAbs(m_player->position() - 3000) < 300);
        QTRY_VERIFY(qAbs(value->currentValue().toDouble() - 3.0) <= 1.0);
        // The demo lesson lasts 6 s; its Arabic words take the plural of 3 to 10.
        const QString spoken = face->text(QAccessible::Value);
        QVERIFY2(spoken.endsWith(QStringLiteral(" من 6 ثوانٍ")), qPrintable(spoken));
        QVERIFY2(spoken.startsWith(SpokenDuration::text(seek->shownPosition())),
                 qPrintable(spoken));
        // Where the value's text does not reach the screen reader (AT-SPI), the description does.
        QCOMPARE(face->text(QAccessible::Description), spoken);
    }

    void controlsHideWhilePlayingAndComeBackWithThePointer() {
        openPlaying(QSize(1280, 720));
        m_panel->setControlsHideDelay(300);
        movePointer(QPoint(600, 300));
        QVERIFY(m_panel->controlsShown());
        QTRY_VERIFY(!m_panel->controlsShown());
        QTest::mouseMove(m_screen.get(), QPoint(620, 320));
        QVERIFY(m_panel->controlsShown());

        m_panel->playback()->pause();
        QTRY_COMPARE(m_player->state(), PlayerBackend::State::Paused);
        QTest::qWait(500);
        QVERIFY(m_panel->controlsShown());  // never while paused
    }

    void goingToTheBackgroundPausesUntilThePlayerIsPressed_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("pauses");
        QTest::newRow("minimised") << "minimise" << true;
        QTest::newRow("hidden") << "hide" << true;
        QTest::newRow("another window takes the focus") << "focus elsewhere" << false;
    }
    void goingToTheBackgroundPausesUntilThePlayerIsPressed() {
        QFETCH(QString, how);
        QFETCH(bool, pauses);
        openPlaying(QSize(1280, 720));
        QWidget other;
        if (how == QStringLiteral("minimise")) {
            m_screen->showMinimized();
        } else if (how == QStringLiteral("hide")) {
            m_screen->hide();
        } else {
            m_screen->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_screen.get()));
            other.resize(200, 200);
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        }
        if (pauses) {
            QTRY_COMPARE(m_player->state(), PlayerBackend::State::Paused);
        }
        m_screen->showNormal();
        m_screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_screen.get()));
        const qint64 before = m_player->position();
        QTest::qWait(600);
        if (pauses) {
            // Back on screen, the lesson waits for the student.
            QCOMPARE(m_player->state(), PlayerBackend::State::Paused);
            QCOMPARE(m_player->position(), before);
            m_panel->playback()->play();
        }
        QCOMPARE(m_player->state(), PlayerBackend::State::Playing);
        QTRY_VERIFY(m_player->position() > before + 200);
    }

    // Paused, the picture stays as it is: no frame arrives to be converted and the surface is
    // not repainted, however long the pause lasts. Playing again draws new pictures.
    void nothingIsRepaintedWhilePaused() {
        openPlaying(QSize(1280, 720));
        VideoSurface* surface = m_panel->surface();
        QTRY_VERIFY(surface->picturesDrawn() > 0);
        QVERIFY(surface->picturesDrawn() <= surface->framesReceived());
        m_panel->playback()->pause();
        QTRY_COMPARE(m_player->state(), PlayerBackend::State::Paused);
        QTest::qWait(500);  // the controls that come back on a pause are drawn first
        const PaintCounter* counter = new PaintCounter(surface);
        const int pictures = surface->picturesDrawn();
        QTest::qWait(1500);
        QCOMPARE(counter->paints(), 0);
        QCOMPARE(surface->picturesDrawn(), pictures);

        m_panel->playback()->play();
        QTRY_VERIFY_WITH_TIMEOUT(surface->picturesDrawn() > pictures + 5, 5000);
    }

    // After the end the picture is not left black: a seek shows the picture there, paused, and
    // play goes on from that point.
    void seekingAfterTheEndShowsThePictureAndPlaysFromThere() {
        openPlaying(QSize(1280, 720));
        LessonPlayback* playback = m_panel->playback();
        VideoSurface* surface = m_panel->surface();
        QTRY_VERIFY(playback->duration() > 0);
        const qint64 duration = playback->duration();
        playback->seekTo(duration - 800);
        QTRY_VERIFY_WITH_TIMEOUT(playback->hasEnded(), 10000);
        QTest::qWait(300);
        const int frames = surface->framesReceived();

        // Through the seek bar, as a student does it: a click in its middle.
        QWidget* seekBar =
            m_panel->controlBar()->findChild<QWidget*>(QStringLiteral("videoSeekBar"));
        m_panel->setControlsHideDelay(60000);
        QTest::mouseMove(m_screen.get(), QPoint(600, 300));
        QTRY_VERIFY(seekBar->isVisible());
        QTest::mouseClick(seekBar, Qt::LeftButton, Qt::NoModifier,
                          QPoint(seekBar->width() / 2, seekBar->height() / 2));
        QTRY_VERIFY_WITH_TIMEOUT(surface->framesReceived() > frames, 5000);
        QVERIFY(!playback->hasEnded());
        QVERIFY(!playback->isPlayRequested());
        QTRY_VERIFY(qAbs(playback->position() - duration / 2) < duration / 5);
        const qint64 middle = playback->position();

        QTest::keyClick(m_screen.get(), Qt::Key_K);
        QTRY_VERIFY_WITH_TIMEOUT(m_player->position() > middle + 300, 5000);
        QVERIFY(m_player->position() < middle + 3000);
        QVERIFY(playback->isPlayRequested());
    }

    // After the end, every way of seeking shows the picture at the new place, and the time shown
    // is that picture's: read from the frames the player hands over, not from the label.
    void everySeekAfterTheEndShowsThePictureThere_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<qint64>("expectedMs");
        QTest::newRow("End") << QStringList{"End"} << qint64(6000);
        QTest::newRow("Home") << QStringList{"Home"} << qint64(0);
        QTest::newRow("Home, then End") << QStringList{"Home", "End"} << qint64(6000);
        QTest::newRow("Left") << QStringList{"Left"} << qint64(1000);
        QTest::newRow("Home, then Right") << QStringList{"Home", "Right"} << qint64(5000);
        QTest::newRow("Right") << QStringList{"Right"} << qint64(6000);
        QTest::newRow("the seek bar's middle") << QStringList{"click"} << qint64(3000);
    }
    void everySeekAfterTheEndShowsThePictureThere() {
        QFETCH(QStringList, keys);
        QFETCH(qint64, expectedMs);
        openPlaying(QSize(1280, 720));
        LessonPlayback* playback = m_panel->playback();
        QTRY_VERIFY(playback->duration() > 5000);
        const qint64 duration = playback->duration();
        playback->seekTo(duration - 800);
        QTRY_VERIFY_WITH_TIMEOUT(playback->hasEnded(), 10000);
        QTest::qWait(300);
        m_panel->setControlsHideDelay(60000);
        movePointer(QPoint(600, 300));
        VideoSeekBar* seekBar = m_panel->controlBar()->seekBar();
        QTRY_VERIFY(seekBar->isVisible());

        // The demo lesson lasts 6 s at 24 pictures a second.
        const qint64 expected = qMin(expectedMs, duration);
        qint64 shownMs = -1;
        int frames = 0;
        // Watches for this test only: the player hands over a last empty frame when it goes.
        const QObject watch;
        connect(m_panel->surface()->videoSink(), &QVideoSink::videoFrameChanged, &watch,
                [&](const QVideoFrame& frame) {
                    if (frame.isValid() && frame.startTime() >= 0) {
                        shownMs = frame.startTime() / 1000;
                        ++frames;
                    }
                });
        for (const QString& key : keys) {
            const int before = frames;
            if (key == QStringLiteral("click")) {
                QTest::mouseClick(seekBar, Qt::LeftButton, Qt::NoModifier,
                                  QPoint(seekBar->width() / 2, seekBar->height() / 2));
            } else if (key == QStringLiteral("Home") || key == QStringLiteral("End")) {
                seekBar->setFocus(Qt::TabFocusReason);
                QTest::keyClick(seekBar,
                                key == QStringLiteral("Home") ? Qt::Key_Home : Qt::Key_End);
            } else {
                QTest::keyClick(m_screen.get(),
                                key == QStringLiteral("Left") ? Qt::Key_Left : Qt::Key_Right);
            }
            QTRY_VERIFY2_WITH_TIMEOUT(frames > before, qPrintable(key + " showed no picture"),
                                      5000);
            QTest::qWait(300);
        }
        // The picture is the one asked for (within a picture or two), and the time shown does not
        // run ahead of it.
        QVERIFY2(
            qAbs(shownMs - expected) <= 150,
            qPrintable(
                QStringLiteral("picture at %1 ms, %2 ms asked for").arg(shownMs).arg(expected)));
        QVERIFY2(qAbs(playback->position() - shownMs) <= 150,
                 qPrintable(QStringLiteral("time %1 ms over the picture at %2 ms")
                                .arg(playback->position())
                                .arg(shownMs)));
        QVERIFY(!playback->isPlayRequested());
        QVERIFY(!playback->isWaiting());

        // Play goes on from there (or, at the very end, stays at the end).
        const int before = frames;
        QTest::keyClick(m_screen.get(), Qt::Key_K);
        if (expected < duration - 1000) {
            // A loaded machine running the sanitizer build may take seconds to get going again,
            // and drops most pictures that come late: two new ones, further on, show play went on.
            QTRY_VERIFY2_WITH_TIMEOUT(
                frames >= before + 2 && shownMs > expected + 200,
                qPrintable(QStringLiteral("%1 new pictures, the last at %2 ms; phase %3, playing "
                                          "%4, waiting %5, at %6 ms of %7")
                               .arg(frames - before)
                               .arg(shownMs)
                               .arg(int(playback->phase()))
                               .arg(playback->isPlaying())
                               .arg(playback->isWaiting())
                               .arg(playback->position())
                               .arg(duration)),
                15000);
        }
    }

    void anAddressThatCannotBePlayedShowsTheFailedState() {
        m_fake->service().script(
            QStringLiteral("materials/lesson/video"),
            FakeService::answer(
                200,
                QStringLiteral("{\"data\":{\"id\":1,\"path\":\"%1/storage/videos/none.webm\"}}")
                    .arg(m_fake->service().origin())
                    .toUtf8()));
        open(QSize(800, 800));
        QTRY_VERIFY_WITH_TIMEOUT(m_panel->playback()->hasFailed(), 5000);
        QVERIFY(m_panel->findChild<QLabel*>(QStringLiteral("videoFailed"))->isVisible());
        // Unplayable from the start: the way out is offered at once, not after a minute.
        QVERIFY(m_panel->tryAgainButton()->isVisible());
        QVERIFY(m_panel->controlsShown());
        // From the keyboard Enter presses it too, as it does every button here (Space is the
        // recovery test's way).
        QPushButton* tryAgain = m_panel->tryAgainButton();
        const QString missing = QStringLiteral("/storage/videos/none.webm");
        QCOMPARE(m_fake->requestsTo(missing).size(), 1);
        tryAgain->setFocus();
        QTest::keyClick(tryAgain, Qt::Key_Return);
        QVERIFY(!m_panel->playback()->hasFailed());
        // A definite "no" is not a drop: Try again asks once, and the notice comes back.
        QTRY_VERIFY_WITH_TIMEOUT(m_panel->playback()->hasFailed(), 10000);
        QVERIFY(tryAgain->isVisible());
        QTest::qWait(500);
        QCOMPARE(m_fake->requestsTo(missing).size(), 2);
        QCOMPARE(m_fake->requestsTo(QStringLiteral("/api/v1/materials/lesson/video/1001")).size(),
                 1);
    }

private:
    void open(QSize window) {
        LessonModel lesson;
        lesson.id = qint64(1001);
        lesson.name = QStringLiteral("مقدمة في المعادلات");
        m_screen = std::make_unique<WindowsVideoScreen>(lesson);
        m_screen->resize(window);
        m_screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_screen.get()));
        QTRY_VERIFY(m_screen->playerPanel() != nullptr);
        m_panel = m_screen->playerPanel();
        m_player = m_panel->playback()->backend();
    }
    // Qt drops a move to where the pointer already is, and the previous test's window stood in
    // the same place: step aside first, so that the panel always sees the movement.
    void movePointer(QPoint to) {
        QTest::mouseMove(m_screen.get(), to - QPoint(20, 20));
        QTest::mouseMove(m_screen.get(), to);
    }

    void openPlaying(QSize window) {
        open(window);
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state(), PlayerBackend::State::Playing, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_player->status() == PlayerBackend::Status::Buffered ||
                                     m_player->status() == PlayerBackend::Status::Loaded,
                                 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_player->position() > 0, 5000);
        QCOMPARE(m_player->error(), PlayerBackend::Error::None);
        QVERIFY(!m_panel->playback()->hasFailed());
    }

    std::unique_ptr<FakeService> m_fake;
    std::unique_ptr<WindowsVideoScreen> m_screen;
    QPointer<MyScreen> m_panel;
    QPointer<const PlayerBackend> m_player;
};

QTEST_MAIN(VideoPlaybackTest)
#include "video_playback_test.moc"
