#include "features/home/presentation/widgets/my_screen.h"

#include "core/helper/localization.h"
#include "core/media/lesson_playback.h"
#include "core/shared/widgets/circular_progress.h"
#include "features/home/presentation/widgets/video_control_bar.h"
#include "features/home/presentation/widgets/video_seek_bar.h"
#include "features/home/presentation/widgets/video_surface.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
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

const int kIndicatorSide = 48;

}  // namespace

MyScreen::MyScreen(LessonPlayback* playback, QWidget* parent)
    : QWidget(parent),
      m_playback(playback),
      m_surface(new VideoSurface(this)),
      m_subtitle(new QLabel(this)),
      m_loading(new CircularProgress(kIndicatorSide, Qt::white, this)),
      m_failedBox(new QWidget(this)),
      m_failedNotice(
          new QLabel(Localization::text(QStringLiteral("video.cannot_play")), m_failedBox)),
      m_tryAgain(
          new QPushButton(Localization::text(QStringLiteral("video.try_again")), m_failedBox)),
      m_controls(new VideoControlBar(m_playback, this)),
      m_controlsTimer(new QTimer(this)) {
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

    m_loading->setObjectName(QStringLiteral("videoLoading"));
    m_loading->setAccessibleName(Localization::text(QStringLiteral("video.loading")));
    m_loading->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_loading->hide();

    // The notice and its button, centred over the black box, in the program's language.
    m_failedBox->setObjectName(QStringLiteral("videoFailedBox"));
    m_failedBox->setLayoutDirection(QGuiApplication::layoutDirection());
    m_failedNotice->setObjectName(QStringLiteral("videoFailed"));
    m_failedNotice->setAlignment(Qt::AlignCenter);
    m_failedNotice->setWordWrap(true);
    QPalette light = m_failedNotice->palette();
    light.setColor(QPalette::WindowText, Qt::white);
    m_failedNotice->setPalette(light);
    QFont noticeFont = m_failedNotice->font();
    noticeFont.setPixelSize(16);
    m_failedNotice->setFont(noticeFont);
    m_tryAgain->setObjectName(QStringLiteral("videoTryAgain"));
    m_tryAgain->setAccessibleName(m_tryAgain->text());
    m_tryAgain->setAccessibleDescription(
        Localization::text(QStringLiteral("video.try_again_desc")));
    m_tryAgain->setFocusPolicy(Qt::StrongFocus);
    // Enter presses it as it does every button here; outside a dialog a push button takes only
    // Space.
    m_tryAgain->setAutoDefault(true);
    m_tryAgain->setCursor(Qt::PointingHandCursor);
    m_tryAgain->setFont(noticeFont);
    m_tryAgain->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: rgba(255,255,255,40); border: 1px solid white;"
        " border-radius: 6px; padding: 6px 18px; }"
        "QPushButton:hover { background: rgba(255,255,255,70); }"
        "QPushButton:focus { border: 2px solid #8ab4f8; }"));
    auto* failedColumn = new QVBoxLayout(m_failedBox);
    failedColumn->setSpacing(12);
    failedColumn->addStretch(1);
    failedColumn->addWidget(m_failedNotice);
    failedColumn->addWidget(m_tryAgain, 0, Qt::AlignHCenter);
    failedColumn->addStretch(1);
    m_failedBox->hide();
    // Reopens here: no navigation, so nothing is reported again.
    connect(m_tryAgain, &QPushButton::clicked, m_playback, &LessonPlayback::retry);

    m_controlsTimer->setSingleShot(true);
    m_controlsTimer->setInterval(kControlsHideMs);
    connect(m_controlsTimer, &QTimer::timeout, this, &MyScreen::hideControlsIfIdle);
    connect(m_controls, &VideoControlBar::fullScreenToggled, this, &MyScreen::toggleFullScreen);

    m_playback->setVideoSink(m_surface->videoSink());
    connect(m_surface->videoSink(), &QVideoSink::subtitleTextChanged, this,
            &MyScreen::showSubtitle);
    connect(m_playback, &LessonPlayback::stateChanged, this, &MyScreen::showState);
    connect(m_playback, &LessonPlayback::playingChanged, this, [this] {
        showControls();
        if (m_playback->isPlaying()) {
            restartControlsCountdown();
        } else {
            m_controlsTimer->stop();
        }
    });
    showState();
    layOut();
}

// The window is left alone here: it may be half destroyed already. Whoever closes the panel
// calls leaveFullScreen() first.
MyScreen::~MyScreen() = default;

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
        m_playback && m_playback->isPlayRequested()) {
        m_playback->pause();
    }
    return QWidget::eventFilter(watched, event);
}

void MyScreen::resizeEvent(QResizeEvent*) {
    layOut();
}

void MyScreen::layOut() {
    m_surface->setGeometry(rect());
    m_failedBox->setGeometry(rect().adjusted(kSubtitleSide, 0, -kSubtitleSide, 0));
    m_loading->setGeometry(
        QRect(QPoint(0, 0), QSize(kIndicatorSide, kIndicatorSide) * 2)
            .translated(rect().center() - QPoint(kIndicatorSide, kIndicatorSide)));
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

void MyScreen::showState() {
    if (!m_playback) {
        return;
    }
    const bool failed = m_playback->hasFailed();
    m_loading->setVisible(m_playback->isWaiting());
    if (m_loading->isVisible()) {
        m_loading->raise();
    }
    if (failed == m_failedShown) {
        return;
    }
    m_failedShown = failed;
    m_failedBox->setVisible(failed);
    if (failed) {
        m_failedBox->raise();
        m_subtitle->hide();
        showControls();
        m_controlsTimer->stop();
        // Keyboard users land on the way out.
        if (hasFocus() || (window() != nullptr && window()->isActiveWindow())) {
            m_tryAgain->setFocus(Qt::OtherFocusReason);
        }
    } else if (m_tryAgain->hasFocus()) {
        setFocus(Qt::OtherFocusReason);
    }
    m_controls->raise();
}

void MyScreen::showControls() {
    unsetCursor();
    if (!m_controls->isVisible()) {
        m_controls->show();
        layOut();
    }
}

void MyScreen::restartControlsCountdown() {
    if (m_playback && m_playback->isPlaying()) {
        m_controlsTimer->start();
    }
}

void MyScreen::hideControlsIfIdle() {
    if (!m_playback || !m_playback->isPlaying()) {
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
    if (!m_playback ||
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        return false;
    }
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_K:
            m_playback->togglePlayPause();
            break;
        case Qt::Key_Left:
            m_playback->seekBy(-kSeekStepMs);
            break;
        case Qt::Key_Right:
            m_playback->seekBy(kSeekStepMs);
            break;
        case Qt::Key_Up:
            m_playback->changeVolume(kVolumeStep);
            break;
        case Qt::Key_Down:
            m_playback->changeVolume(-kVolumeStep);
            break;
        case Qt::Key_M:
            m_playback->toggleMute();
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
