/*
 * Draws a seek track in layers: the track, then the buffered stretches, then the played part and
 * its knob, with a focus ring on top. The owner feeds in duration, position and buffered ranges. A
 * press or drag records m_dragPosition, which is drawn instead of m_position until release.
 * Release commits the drag and emits seekRequested. requestSeek serves the keyboard and the
 * accessible interface. setPosition tells assistive technology about jumps only.
 */
#include "features/home/presentation/widgets/video_seek_bar.h"

#include "core/shared/widgets/focus_ring.h"
#include "features/home/presentation/widgets/video_seek_bar_accessible.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>

namespace {
const qreal kTrackHeight = 4;
// Knob diameter. The track is inset by half of it at each end, so the knob stays inside the widget
// at 0 and at the duration.
const qreal kKnob = 12;
// A move of the position larger than this is a jump (a seek), which assistive technology hears of;
// playing on is not announced, or a screen reader would speak every second.
const qint64 kJumpMs = 1500;
}  // namespace

VideoSeekBar::VideoSeekBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("videoSeekBar"));
    setLayoutDirection(Qt::LeftToRight);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(20);
    // Tab focus only: a click does not take focus, as the class comment describes.
    setFocusPolicy(Qt::TabFocus);
    // Registers the accessible factory before any interface is asked for this bar. Repeated calls
    // from more bars do nothing.
    VideoSeekBarAccessible::install();
}

QSize VideoSeekBar::sizeHint() const {
    return {200, 20};
}

void VideoSeekBar::setDuration(qint64 ms) {
    m_duration = qMax<qint64>(0, ms);
    update();
}

void VideoSeekBar::setPosition(qint64 ms) {
    const qint64 before = m_position;
    m_position = qMax<qint64>(0, ms);
    update();
    // Going from 10000 to 11000 ms during play is not announced. A seek from 10000 to 30500 is,
    // with value 30, because the integer division drops the partial second.
    if (qAbs(m_position - before) > kJumpMs && QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, static_cast<double>(m_position / 1000));
        QAccessible::updateAccessibility(&changed);
    }
}

void VideoSeekBar::requestSeek(qint64 ms) {
    // With no known duration (0 or less) there is nothing to seek within, so the request is
    // dropped. Otherwise it is clamped: -500 becomes 0, and anything past the end becomes the
    // duration.
    if (m_duration <= 0) {
        return;
    }
    Q_EMIT seekRequested(qBound<qint64>(0, ms, m_duration));
}

void VideoSeekBar::setBuffered(const QList<QPair<qint64, qint64>>& ranges) {
    // Repaints only when the ranges change, since the media may report the same ranges repeatedly.
    if (ranges != m_buffered) {
        m_buffered = ranges;
        update();
    }
}

qint64 VideoSeekBar::shownPosition() const {
    return m_dragging ? m_dragPosition : m_position;
}

QRectF VideoSeekBar::track() const {
    const qreal inset = kKnob / 2;
    // At a width of 200 and height of 20, the track spans x 6 to 194 (width 188) and y 8 to 12.
    // The width never goes below 0.
    return {inset, (height() - kTrackHeight) / 2, qMax<qreal>(0, width() - 2 * inset),
            kTrackHeight};
}

qint64 VideoSeekBar::positionAt(qreal x) const {
    const QRectF line = track();
    if (m_duration <= 0 || line.width() <= 0) {
        return 0;
    }
    // The fraction is clamped to [0, 1], so presses on the insets map to the start or the end.
    // With x = 100, left 6 and width 188, fraction is 0.5; a 60000 ms duration then gives 30000
    // ms.
    const qreal fraction = qBound<qreal>(0, (x - line.left()) / line.width(), 1);
    return static_cast<qint64>(fraction * static_cast<qreal>(m_duration));
}

void VideoSeekBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF line = track();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 90));
    painter.drawRoundedRect(line, kTrackHeight / 2, kTrackHeight / 2);
    if (m_duration > 0) {
        painter.setBrush(QColor(255, 255, 255, 160));
        // Each buffered range is clamped to the track, so ranges reported beyond the duration are
        // drawn only up to its end.
        for (const auto& [start, end] : m_buffered) {
            const qreal from = qBound<qreal>(0, static_cast<qreal>(start) / m_duration, 1);
            const qreal to = qBound<qreal>(0, static_cast<qreal>(end) / m_duration, 1);
            painter.drawRoundedRect(QRectF(line.left() + line.width() * from, line.top(),
                                           line.width() * (to - from), line.height()),
                                    kTrackHeight / 2, kTrackHeight / 2);
        }
    }
    qreal fraction = 0;
    if (m_duration > 0) {
        fraction = qBound<qreal>(0, static_cast<qreal>(shownPosition()) / m_duration, 1);
    }
    QRectF played = line;
    played.setWidth(line.width() * fraction);
    painter.setBrush(playedColor());
    painter.drawRoundedRect(played, kTrackHeight / 2, kTrackHeight / 2);
    // Without a duration, the knob is hidden and the played part has zero width.
    if (isEnabled() && m_duration > 0) {
        painter.drawEllipse(QPointF(played.right(), line.center().y()), kKnob / 2, kKnob / 2);
    }
    if (m_keyboardFocus && hasFocus()) {
        FocusRing::paint(painter, QRectF(rect()), height() / 2.0, Qt::white);
    }
}

void VideoSeekBar::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Home) {
        requestSeek(0);
    } else if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_End) {
        requestSeek(m_duration);
    } else {
        // Other keys, arrows included, are ignored so that they propagate to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
}

void VideoSeekBar::focusInEvent(QFocusEvent* event) {
    // The ring is shown only when FocusRing::fromKeyboard accepts the focus reason, and it is
    // cleared on focus out.
    m_keyboardFocus = FocusRing::fromKeyboard(event->reason());
    QWidget::focusInEvent(event);
    update();
}

void VideoSeekBar::focusOutEvent(QFocusEvent* event) {
    m_keyboardFocus = false;
    QWidget::focusOutEvent(event);
    update();
}

void VideoSeekBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_duration <= 0) {
        event->ignore();
        return;
    }
    m_dragging = true;
    // A press only starts a drag and moves the drawn position; nothing is emitted until release.
    m_dragPosition = positionAt(event->position().x());
    update();
    event->accept();
}

void VideoSeekBar::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging) {
        m_dragPosition = positionAt(event->position().x());
        update();
    }
    // Let the panel see the movement too: it keeps the controls shown.
    event->ignore();
}

void VideoSeekBar::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_dragging = false;
    m_dragPosition = positionAt(event->position().x());
    // m_position takes the dropped value before emitting, so the bar does not jump back to the old
    // position until the player reports the new one. positionAt has already kept the value within
    // 0 to the duration.
    m_position = m_dragPosition;
    update();
    event->accept();
    Q_EMIT seekRequested(m_dragPosition);
}
