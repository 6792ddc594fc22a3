/*
 * Counts a widget's paint events through an event filter; it is parented to the widget, so it is
 * deleted with it.
 */
#include "support/paint_counter.h"

#include <QEvent>
#include <QWidget>

PaintCounter::PaintCounter(QWidget* widget) : QObject(widget) {
    widget->installEventFilter(this);
}

bool PaintCounter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        ++m_paints;
    }
    // The event is passed on unchanged, so the widget still paints.
    return QObject::eventFilter(watched, event);
}
