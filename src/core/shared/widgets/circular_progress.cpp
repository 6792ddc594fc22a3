/*
 * Draws an endless spinner: a looping animation turns an angle from 0 to 360 once a second, each
 * step repaints, and the paint draws a three-quarter arc rotated by that angle. Showing and hiding
 * the widget start and stop the loop.
 */
#include "core/shared/widgets/circular_progress.h"

#include <QPainter>
#include <QVariantAnimation>

CircularProgress::CircularProgress(int diameter, const QColor& color, QWidget* parent)
    : QWidget(parent), m_diameter(diameter), m_color(color), m_spin(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("circularProgress"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setMinimumSize(diameter, diameter);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1000);
    // A loop count of -1 repeats without end until hideEvent stops it.
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

bool CircularProgress::isSpinning() const {
    return m_spin->state() == QAbstractAnimation::Running;
}

void CircularProgress::showEvent(QShowEvent*) {
    m_spin->start();
}

void CircularProgress::hideEvent(QHideEvent*) {
    m_spin->stop();
}

void CircularProgress::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is a twelfth of the diameter, but at least 3: 48 gives 4, and 24 gives 3.
    const qreal line = qMax(3.0, m_diameter / 12.0);
    QRectF ring(0, 0, m_diameter - line, m_diameter - line);
    ring.moveCenter(QRectF(rect()).center());
    painter.setPen(QPen(m_color, line, Qt::SolidLine, Qt::RoundCap));
    // Qt measures angles in sixteenths of a degree; negating the angle turns the arc clockwise.
    const int start = static_cast<int>(-m_spin->currentValue().toDouble() * 16);
    painter.drawArc(ring, start, 270 * 16);
}
