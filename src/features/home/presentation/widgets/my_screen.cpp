#include "features/home/presentation/widgets/my_screen.h"

#include "core/helper/display_inhibitor.h"
#include "core/helper/localization.h"
#include "core/helper/log_categories.h"
#include "core/helper/media_facility.h"
#include "features/home/presentation/widgets/video_control_bar.h"
#include "features/home/presentation/widgets/video_seek_bar.h"
#include "features/home/presentation/widgets/video_surface.h"

#include <QApplication>
#include <QAudioOutput>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QUrl>
#include <QVideoSink>

namespace {

// The subtitle look: white 32 px regular text, line height 1.4, on black at 0xAA opacity, kept
// 16 px from the sides and 24 px from the bottom.
const int kSubtitleSide = 16;
const int kSubtitleBottom = 24;

QString subtitleHtml(const QString& text) {
    QString lines = text.toHtmlEscaped();
    lines.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral(
               "<p align=\"center\" style=\"line-height: 140%; margin: 0;\">"
               "<span style=\"color: #ffffff; background-color: rgba(0, 0, 0, 170);\">%1</span>"
               "</p>")
        .arg(lines);
}

// The media backend (GStreamer and its plugins, a few hundred libraries) is loaded with the first
// player, not at start-up, so a student who never opens a video never pays for it.
QMediaPlayer* makePlayer(QObject* parent) {
    MediaFacility::ready();
    return new QMediaPlayer(parent);
}

}  // namespace

MyScreen::MyScreen(QString url, QWidget* parent)
    : QWidget(parent),
      m_url(std::move(url)),
      m_player(makePlayer(this)),
      m_audio(new QAudioOutput(this)),
      m_surface(new VideoSurface(this)),
      m_subtitle(new QLabel(this)),
      m_failedNotice(new QLabel(Localization::text(QStringLiteral("video.cannot_play")), this)),
      m_controls(new VideoControlBar(m_player, m_audio, this)),
      m_controlsTimer(new QTimer(this)),
      m_keepAwake(
          new DisplayInhibitor(Localization::text(QStringLiteral("video.keep_awake")), this)) {
    setObjectName(QStringLiteral("myScreen"));
    setLayoutDirection(Qt::LeftToRight);
    setAutoFillBackground(true);
    // A click on the picture gives the panel the keyboard, for its keys and for Tab.
    setFocusPolicy(Qt::ClickFocus);
    setAccessibleName(Localization::text(QStringLiteral("video.screen")));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    // Pointer movement with no button pressed shows the controls again. Qt delivers such a move
    // only to a widget that tracks the mouse, so the large children do too and pass it on.
    setMouseTracking(true);
    m_surface->setMouseTracking(true);
    m_controls->setMouseTracking(true);

    m_subtitle->setObjectName(QStringLiteral("videoSubtitle"));
    m_subtitle->setTextFormat(Qt::RichText);
    m_subtitle->setWordWrap(true);
    m_subtitle->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont subtitleFont = m_subtitle->font();
    subtitleFont.setPixelSize(32);
    subtitleFont.setWeight(QFont::Normal);
    subtitleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    subtitleFont.setWordSpacing(0);
    m_subtitle->setFont(subtitleFont);
    m_subtitle->hide();

    m_failedNotice->setObjectName(QStringLiteral("videoFailed"));
    m_failedNotice->setAlignment(Qt::AlignCenter);
    m_failedNotice->setWordWrap(true);
    m_failedNotice->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette light = m_failedNotice->palette();
    light.setColor(QPalette::WindowText, Qt::white);
    m_failedNotice->setPalette(light);
    QFont noticeFont = m_failedNotice->font();
    noticeFont.setPixelSize(16);
    m_failedNotice->setFont(noticeFont);
    m_failedNotice->setLayoutDirection(QGuiApplication::layoutDirection());
    m_failedNotice->hide();

    m_controlsTimer->setSingleShot(true);
    m_controlsTimer->setInterval(kControlsHideMs);
    connect(m_controlsTimer, &QTimer::timeout, this, &MyScreen::hideControlsIfIdle);
    connect(m_controls, &VideoControlBar::fullScreenToggled, this, &MyScreen::toggleFullScreen);

    m_player->setAudioOutput(m_audio);
    m_player->setVideoOutput(m_surface->videoSink());
    connect(m_surface->videoSink(), &QVideoSink::subtitleTextChanged, this,
            &MyScreen::showSubtitle);
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
        if (error != QMediaPlayer::NoError) {
            showFailed();
        }
    });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                if (status == QMediaPlayer::InvalidMedia) {
                    showFailed();
                }
                keepDisplayAwakeWhilePlaying();
            });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) {
                showControls();
                if (state == QMediaPlayer::PlayingState) {
                    restartControlsCountdown();
                } else {
                    m_controlsTimer->stop();
                }
                keepDisplayAwakeWhilePlaying();
            });

    // The address goes to the player as it came; playback starts once the media has loaded.
    m_player->setSource(QUrl(m_url));
    m_player->play();
    if (m_url.isEmpty()) {
        // Nothing will ever load, and the player reports nothing for an empty source.
        showFailed();
    }
    layOut();
}

MyScreen::~MyScreen() {
    // The window is left alone here: it may be half destroyed already. Whoever closes the panel
    // calls leaveFullScreen() first.
    // Silence first, then free the media; the player goes before the outputs it is bound to.
    m_keepAwake->setActive(false);
    m_player->stop();
    delete m_player;
    m_player = nullptr;
}

void MyScreen::setControlsHideDelay(int ms) {
    m_controlsTimer->setInterval(ms);
}

bool MyScreen::controlsShown() const {
    return m_controls->isVisible();
}

void MyScreen::showEvent(QShowEvent* event) {
    watchWindow();
    QWidget::showEvent(event);
}

void MyScreen::watchWindow() {
    QWidget* top = window();
    if (top == m_watchedWindow || top == this) {
        return;
    }
    if (m_watchedWindow) {
        m_watchedWindow->removeEventFilter(this);
    }
    m_watchedWindow = top;
    top->installEventFilter(this);
}

bool MyScreen::eventFilter(QObject* watched, QEvent* event) {
    // Minimised or hidden, the program is in the background: the lesson waits for the student,
    // who presses play on coming back. Losing the focus to another window is not enough.
    if (watched == m_watchedWindow &&
        (event->type() == QEvent::Hide ||
         (event->type() == QEvent::WindowStateChange && m_watchedWindow->isMinimized())) &&
        m_player->playbackState() == QMediaPlayer::PlayingState) {
        m_player->pause();
    }
    return QWidget::eventFilter(watched, event);
}

void MyScreen::resizeEvent(QResizeEvent*) {
    layOut();
}

void MyScreen::layOut() {
    m_surface->setGeometry(rect());
    m_failedNotice->setGeometry(rect().adjusted(kSubtitleSide, 0, -kSubtitleSide, 0));
    const int barHeight = m_controls->sizeHint().height();
    m_controls->setGeometry(0, height() - barHeight, width(), barHeight);
    const int textWidth = qMax(0, width() - 2 * kSubtitleSide);
    const int textHeight = m_subtitle->heightForWidth(textWidth);
    // Over the controls while they are shown, so that neither hides the other.
    const int bottom = height() - kSubtitleBottom - (m_controls->isVisible() ? barHeight : 0);
    m_subtitle->setGeometry(kSubtitleSide, bottom - textHeight, textWidth, textHeight);
    m_controls->raise();
}

void MyScreen::showSubtitle(const QString& text) {
    m_subtitle->setText(subtitleHtml(text));
    m_subtitle->setVisible(!text.trimmed().isEmpty());
    layOut();
}

void MyScreen::showFailed() {
    if (m_failed) {
        return;
    }
    m_failed = true;
    qCInfo(lcVideo).noquote() << "The video cannot be played:" << m_player->errorString();
    m_failedNotice->show();
    m_failedNotice->raise();
    m_subtitle->hide();
    showControls();
    m_controlsTimer->stop();
    keepDisplayAwakeWhilePlaying();
}

void MyScreen::keepDisplayAwakeWhilePlaying() {
    // A failed item can still report the playing state; the end of the media stops the player.
    m_keepAwake->setActive(m_player->playbackState() == QMediaPlayer::PlayingState && !m_failed &&
                           m_player->mediaStatus() != QMediaPlayer::EndOfMedia);
}

void MyScreen::showControls() {
    unsetCursor();
    if (!m_controls->isVisible()) {
        m_controls->show();
        layOut();
    }
}

void MyScreen::restartControlsCountdown() {
    if (m_player->playbackState() == QMediaPlayer::PlayingState && !m_failed) {
        m_controlsTimer->start();
    }
}

void MyScreen::hideControlsIfIdle() {
    if (m_failed || m_player->playbackState() != QMediaPlayer::PlayingState) {
        return;
    }
    // Not while the learner is using them: pointing at them, in the speed menu, or with the
    // keyboard on one of them (hiding it would lose the keyboard's place).
    if (m_controls->underMouse() || m_controls->speedMenu()->isVisible() ||
        m_controls->isAncestorOf(QApplication::focusWidget())) {
        restartControlsCountdown();
        return;
    }
    m_controls->hide();
    setCursor(Qt::BlankCursor);
    layOut();
}

void MyScreen::mouseMoveEvent(QMouseEvent* event) {
    showControls();
    restartControlsCountdown();
    QWidget::mouseMoveEvent(event);
}

void MyScreen::keyPressEvent(QKeyEvent* event) {
    if (handleKey(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool MyScreen::focusNextPrevChild(bool next) {
    return revealControls(next) || QWidget::focusNextPrevChild(next);
}

bool MyScreen::revealControls(bool forward) {
    if (m_controls->isVisible()) {
        return false;
    }
    showControls();
    restartControlsCountdown();
    QWidget* stop = m_controls->seekBar();
    if (!forward) {
        // The last Tab stop of the bar, found through its focus chain.
        for (QWidget* w = stop->nextInFocusChain(); m_controls->isAncestorOf(w);
             w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(m_controls) && w->isEnabled()) {
                stop = w;
            }
        }
    }
    stop->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool MyScreen::handleKey(QKeyEvent* event) {
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return false;
    }
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_K:
            togglePlayPause();
            break;
        case Qt::Key_Left:
            seekBy(-kSeekStepMs);
            break;
        case Qt::Key_Right:
            seekBy(kSeekStepMs);
            break;
        case Qt::Key_Up:
            changeVolume(kVolumeStep);
            break;
        case Qt::Key_Down:
            changeVolume(-kVolumeStep);
            break;
        case Qt::Key_M:
            toggleMute();
            break;
        case Qt::Key_F:
            toggleFullScreen();
            break;
        case Qt::Key_Escape:
            if (!isFullScreen()) {
                return false;
            }
            m_madeFullScreen = true;
            leaveFullScreen();
            break;
        default:
            return false;
    }
    showControls();
    restartControlsCountdown();
    return true;
}

void MyScreen::togglePlayPause() {
    if (m_player->playbackState() == QMediaPlayer::PlayingState) {
        m_player->pause();
    } else {
        m_player->play();
    }
}

void MyScreen::seekBy(qint64 deltaMs) {
    qint64 target = qMax<qint64>(0, m_player->position() + deltaMs);
    if (m_player->duration() > 0) {
        target = qMin(target, m_player->duration());
    }
    m_player->setPosition(target);
}

void MyScreen::changeVolume(float delta) {
    const float volume = qBound(0.0F, m_audio->volume() + delta, 1.0F);
    m_audio->setVolume(volume);
    if (delta > 0 && m_audio->isMuted()) {
        m_audio->setMuted(false);
    }
}

void MyScreen::toggleMute() {
    m_audio->setMuted(!m_audio->isMuted());
}

bool MyScreen::isFullScreen() const {
    return window()->isFullScreen();
}

void MyScreen::toggleFullScreen() {
    if (isFullScreen()) {
        // Also a window that was full screen before: the toggle always leaves.
        m_madeFullScreen = true;
        leaveFullScreen();
        return;
    }
    QWidget* top = window();
    m_wasMaximized = top->isMaximized();
    m_madeFullScreen = true;
    top->showFullScreen();
    m_controls->setFullScreen(true);
}

void MyScreen::leaveFullScreen() {
    if (!m_madeFullScreen || !isFullScreen()) {
        m_madeFullScreen = false;
        return;
    }
    QWidget* top = window();
    if (m_wasMaximized) {
        top->showMaximized();
    } else {
        top->showNormal();
    }
    m_madeFullScreen = false;
    m_controls->setFullScreen(false);
}
