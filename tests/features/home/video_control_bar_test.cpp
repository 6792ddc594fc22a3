#include "features/home/presentation/widgets/video_control_bar.h"
#include "core/media/lesson_playback.h"
#include "features/home/presentation/widgets/video_seek_bar.h"
#include "support/test_state.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMediaPlayer>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QToolButton>

// The control row at the widths a window can give it: every control shown stays clear of the
// others, and the volume slider is what a narrow row leaves out.
class VideoControlBarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }

    void narrowRowsLeaveOutTheVolumeSliderAndNothingOverlaps_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sliderShown");
        QTest::newRow("narrowest window") << 360 << false;
        QTest::newRow("a little short of room") << 400 << false;
        QTest::newRow("wide window") << 800 << true;
    }
    void narrowRowsLeaveOutTheVolumeSliderAndNothingOverlaps() {
        QFETCH(int, width);
        QFETCH(bool, sliderShown);
        // Nothing to play: the row's layout does not depend on the media.
        LessonPlayback playback{QString()};
        // Placed by its panel, as in the player, so the row can be narrower than it would like.
        QWidget panel;
        panel.resize(1000, 90);
        VideoControlBar bar(&playback, &panel);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // Growing to the width and shrinking back must land the same way.
        for (const int step : {width, 1000, width}) {
            bar.setGeometry(0, 0, step, 90);
            QCoreApplication::processEvents();
        }
        QCOMPARE(bar.volumeSlider()->isVisible(), sliderShown);

        QList<QWidget*> shown;
        for (QWidget* control : QList<QWidget*>{
                 bar.previousButton(), bar.playButton(), bar.nextButton(), bar.muteButton(),
                 bar.volumeSlider(), bar.timeLabel(), bar.speedButton(), bar.fullScreenButton()}) {
            if (control->isVisible()) {
                shown << control;
            }
        }
        // The position and duration are never cut.
        QVERIFY(!bar.timeLabel()->text().isEmpty());
        QVERIFY(bar.timeLabel()->width() >= bar.timeLabel()->sizeHint().width());
        for (qsizetype i = 0; i < shown.size(); ++i) {
            QVERIFY2(bar.rect().contains(shown[i]->geometry()), qPrintable(shown[i]->objectName()));
            for (qsizetype j = i + 1; j < shown.size(); ++j) {
                QVERIFY2(!shown[i]->geometry().intersects(shown[j]->geometry()),
                         qPrintable(shown[i]->objectName() + QStringLiteral(" overlaps ") +
                                    shown[j]->objectName()));
            }
        }
    }

    // Next, which has nothing to go to, looks disabled on the dark bar; the speed menu runs in
    // the display language's direction (its mark on the start side) and its items say which rate
    // is the current one.
    void nextLooksDisabledAndTheSpeedMenuSaysTheCurrentRate_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("current");
        QTest::newRow("ar-EG") << "ar_EG" << QString::fromUtf8("السرعة الحالية");
        QTest::newRow("en-US") << "en_US"
                               << "current speed";
    }
    void nextLooksDisabledAndTheSpeedMenuSaysTheCurrentRate() {
        QFETCH(QString, locale);
        QFETCH(QString, current);
        TestState::startLocal(QStringLiteral("{\"locale\":\"%1\"}").arg(locale).toUtf8());
        const bool arabic = locale.startsWith(QLatin1String("ar"));
        QGuiApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        LessonPlayback playback{QString()};
        QWidget panel;
        panel.setAutoFillBackground(true);
        QPalette dark = panel.palette();
        dark.setColor(QPalette::Window, Qt::black);
        panel.setPalette(dark);
        panel.resize(800, 90);
        VideoControlBar bar(&playback, &panel);
        bar.setGeometry(panel.rect());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        // Bright pixels of the drawn button: the white icon as it is shown.
        const auto bright = [](QWidget* button) {
            const QImage image = button->grab().toImage();
            int count = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    count += qGray(image.pixel(x, y)) > 200 ? 1 : 0;
                }
            }
            return count;
        };
        QToolButton* next = bar.nextButton();
        QVERIFY(!next->isEnabled());
        const int disabled = bright(next);
        const int enabled = bright(bar.previousButton());
        QVERIFY2(enabled > 20 && disabled == 0,
                 qPrintable(QStringLiteral("%1 bright pixels enabled, %2 disabled")
                                .arg(enabled)
                                .arg(disabled)));

        QMenu* menu = bar.speedMenu();
        QCOMPARE(menu->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        playback.setSpeed(1.5);
        QTRY_COMPARE(playback.speed(), 1.5);
        int marked = 0;
        for (QAction* action : menu->actions()) {
            const bool isCurrent = qFuzzyCompare(action->data().toReal(), 1.5);
            QCOMPARE(action->isChecked(), isCurrent);
            QCOMPARE(action->text().contains(current), isCurrent);
            marked += action->text().contains(current) ? 1 : 0;
        }
        QCOMPARE(marked, 1);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        TestState::reset();
    }
    // One volume rule for every door (the arrow keys' steps, the slider, the media controls'
    // volume): a volume above 0 is heard, so a muted lesson is unmuted; 0 mutes and keeps the
    // level for unmuting; a step down from a muted lesson stays silent. The slider and the mute
    // button show what is heard.
    void everyVolumeControlFollowsOneRule_data() {
        QTest::addColumn<float>("level");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<QString>("action");
        QTest::addColumn<float>("value");
        QTest::addColumn<float>("expectedLevel");
        QTest::addColumn<bool>("expectedMuted");
        QTest::newRow("step up") << 0.5F << false << "step" << 0.1F << 0.6F << false;
        QTest::newRow("step up from muted") << 0.5F << true << "step" << 0.1F << 0.6F << false;
        QTest::newRow("step down from muted") << 0.5F << true << "step" << -0.1F << 0.5F << true;
        QTest::newRow("step down to silence") << 0.1F << false << "step" << -0.1F << 0.1F << true;
        QTest::newRow("slider up from muted") << 0.5F << true << "slider" << 0.3F << 0.3F << false;
        QTest::newRow("slider to 0") << 0.5F << false << "slider" << 0.0F << 0.5F << true;
        QTest::newRow("set 0") << 0.75F << false << "set" << 0.0F << 0.75F << true;
        QTest::newRow("set while muted") << 0.5F << true << "set" << 0.25F << 0.25F << false;
        QTest::newRow("set above the top") << 0.5F << false << "set" << 1.5F << 1.0F << false;
        QTest::newRow("unmute") << 0.5F << true << "mute" << 0.0F << 0.5F << false;
    }
    void everyVolumeControlFollowsOneRule() {
        QFETCH(float, level);
        QFETCH(bool, muted);
        QFETCH(QString, action);
        QFETCH(float, value);
        QFETCH(float, expectedLevel);
        QFETCH(bool, expectedMuted);
        LessonPlayback playback{QString()};
        VideoControlBar bar(&playback);
        playback.setVolume(level);
        playback.setMuted(muted);
        const QString muteName = bar.muteButton()->accessibleName();

        if (action == QStringLiteral("step")) {
            playback.changeVolume(value);
        } else if (action == QStringLiteral("slider")) {
            bar.volumeSlider()->setValue(qRound(value * 100));
        } else if (action == QStringLiteral("set")) {
            playback.setVolume(value);
        } else {
            playback.toggleMute();
        }
        QCOMPARE(qRound(playback.volume() * 100), qRound(expectedLevel * 100));
        QCOMPARE(playback.isMuted(), expectedMuted);
        QCOMPARE(bar.volumeSlider()->value(), expectedMuted ? 0 : qRound(expectedLevel * 100));
        QCOMPARE(bar.muteButton()->accessibleName() != muteName, muted != expectedMuted);
    }
};

QTEST_MAIN(VideoControlBarTest)
#include "video_control_bar_test.moc"
