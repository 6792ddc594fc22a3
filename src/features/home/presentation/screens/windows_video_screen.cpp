#include "features/home/presentation/screens/windows_video_screen.h"

#include "core/helper/app_navigator.h"
#include "core/helper/json_fields.h"
#include "core/helper/localization.h"
#include "core/media/lesson_playback.h"
#include "core/media/mpris_service.h"
#include "core/shared/widgets/circular_progress.h"
#include "core/shared/widgets/custom_error.h"
#include "core/shared/widgets/navigator.h"
#include "core/style/app_colors.h"
#include "core/style/app_size.h"
#include "features/home/data/repo/lesson_downloads.h"
#include "features/home/data/repo/lesson_positions.h"
#include "features/home/presentation/controllers/home_cubit.h"
#include "features/home/presentation/controllers/resume_offer.h"
#include "features/home/presentation/widgets/download_button.h"
#include "features/home/presentation/widgets/my_screen.h"
#include "features/home/presentation/widgets/resume_chip.h"
#include "features/home/presentation/widgets/video_app_bar.h"
#include "features/home/presentation/widgets/video_control_bar.h"
#include "features/home/presentation/widgets/video_seek_bar.h"
#include "features/repositories.h"

#include <QApplication>
#include <QEasingCurve>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVariantAnimation>
#include <QWindow>
#include <QtMath>

WindowsVideoScreen::WindowsVideoScreen(LessonModel lesson, LessonDownload::Place place,
                                       QWidget* parent)
    : QWidget(parent),
      m_lesson(std::move(lesson)),
      m_place(std::move(place)),
      m_box(new QWidget(this)),
      m_resumeChip(new ResumeChip(m_box)),
      m_appBar(new VideoAppBar(m_lesson.name.value_or(QString()), this)),
      m_appBarAnimController(new QVariantAnimation(this)),
      m_hideTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("windowsVideoScreen"));
    // The navigator's title bar shows this in the tall layout.
    setWindowTitle(m_lesson.name.value_or(QString()));
    // It keeps the keyboard for the player's keys, but is no Tab stop: it would show nothing.
    // Assistive technology names it after the lesson.
    setFocusPolicy(Qt::ClickFocus);
    setAccessibleName(m_lesson.name.value_or(QString()).trimmed().isEmpty()
                          ? Localization::text(QStringLiteral("video.screen"))
                          : *m_lesson.name);
    setAutoFillBackground(true);

    m_box->setObjectName(QStringLiteral("videoBox"));
    // The video and its controls read left to right in every language.
    m_box->setLayoutDirection(Qt::LeftToRight);
    m_box->setAutoFillBackground(true);
    QPalette black = m_box->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_box->setPalette(black);

    connect(m_resumeChip, &ResumeChip::tapped, this, [this] {
        if (m_resumeOffer && !m_closed) {
            m_resumeOffer->accept();
        }
    });

    m_appBar->hide();
    connect(m_appBar, &VideoAppBar::backRequested, this, [this] {
        if (m_closed) {
            return;
        }
        // After the key or click that asked for it: the screen is not closed under its own event.
        if (Navigator* nav = navigator(); nav != nullptr && nav->contains(this)) {
            nav->requestBack();
        } else {
            AppNavigator::pop();
        }
    });
    // The keyboard's way back in the wide layout: the bar slides in while its back control holds
    // the focus, and goes as usual once the focus has left it.
    connect(m_appBar, &VideoAppBar::focusHeld, this, [this](bool held) {
        if (m_closed || !m_wide) {
            return;
        }
        if (held && m_isAppBarVisible && !m_slidingForward) {
            // Sliding out: it comes back in for the focus.
            m_hideTimer->stop();
            runSlide(true);
        } else if (held) {
            showAppBar();
        } else if (m_isAppBarVisible) {
            scheduleAppBarHide();
        }
    });

    // The controller runs linearly from 0 to 1; the easing is applied when the bar is placed,
    // out-cubic while it slides in and in-cubic while it slides out.
    m_appBarAnimController->setEasingCurve(QEasingCurve::Linear);
    connect(m_appBarAnimController, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) {
                if (m_closed) {
                    return;
                }
                m_slideValue = value.toDouble();
                placeAppBar();
            });
    connect(m_appBarAnimController, &QVariantAnimation::finished, this,
            &WindowsVideoScreen::slideFinished);

    m_hideTimer->setSingleShot(true);
    m_hideTimer->setTimerType(Qt::PreciseTimer);
    m_hideTimer->setInterval(kHideDelayMs);
    connect(m_hideTimer, &QTimer::timeout, this, [this] {
        if (!m_closed && !barHoldsFocus()) {
            hideAppBar();
        }
    });
}

WindowsVideoScreen::~WindowsVideoScreen() {
    closeScreen(false);
    // A screen that is its own window moves the focus out of the bar while QWidget's part of it
    // closes the window, when this object is no longer one.
    m_appBar->disconnect(this);
}

MyScreen* WindowsVideoScreen::playerPanel() const {
    return qobject_cast<MyScreen*>(m_content.data());
}

bool WindowsVideoScreen::isHideCountdownActive() const {
    return m_hideTimer->isActive();
}

bool WindowsVideoScreen::isSliding() const {
    return m_appBarAnimController->state() == QAbstractAnimation::Running;
}

// ---- drawing

void WindowsVideoScreen::showEvent(QShowEvent*) {
    watchWindow();
    watchNavigator();
    relayout();
    if (!m_drawn) {
        m_drawn = true;
        firstDrawing();
    }
}

void WindowsVideoScreen::firstDrawing() {
    m_cubit = makeHolder<HomeCubit>(Repositories::home());
    m_cubit->provideTo(this);
    connect(m_cubit.get(), &HomeCubit::stateEmitted, this, &WindowsVideoScreen::drawState);
    m_positions = LessonPositions::forSignedInStudent();
    m_mediaControls =
        new MprisService(m_lesson.name.value_or(QString()), JsonFields::decimalText(m_lesson.id),
                         LessonPlayback::speeds(), this, this);
    if (LessonDownloads* downloads = LessonDownloads::current()) {
        const LessonDownload* kept = downloads->find(JsonFields::decimalText(m_lesson.id));
        if (kept != nullptr && kept->isComplete()) {
            m_keptVideo = kept->video();
            m_keptFolder = kept->folder();
        }
    }
    fetchVideo();
}

void WindowsVideoScreen::fetchVideo() {
    if (m_closed) {
        return;
    }
    if (m_keptVideo) {
        // Nothing to ask: the stream still checks the lesson's version when the service answers.
        drawState();
        return;
    }
    m_cubit->getVideo(JsonFields::decimalText(m_lesson.id));
}

void WindowsVideoScreen::drawState() {
    if (m_closed) {
        return;
    }
    BoxKind kind = BoxKind::Player;
    if (m_cubit->state() == HomeState::SubjectLoading) {
        kind = BoxKind::Loading;
    } else if (m_cubit->state() == HomeState::SubjectError) {
        kind = BoxKind::Error;
    }
    // The same kind keeps what the box shows, above all a playing panel.
    if (kind == m_boxKind && m_content) {
        return;
    }
    if (m_content) {
        QWidget* old = m_content;
        m_content = nullptr;
        old->hide();
        if (qobject_cast<MyScreen*>(old) != nullptr) {
            releasePlayer();
            delete old;
        } else {
            old->deleteLater();  // it may be the sender of the reload being handled
        }
    }
    m_boxKind = kind;
    bool placeDownload = false;
    switch (kind) {
        case BoxKind::Loading:
            m_content = new CircularProgress(40, Qt::white, m_box);
            break;
        case BoxKind::Error: {
            // The whole page, not only the video box: a 16:9 strip is too low for the panel.
            auto* scroll = new QScrollArea(this);
            scroll->setObjectName(QStringLiteral("videoErrorScroll"));
            // The panel is the stop; the scroll area around it would be an empty one.
            scroll->setFocusPolicy(Qt::NoFocus);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidgetResizable(true);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // Laid out in the program's language, like every other error panel.
            scroll->setLayoutDirection(QGuiApplication::layoutDirection());
            auto* error = new CustomError(scroll);
            error->setAutoFillBackground(true);
            QPalette page = error->palette();
            page.setColor(QPalette::Window, AppColors::white());
            error->setPalette(page);
            scroll->setWidget(error);
            connect(error, &CustomError::reloadRequested, this, &WindowsVideoScreen::fetchVideo);
            m_content = scroll;
            break;
        }
        case BoxKind::Player: {
            QString path;
            if (m_keptVideo) {
                path = m_keptVideo->path.value_or(QString());
            } else if (m_cubit->video().has_value()) {
                path = m_cubit->video()->path.value_or(QString());
            }
            m_playback = std::make_unique<LessonPlayback>(path, nullptr, m_keptFolder);
            m_content = new MyScreen(m_playback.get(), m_box);
            m_mediaControls->setPlayback(m_playback.get());
            m_resumeOffer = std::make_unique<ResumeOffer>(m_playback.get(), m_positions.get(),
                                                          JsonFields::decimalText(m_lesson.id));
            connect(m_resumeOffer.get(), &ResumeOffer::shownChanged, this,
                    &WindowsVideoScreen::showResumeChip);
            showResumeChip(m_resumeOffer->isShown());
            // After the panel: the keyboard reaches it after the player's controls.
            const std::optional<VideoModel> record = m_keptVideo ? m_keptVideo : m_cubit->video();
            if (m_downloadButton == nullptr && record.has_value()) {
                m_downloadButton = new DownloadButton(m_lesson, *record, m_place, this);
                // The wide layout is all video: there the action rides in the sliding bar, with
                // the bar's fixed sizes.
                m_barDownloadButton = new DownloadButton(m_lesson, *record, m_place);
                m_barDownloadButton->setObjectName(QStringLiteral("videoBarDownload"));
                m_barDownloadButton->setFixedHeight(40);
                m_barDownloadButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
                m_appBar->setAction(m_barDownloadButton);
                placeDownload = true;
            }
            break;
        }
        case BoxKind::Empty:
            break;
    }
    if (m_content) {
        placeContent();
        m_content->show();
        m_resumeChip->raise();
        m_appBar->raise();
    }
    if (placeDownload) {
        relayout();
    }
}

void WindowsVideoScreen::placeContent() {
    if (!m_content) {
        return;
    }
    m_content->setGeometry(m_content->parentWidget() == m_box ? m_box->rect() : rect());
    placeResumeChip();
}

void WindowsVideoScreen::showResumeChip(bool shown) {
    if (m_closed || !shown || !m_resumeOffer) {
        // Going while it has the keyboard: the keyboard goes back to the player.
        if (m_resumeChip->hasFocus() && !m_closed) {
            setFocus(Qt::OtherFocusReason);
        }
        m_resumeChip->hide();
        return;
    }
    m_resumeChip->offer(m_resumeOffer->text());
    placeResumeChip();
}

void WindowsVideoScreen::placeResumeChip() {
    const MyScreen* panel = playerPanel();
    if (panel == nullptr || !m_resumeChip->isVisible()) {
        return;
    }
    // At the reading start of the video's bottom edge, just above where the control bar stands.
    const QSize size = m_resumeChip->sizeHint().boundedTo(
        QSize(qMax(0, m_box->width() - 2 * AppSize::width(16)), m_resumeChip->sizeHint().height()));
    const int bottom =
        m_box->height() - panel->controlBar()->sizeHint().height() - AppSize::height(12);
    const int x = QGuiApplication::layoutDirection() == Qt::RightToLeft
                      ? m_box->width() - AppSize::width(16) - size.width()
                      : AppSize::width(16);
    m_resumeChip->setGeometry(QRect(QPoint(x, qMax(0, bottom - size.height())), size));
    m_resumeChip->raise();
}

Navigator* WindowsVideoScreen::navigator() const {
    for (QWidget* widget = parentWidget(); widget != nullptr; widget = widget->parentWidget()) {
        if (auto* found = qobject_cast<Navigator*>(widget)) {
            return found;
        }
    }
    return nullptr;
}

void WindowsVideoScreen::watchNavigator() {
    Navigator* found = navigator();
    if (found == nullptr || found == m_navigator) {
        return;
    }
    m_navigator = found;
    connect(found, &Navigator::routesChanged, this, [this] {
        if (m_navigator && !m_navigator->contains(this)) {
            closeScreen(true);
        }
    });
}

void WindowsVideoScreen::watchWindow() {
    QWidget* top = window();
    if (top != m_watchedWindow) {
        if (m_watchedWindow) {
            m_watchedWindow->removeEventFilter(this);
        }
        m_watchedWindow = top;
        top->installEventFilter(this);
    }
    // Pointer movement is watched on the native window: Qt drops a move without buttons at the
    // innermost widget under the pointer unless that one tracks the mouse.
    QWindow* handle = top->windowHandle();
    if (handle != m_watchedHandle) {
        if (m_watchedHandle) {
            m_watchedHandle->removeEventFilter(this);
        }
        m_watchedHandle = handle;
        if (handle != nullptr) {
            handle->installEventFilter(this);
        }
    }
}

bool WindowsVideoScreen::isOverThisPage(const QPointF& globalPosition) const {
    if (!isVisible() || !m_watchedWindow) {
        return false;
    }
    const QPoint inWindow = m_watchedWindow->mapFromGlobal(globalPosition.toPoint());
    QWidget* hit = m_watchedWindow->childAt(inWindow);
    return hit == this || (hit != nullptr && isAncestorOf(hit));
}

void WindowsVideoScreen::resizeEvent(QResizeEvent*) {
    relayout();
}

void WindowsVideoScreen::relayout() {
    const QSize space = window()->size();
    const bool wide = space.width() > space.height();
    if (!m_laidOut || wide != m_wide) {
        m_laidOut = true;
        m_wide = wide;
        applyLayout();
    }
    const int boxHeight = m_wide ? height() : width() * 9 / 16;
    m_box->setGeometry(0, 0, width(), boxHeight);
    if (m_downloadButton != nullptr) {
        // The wide layout is all video (its action is in the sliding bar); the action waits
        // under it in the tall one.
        const int margin = AppSize::width(16);
        m_downloadButton->setGeometry(margin, boxHeight + AppSize::height(16), width() - 2 * margin,
                                      AppSize::height(42));
        m_downloadButton->setVisible(!m_wide);
    }
    if (m_barDownloadButton != nullptr) {
        // As wide as its widest label, so the title does not move while the percentage counts
        // up; its padding follows the window's scale.
        const QFontMetricsF metrics(m_barDownloadButton->font());
        double widest = metrics.horizontalAdvance(
            Localization::text(QStringLiteral("downloads.state.downloading")).arg(100));
        for (const QString& key :
             {QStringLiteral("downloads.download"), QStringLiteral("downloads.state.complete"),
              QStringLiteral("downloads.resume")}) {
            widest = qMax(widest, metrics.horizontalAdvance(Localization::text(key)));
        }
        m_barDownloadButton->setFixedWidth(qCeil(widest) + 2 * AppSize::width(12) +
                                           AppSize::width(8));
    }
    placeContent();
    placeAppBar();
}

void WindowsVideoScreen::applyLayout() {
    QPalette background = palette();
    background.setColor(QPalette::Window, m_wide ? QColor(Qt::black) : AppColors::white());
    setPalette(background);
    if (Navigator* nav = navigator()) {
        nav->setTitleBarShown(this, !m_wide);
    }
    if (!m_wide) {
        // The sliding bar belongs to the wide layout only: it starts hidden there next time.
        m_hideTimer->stop();
        m_appBarAnimController->stop();
        m_slideValue = 0;
        m_isAppBarVisible = false;
        m_appBar->hide();
    }
}

// ---- the sliding title bar

void WindowsVideoScreen::placeAppBar() {
    const QEasingCurve curve(m_slidingForward ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    const double shown = curve.valueForProgress(m_slideValue);
    const int barHeight = VideoAppBar::kHeight;
    m_appBar->setGeometry(0, qRound(-barHeight * (1.0 - shown)), width(), barHeight);
    m_appBar->raise();
}

bool WindowsVideoScreen::event(QEvent* event) {
    if (event->type() == QEvent::Leave && m_wide && m_isAppBarVisible && !m_closed) {
        scheduleAppBarHide();
    }
    return QWidget::event(event);
}

void WindowsVideoScreen::onMouseHover(const QPointF& windowPosition) {
    if (windowPosition.y() <= kBandHeight) {
        showAppBar();
    } else if (m_isAppBarVisible) {
        scheduleAppBarHide();
    }
}

void WindowsVideoScreen::showAppBar() {
    m_hideTimer->stop();
    if (m_isAppBarVisible) {
        return;
    }
    m_isAppBarVisible = true;
    m_appBar->show();
    runSlide(true);
}

void WindowsVideoScreen::scheduleAppBarHide() {
    m_hideTimer->start();
}

void WindowsVideoScreen::hideAppBar() {
    runSlide(false);
}

void WindowsVideoScreen::runSlide(bool forward) {
    m_appBarAnimController->stop();
    m_slidingForward = forward;
    const double end = forward ? 1.0 : 0.0;
    // Like a controller resumed part-way: only the rest of the 300 ms.
    const int duration = qRound(kSlideMs * qAbs(end - m_slideValue));
    if (duration == 0) {
        m_slideValue = end;
        placeAppBar();
        slideFinished();
        return;
    }
    m_appBarAnimController->setStartValue(m_slideValue);
    m_appBarAnimController->setEndValue(end);
    m_appBarAnimController->setDuration(duration);
    m_appBarAnimController->start();
}

void WindowsVideoScreen::slideFinished() {
    if (m_closed || m_slidingForward) {
        return;
    }
    m_isAppBarVisible = false;
    m_appBar->hide();
}

// ---- window events

bool WindowsVideoScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedHandle && !m_closed && m_wide && event->type() == QEvent::MouseMove) {
        const auto* move = static_cast<QMouseEvent*>(event);
        if (move->buttons() == Qt::NoButton && isOverThisPage(move->globalPosition())) {
            // The native window's coordinates are the window's: y is the distance from its top.
            onMouseHover(move->position());
        }
    }
    if (watched == m_watchedWindow && !m_closed && event->type() == QEvent::Resize) {
        relayout();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- keyboard and closing

void WindowsVideoScreen::keyPressEvent(QKeyEvent* event) {
    if (MyScreen* panel = playerPanel(); panel != nullptr && !m_closed && panel->handleKey(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool WindowsVideoScreen::focusNextPrevChild(bool next) {
    MyScreen* panel = playerPanel();
    // While the chip is offered it is the first stop after the player, before its controls.
    if (panel != nullptr && !m_closed && m_resumeChip->isVisible()) {
        const QWidget* focused = QApplication::focusWidget();
        if (next && (focused == this || focused == panel)) {
            m_resumeChip->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (focused == m_resumeChip) {
            if (!next) {
                setFocus(Qt::BacktabFocusReason);
            } else if (!panel->revealControls(true)) {
                panel->controlBar()->seekBar()->setFocus(Qt::TabFocusReason);
            }
            return true;
        }
    }
    // From the screen itself (its keyboard keeper), Tab brings the player's hidden controls back.
    if (panel != nullptr && !m_closed && QApplication::focusWidget() == this &&
        panel->revealControls(next)) {
        return true;
    }
    if (m_closed || !m_wide || m_appBar->isVisible()) {
        return QWidget::focusNextPrevChild(next);
    }
    // The bar out of sight still has its place in the Tab ring: it is put there for this step and
    // stays only when the step lands on its back control (which then slides it in).
    m_appBar->show();
    const bool moved = QWidget::focusNextPrevChild(next);
    if (!barHoldsFocus() && !m_isAppBarVisible) {
        m_appBar->hide();
    }
    return moved;
}

bool WindowsVideoScreen::barHoldsFocus() const {
    const QWidget* focused = QApplication::focusWidget();
    return focused != nullptr && m_appBar->isAncestorOf(focused);
}

void WindowsVideoScreen::closeScreen(bool releasePanelNow) {
    if (m_closed) {
        return;
    }
    m_closed = true;
    m_hideTimer->stop();
    m_appBarAnimController->stop();
    if (m_watchedWindow) {
        m_watchedWindow->removeEventFilter(this);
    }
    if (m_watchedHandle) {
        m_watchedHandle->removeEventFilter(this);
    }
    if (m_cubit) {
        // A fetch in flight keeps the holder alive; its later emissions are refused.
        m_cubit->close();
    }
    // The desktop's media controls let go of the lesson at once.
    delete m_mediaControls;
    m_mediaControls = nullptr;
    if (MyScreen* panel = playerPanel(); panel != nullptr && releasePanelNow) {
        panel->leaveFullScreen();
    }
    releasePlayer();
    if (MyScreen* panel = playerPanel(); panel != nullptr && releasePanelNow) {
        m_content = nullptr;
        delete panel;
    }
}

void WindowsVideoScreen::releasePlayer() {
    if (m_resumeOffer) {
        // Where the student stopped, written now: the screen or the program is closing.
        m_resumeOffer->keepNow();
        m_resumeOffer.reset();
    }
    m_resumeChip->hide();
    // The sound stops now, before the surface it draws on goes.
    m_playback.reset();
}
