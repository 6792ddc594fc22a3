#include "core/shared/widgets/skeleton.h"

#include "core/style/app_colors.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

Skeleton& Skeleton::instance() {
    // Owned by the application object, so it goes with it.
    static QPointer<Skeleton> skeleton;
    if (!skeleton) {
        skeleton = new Skeleton(QCoreApplication::instance());
    }
    return *skeleton;
}

Skeleton::Skeleton(QObject* parent) : QObject(parent), m_clock(new QVariantAnimation(this)) {
    m_clock->setStartValue(-0.5);
    m_clock->setEndValue(1.5);
    m_clock->setDuration(1500);
    m_clock->setLoopCount(-1);
    connect(m_clock, &QVariantAnimation::valueChanged, this, &Skeleton::ticked);
    m_clock->start();
}

void Skeleton::paint(QPainter& painter, const QPainterPath& shape, const QRectF& area) const {
    const qreal phase = m_clock->currentValue().toDouble();
    const QColor base = AppColors::skeletonBase();
    const QColor light = AppColors::skeletonHighlight();
    QLinearGradient band(area.topLeft(), area.topRight());
    const auto at = [](qreal x) { return qBound(0.0, x, 1.0); };
    band.setColorAt(0, base);
    band.setColorAt(at(phase - 0.2), base);
    band.setColorAt(at(phase), light);
    band.setColorAt(at(phase + 0.2), base);
    band.setColorAt(1, base);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(band);
    painter.drawPath(shape);
    painter.restore();
}
