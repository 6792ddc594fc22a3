/*
 * One shared Skeleton, parented to the application object, owns a looping animation whose value
 * sweeps from -0.5 to 1.5 over 1.5 seconds as the highlight band's phase. watch() adds a widget
 * with an event filter for Show and Hide; setShown keeps the set of visible watched widgets,
 * starting the clock when it fills and stopping it when it empties. Each tick repaints that set,
 * and paint() reads the clock's current value.
 */
#include "core/shared/widgets/skeleton.h"

#include "core/helper/static_state.h"
#include "core/style/app_colors.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace {

// Owned by the application object, so it goes with it.
QPointer<Skeleton> s_skeleton;

}  // namespace

Skeleton& Skeleton::instance() {
    // The QPointer turns null once the instance is deleted, by resetForTests or with the
    // application, so the next call makes a fresh one.
    if (!s_skeleton) {
        s_skeleton = new Skeleton(QCoreApplication::instance());
    }
    return *s_skeleton;
}

void Skeleton::resetForTests() {
    delete s_skeleton.data();
}

// Registering at static initialisation puts this singleton on the reset list before any test runs.
[[maybe_unused]] const bool kSkeletonResetRegistered =
    StaticState::add("Skeleton", &Skeleton::resetForTests);

Skeleton::Skeleton(QObject* parent) : QObject(parent), m_clock(new QVariantAnimation(this)) {
    m_clock->setStartValue(-0.5);
    m_clock->setEndValue(1.5);
    m_clock->setDuration(1500);
    m_clock->setLoopCount(-1);
    connect(m_clock, &QVariantAnimation::valueChanged, this, &Skeleton::tick);
}

void Skeleton::watch(QWidget* widget) {
    // A repeated watch is ignored, so each widget gets one filter and one destroyed connection.
    if (widget == nullptr || m_watched.contains(widget)) {
        return;
    }
    m_watched.insert(widget);
    widget->installEventFilter(this);
    // A destroyed widget is only a key to forget, never dereferenced.
    connect(widget, &QObject::destroyed, this, [this, widget] {
        m_watched.remove(widget);
        // Dropping it from the shown set also stops the clock when it was the last visible widget.
        setShown(widget, false);
    });
    // The widget's current visibility seeds its state, since no Show event may follow.
    setShown(widget, widget->isVisible());
}

void Skeleton::unwatch(QWidget* widget) {
    if (widget == nullptr || !m_watched.remove(widget)) {
        return;
    }
    widget->removeEventFilter(this);
    // Disconnects every destroyed connection from the widget to this object, including the lambda
    // made in watch().
    disconnect(widget, &QObject::destroyed, this, nullptr);
    setShown(widget, false);
}

bool Skeleton::running() const {
    return m_clock->state() == QAbstractAnimation::Running;
}

bool Skeleton::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        // Only widgets passed to watch() get this filter, so the cast holds.
        auto* widget = static_cast<QWidget*>(watched);
        setShown(widget, event->type() == QEvent::Show);
    }
    return QObject::eventFilter(watched, event);
}

void Skeleton::setShown(QWidget* widget, bool shown) {
    if (shown) {
        m_shown.insert(widget);
    } else {
        m_shown.remove(widget);
    }
    // The clock starts or stops only on these transitions, so further shows do not restart it and
    // the band does not jump.
    if (!m_shown.isEmpty() && !running()) {
        m_clock->start();
    } else if (m_shown.isEmpty() && running()) {
        m_clock->stop();
    }
}

void Skeleton::tick() {
    for (QWidget* widget : std::as_const(m_shown)) {
        widget->update();
    }
}

void Skeleton::paint(QPainter& painter, const QPainterPath& shape, const QRectF& area) const {
    const qreal phase = m_clock->currentValue().toDouble();
    const QColor base = AppColors::skeletonBase();
    const QColor light = AppColors::skeletonHighlight();
    // At phase 0.5 the base runs to 0.3, the highlight peaks at 0.5 and the base returns at 0.7;
    // at phase -0.5 every stop clamps to 0, so the shape is plain base and the sweep has a pause
    // at each end.
    QLinearGradient band(area.topLeft(), area.topRight());
    const auto at = [](qreal x) { return qBound(0.0, x, 1.0); };
    band.setColorAt(0, base);
    band.setColorAt(at(phase - 0.2), base);
    band.setColorAt(at(phase), light);
    band.setColorAt(at(phase + 0.2), base);
    band.setColorAt(1, base);
    // Saving and restoring keeps the pen, brush and antialiasing from leaking into the caller's
    // painting.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(band);
    painter.drawPath(shape);
    painter.restore();
}
