/*
 * Builds the player's bottom bar: a seek bar above one row of player buttons, a volume slider, a
 * time label and a speed menu. User input goes straight to LessonPlayback slots, while the
 * playback's signals come back to the show methods, which refresh icons, tooltips, accessible
 * names and values from the playback's current state. The bar holds no playback state of its own,
 * so the constructor calls each show method once to start in step. The full-screen icon changes
 * only through setFullScreen; a click just emits fullScreenToggled for the owner to act on.
 */
#include "features/home/presentation/widgets/video_control_bar.h"

#include "core/helper/localization.h"
#include "core/media/lesson_playback.h"
#include "features/home/presentation/widgets/player_button.h"
#include "features/home/presentation/widgets/player_icons.h"
#include "features/home/presentation/widgets/video_seek_bar.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const int kIconSide = 24;
// Also used by resizeEvent to add back the slider's gap when the slider is hidden.
const int kRowSpacing = 2;

// "1.5×", kept in this order in a right-to-left program too.
QString speedText(qreal speed) {
    // The C locale gives a dot and Latin digits in any language; with 'g' and 3 digits, 1.5 gives
    // "1.5" and 1 gives "1". A left-to-right mark on each side keeps number and sign in order.
    return QChar(0x200E) + QLocale::c().toString(speed, 'g', 3) + QChar(0x00D7) + QChar(0x200E);
}

}  // namespace

// playback is dereferenced throughout, here and in every slot, so it must be non-null for the
// bar's lifetime.
VideoControlBar::VideoControlBar(LessonPlayback* playback, QWidget* parent)
    : QWidget(parent),
      m_playback(playback),
      m_seek(new VideoSeekBar(this)),
      m_previous(makeButton(QStringLiteral("videoPrevious"))),
      m_play(makeButton(QStringLiteral("videoPlayPause"))),
      m_next(makeButton(QStringLiteral("videoNext"))),
      m_mute(makeButton(QStringLiteral("videoMute"))),
      m_volume(new QSlider(Qt::Horizontal, this)),
      m_time(new QLabel(this)),
      m_speed(makeButton(QStringLiteral("videoSpeed"))),
      m_speedMenu(new QMenu(this)),
      m_fullScreen(makeButton(QStringLiteral("videoFullScreen"))) {
    setObjectName(QStringLiteral("videoControlBar"));
    // The row keeps one order whatever the program's language.
    setLayoutDirection(Qt::LeftToRight);

    m_previous->setToolTip(Localization::text(QStringLiteral("video.previous")));
    m_previous->setAccessibleName(m_previous->toolTip());
    m_next->setToolTip(Localization::text(QStringLiteral("video.next")));
    m_next->setAccessibleName(m_next->toolTip());
    // The panel plays one item: there is nothing after it.
    m_next->setEnabled(false);
    const qreal ratio = devicePixelRatioF();
    m_previous->setIcon(
        PlayerIcons::icon(PlayerIcons::Kind::Previous, kIconSide, Qt::white, ratio));
    m_next->setIcon(PlayerIcons::icon(PlayerIcons::Kind::Next, kIconSide, Qt::white, ratio));

    m_volume->setObjectName(QStringLiteral("videoVolume"));
    m_volume->setRange(0, 100);
    m_volume->setFixedWidth(80);
    // Not a Tab stop; the keyboard reaches volume only through the mute button.
    m_volume->setFocusPolicy(Qt::NoFocus);
    m_volume->setToolTip(Localization::text(QStringLiteral("video.volume")));
    m_volume->setAccessibleName(m_volume->toolTip());
    m_volume->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 4px; background: rgba(255,255,255,90);"
        " border-radius: 2px; }"
        "QSlider::sub-page:horizontal { background: white; border-radius: 2px; }"
        "QSlider::handle:horizontal { background: white; width: 12px; margin: -4px 0;"
        " border-radius: 6px; }"));

    m_time->setObjectName(QStringLiteral("videoTime"));
    QPalette ink = m_time->palette();
    ink.setColor(QPalette::WindowText, Qt::white);
    m_time->setPalette(ink);
    QFont timeFont = m_time->font();
    timeFont.setPixelSize(14);
    m_time->setFont(timeFont);

    m_speed->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_speed->setPopupMode(QToolButton::InstantPopup);
    m_speed->setMenu(m_speedMenu);
    m_speed->setToolTip(Localization::text(QStringLiteral("video.speed")));
    // Named by what it sets; the rate itself, without the direction marks, is its description.
    m_speed->setAccessibleName(m_speed->toolTip());
    m_speed->setFont(timeFont);
    m_speed->setStyleSheet(
        QStringLiteral("QToolButton { color: white; border: none; padding: 0 6px; }"
                       "QToolButton::menu-indicator { image: none; width: 0; }"));
    m_speedMenu->setObjectName(QStringLiteral("videoSpeedMenu"));
    // A list in the display language, not part of the left-to-right video box: its mark for the
    // current rate sits on the language's start side.
    m_speedMenu->setLayoutDirection(Localization::isRightToLeft() ? Qt::RightToLeft
                                                                  : Qt::LeftToRight);
    // A QActionGroup is exclusive by default, so checking one rate unchecks the rest.
    auto* speeds = new QActionGroup(m_speedMenu);
    for (const qreal speed : LessonPlayback::kSpeeds) {
        QAction* action = m_speedMenu->addAction(speedText(speed));
        action->setCheckable(true);
        action->setData(speed);
        speeds->addAction(action);
        // The rate is captured by value; the check marks are set later, by showSpeed, when
        // speedChanged comes back.
        connect(action, &QAction::triggered, this, [this, speed] { m_playback->setSpeed(speed); });
    }

    // Created without a parent; the column below takes it over when the row is added.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 0, 8, 4);
    row->setSpacing(kRowSpacing);
    row->addWidget(m_previous);
    row->addWidget(m_play);
    row->addWidget(m_next);
    row->addWidget(m_mute);
    row->addWidget(m_volume);
    row->addSpacing(10);
    row->addWidget(m_time);
    row->addStretch(1);
    row->addWidget(m_speed);
    row->addWidget(m_fullScreen);

    auto* column = new QVBoxLayout(this);
    // The 24 on top leaves room for the shade to fade in above the seek bar.
    column->setContentsMargins(8, 24, 8, 4);
    column->setSpacing(0);
    column->addWidget(m_seek);
    column->addLayout(row);

    connect(m_seek, &VideoSeekBar::seekRequested, m_playback, &LessonPlayback::seekTo);
    // With one item, previous means back to the start.
    connect(m_previous, &QToolButton::clicked, this, [this] { m_playback->seekTo(0); });
    connect(m_play, &QToolButton::clicked, m_playback, &LessonPlayback::togglePlayPause);
    connect(m_mute, &QToolButton::clicked, m_playback, &LessonPlayback::toggleMute);
    // Slider 0 to 100 maps to 0.0 to 1.0, so 35 sets 0.35.
    connect(m_volume, &QSlider::valueChanged, this,
            [this](int value) { m_playback->setVolume(static_cast<float>(value) / 100.0F); });
    connect(m_fullScreen, &QToolButton::clicked, this, &VideoControlBar::fullScreenToggled);

    connect(m_playback, &LessonPlayback::stateChanged, this, &VideoControlBar::showPlaybackState);
    connect(m_playback, &LessonPlayback::positionChanged, this, &VideoControlBar::showTime);
    connect(m_playback, &LessonPlayback::durationChanged, this, &VideoControlBar::showTime);
    connect(m_playback, &LessonPlayback::bufferedChanged, this, &VideoControlBar::showBuffered);
    connect(m_playback, &LessonPlayback::speedChanged, this, &VideoControlBar::showSpeed);
    connect(m_playback, &LessonPlayback::volumeChanged, this, &VideoControlBar::showVolume);

    // Fills every control from the playback's state before any signal arrives.
    showPlaybackState();
    showVolume();
    showTime();
    showSpeed();
    setFullScreen(false);
}

// Called from the initialiser list; each button is parented to the bar and at least 36 by 36.
QToolButton* VideoControlBar::makeButton(const QString& name) {
    auto* button = new PlayerButton(this);
    button->setObjectName(name);
    button->setIconSize(QSize(kIconSide, kIconSide));
    button->setMinimumSize(36, 36);
    return button;
}

// 3725000 ms gives total 3725, so 1 hour, 2 minutes, 5 seconds: "1:02:05". 65000 gives "1:05",
// with minutes unpadded when there are no hours. Negative input is clamped to "0:00".
QString VideoControlBar::formatTime(qint64 ms) {
    const qint64 total = qMax<qint64>(0, ms) / 1000;
    const qint64 hours = total / 3600;
    const qint64 minutes = (total / 60) % 60;
    const qint64 seconds = total % 60;
    if (hours > 0) {
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(seconds, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1:%2").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0'));
}

// Changes the icon and its names only; the owner calls this once the window has actually changed.
void VideoControlBar::setFullScreen(bool fullScreen) {
    const auto kind =
        fullScreen ? PlayerIcons::Kind::ExitFullScreen : PlayerIcons::Kind::FullScreen;
    m_fullScreen->setIcon(PlayerIcons::icon(kind, kIconSide, Qt::white, devicePixelRatioF()));
    m_fullScreen->setToolTip(Localization::text(fullScreen
                                                    ? QStringLiteral("video.exit_full_screen")
                                                    : QStringLiteral("video.full_screen")));
    m_fullScreen->setAccessibleName(m_fullScreen->toolTip());
}

void VideoControlBar::showPlaybackState() {
    // What the student asked for: a failed or ended lesson offers play.
    const bool playing = m_playback->isPlayRequested();
    const auto kind = playing ? PlayerIcons::Kind::Pause : PlayerIcons::Kind::Play;
    m_play->setIcon(PlayerIcons::icon(kind, kIconSide, Qt::white, devicePixelRatioF()));
    m_play->setToolTip(
        Localization::text(playing ? QStringLiteral("video.pause") : QStringLiteral("video.play")));
    m_play->setAccessibleName(m_play->toolTip());
}

void VideoControlBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The width every control needs, whether the slider is in the row now or not.
    int needed = layout()->minimumSize().width();
    if (m_volume->isHidden()) {
        needed += m_volume->width() + kRowSpacing;
    }
    m_volume->setHidden(width() < needed);
}

void VideoControlBar::showVolume() {
    const float heard = m_playback->heardVolume();
    PlayerIcons::Kind kind = PlayerIcons::Kind::VolumeHigh;
    // Heard volume 0 or below shows the cross, below 0.5 one wave, else two: 0.3 gives one wave.
    if (heard <= 0.0F) {
        kind = PlayerIcons::Kind::VolumeMuted;
    } else if (heard < 0.5F) {
        kind = PlayerIcons::Kind::VolumeLow;
    }
    m_mute->setIcon(PlayerIcons::icon(kind, kIconSide, Qt::white, devicePixelRatioF()));
    // The tooltip follows the mute flag, while the icon follows the heard volume.
    m_mute->setToolTip(Localization::text(m_playback->isMuted() ? QStringLiteral("video.unmute")
                                                                : QStringLiteral("video.mute")));
    m_mute->setAccessibleName(m_mute->toolTip());
    // Without the blocker, setValue would fire valueChanged and write the rounded value back to
    // the playback: 0.333 would become 0.33.
    const QSignalBlocker quiet(m_volume);
    m_volume->setValue(qRound(heard * 100.0F));
}

void VideoControlBar::showTime() {
    const qint64 duration = m_playback->duration();
    m_seek->setDuration(duration);
    m_seek->setPosition(m_playback->position());
    m_time->setText(formatTime(m_playback->position()) + QStringLiteral(" / ") +
                    formatTime(duration));
    // Buffered ranges are refreshed after duration and position, each time the time changes.
    showBuffered();
}

void VideoControlBar::showBuffered() {
    m_seek->setBuffered(m_playback->bufferedRanges());
}

void VideoControlBar::showSpeed() {
    const qreal rate = m_playback->speed();
    m_speed->setText(speedText(rate));
    // The description drops the direction marks, leaving just the rate, for example "1.5×".
    m_speed->setAccessibleDescription(m_speed->text().remove(QChar(0x200E)).remove(QChar(0x200F)));
    for (QAction* action : m_speedMenu->actions()) {
        // Compared fuzzily, since rates are reals that were stored in the actions' data.
        const bool current = qFuzzyCompare(action->data().toReal(), rate);
        action->setChecked(current);
        // The mark is not read out everywhere: the item says it too.
        const QString text = speedText(action->data().toReal());
        action->setText(
            current ? Localization::text(QStringLiteral("video.speed_current")).arg(text) : text);
    }
}

void VideoControlBar::paintEvent(QPaintEvent*) {
    // A shade that fades upwards, so that white controls read on any picture.
    QPainter painter(this);
    // Clear at the top, black at alpha 170 at the bottom.
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 170));
    painter.fillRect(rect(), shade);
}
