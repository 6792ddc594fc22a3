#pragma once

#include "features/home/data/models/lesson_model.h"
#include "features/home/data/models/video_model.h"
#include "features/home/data/repo/lesson_download.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class CircularProgress;
class DownloadButton;
class HomeCubit;
class LessonPlayback;
class LessonPositions;
class MprisService;
class MyScreen;
class Navigator;
class QScrollArea;
class QTimer;
class QVariantAnimation;
class QWindow;
class ResumeChip;
class ResumeOffer;
class VideoAppBar;

// Plays the video of one lesson. Its own HomeCubit fetches the lesson's video record when the
// screen is first shown; the record's path goes unchanged to the player panel.
//
// Two layouts, chosen from the window's shape every time it changes: wide (wider than high) puts
// the video over the whole window on black, with a title bar that slides in from the top edge
// while the pointer is near it; tall (a square included) puts a 16:9 video box under the
// navigator's ordinary title bar. The holder and the panel survive layout changes, so playback
// goes on.
//
// While it is open, the desktop's media controls and the keyboard's media keys drive its player.
class WindowsVideoScreen : public QWidget {
    Q_OBJECT

public:
    // `place`: where the lesson sits, kept with it when it is downloaded from here.
    explicit WindowsVideoScreen(LessonModel lesson, LessonDownload::Place place = {},
                                QWidget* parent = nullptr);
    ~WindowsVideoScreen() override;

    static constexpr int kSlideMs = 300;
    static constexpr int kHideDelayMs = 2000;
    // The pointer shows the sliding bar within this distance of the window's top edge.
    static constexpr int kBandHeight = 60;

    const LessonModel& lesson() const { return m_lesson; }
    HomeCubit* cubit() const { return m_cubit.get(); }

    bool isWideLayout() const { return m_wide; }
    QWidget* videoBox() const { return m_box; }
    // What the box shows now; null before the first drawing.
    QWidget* boxContent() const { return m_content; }
    MyScreen* playerPanel() const;
    // The lesson's playback, which the panel draws; null until the video record has come and
    // once closed.
    LessonPlayback* playback() const { return m_playback.get(); }
    VideoAppBar* appBar() const { return m_appBar; }
    bool isAppBarVisible() const { return m_isAppBarVisible; }
    bool isHideCountdownActive() const;
    bool isSliding() const;
    // The slide's progress, 0 (hidden) to 1 (in place).
    double appBarSlideValue() const { return m_slideValue; }
    bool isClosed() const { return m_closed; }
    // The offer to go back to where the student stopped, and its chip over the video.
    ResumeOffer* resumeOffer() const { return m_resumeOffer.get(); }
    ResumeChip* resumeChip() const { return m_resumeChip; }
    // What the desktop's media controls talk to; null before the first drawing and once closed.
    MprisService* mediaControls() const { return m_mediaControls; }
    DownloadButton* downloadButton() const { return m_downloadButton; }
    DownloadButton* barDownloadButton() const { return m_barDownloadButton; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    enum class BoxKind { Empty, Loading, Error, Player };

    void firstDrawing();
    void fetchVideo();
    void drawState();
    void placeContent();
    void relayout();
    void applyLayout();
    Navigator* navigator() const;
    void watchNavigator();
    void watchWindow();
    bool isOverThisPage(const QPointF& globalPosition) const;
    // True while the keyboard focus is inside the sliding bar: it does not slide away then.
    bool barHoldsFocus() const;

    void onMouseHover(const QPointF& windowPosition);
    void showAppBar();
    void scheduleAppBarHide();
    void hideAppBar();
    void runSlide(bool forward);
    void placeAppBar();
    void slideFinished();

    void showResumeChip(bool shown);
    void placeResumeChip();
    // Frees the playback: the sound stops at once.
    void releasePlayer();
    // The screen left the navigator's stack (or is being destroyed): stop every timer and
    // animation, close the holder and release the player.
    void closeScreen(bool releasePanelNow);

    LessonModel m_lesson;
    LessonDownload::Place m_place;
    std::shared_ptr<HomeCubit> m_cubit;
    QWidget* m_box;
    QPointer<QWidget> m_content;
    // Goes before the panel that draws it (it is declared after the box, so it is also destroyed
    // before the widgets).
    std::unique_ptr<LessonPlayback> m_playback;
    // The signed-in student's kept positions (null when nobody is), and the offer made from them
    // for this playback.
    std::unique_ptr<LessonPositions> m_positions;
    std::unique_ptr<ResumeOffer> m_resumeOffer;
    ResumeChip* m_resumeChip;
    BoxKind m_boxKind = BoxKind::Empty;
    VideoAppBar* m_appBar;
    QVariantAnimation* m_appBarAnimController;
    QTimer* m_hideTimer;
    MprisService* m_mediaControls = nullptr;
    double m_slideValue = 0;
    bool m_slidingForward = true;
    bool m_isAppBarVisible = false;
    bool m_wide = false;
    bool m_laidOut = false;
    bool m_drawn = false;
    bool m_closed = false;
    QPointer<QWidget> m_watchedWindow;
    QPointer<QWindow> m_watchedHandle;
    QPointer<Navigator> m_navigator;
    // A complete download of the lesson plays from the student's downloads, with the video
    // record kept with it, and needs no network.
    std::optional<VideoModel> m_keptVideo;
    QString m_keptFolder;
    // Under the video in the tall layout, once the video record is there.
    DownloadButton* m_downloadButton = nullptr;
    // The same action at the end of the sliding bar, for the wide layout.
    DownloadButton* m_barDownloadButton = nullptr;
};
