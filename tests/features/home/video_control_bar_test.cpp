#include "features/home/presentation/widgets/video_control_bar.h"
#include "core/media/lesson_playback.h"
#include "features/home/presentation/widgets/video_seek_bar.h"
#include "support/test_state.h"

#include <QLabel>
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
};

QTEST_MAIN(VideoControlBarTest)
#include "video_control_bar_test.moc"
