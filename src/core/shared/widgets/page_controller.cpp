/*
 * Keeps a pager's fractional position clamped to [0, pageCount - 1]. Every change, from jumpTo or
 * from the animation's valueChanged, goes through setPosition, which always emits positionChanged
 * and emits pageChanged only when the rounded page differs.
 */
#include "core/shared/widgets/page_controller.h"

#include <QVariantAnimation>
#include <cmath>

PageController::PageController(int pageCount, QObject* parent)
    : QObject(parent), m_pageCount(pageCount), m_animation(new QVariantAnimation(this)) {
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setPosition(value.toDouble()); });
}

bool PageController::isAnimating() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

void PageController::jumpTo(double position) {
    m_animation->stop();
    setPosition(position);
}

void PageController::animateToPage(int page, int durationMs, QEasingCurve curve) {
    // With 5 pages, page 7 becomes 4 and page -1 becomes 0.
    page = qBound(0, page, m_pageCount - 1);
    m_animation->stop();
    // Starting from the current position lets the animation begin mid-swipe or mid-animation
    // without a jump.
    m_animation->setStartValue(m_position);
    m_animation->setEndValue(static_cast<double>(page));
    m_animation->setDuration(durationMs);
    m_animation->setEasingCurve(curve);
    m_animation->start();
}

void PageController::dispose() {
    m_animation->stop();
}

void PageController::setPosition(double position) {
    position = qBound(0.0, position, static_cast<double>(m_pageCount - 1));
    m_position = position;
    Q_EMIT positionChanged(position);
    // lround rounds halves away from zero: 1.5 gives page 2, 1.49 gives page 1.
    const int nearest = static_cast<int>(std::lround(position));
    if (nearest != m_page) {
        m_page = nearest;
        Q_EMIT pageChanged(nearest);
    }
}
