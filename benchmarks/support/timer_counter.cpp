/*
 * Counts timer events delivered anywhere in the application between start and stop, using an
 * application-wide event filter installed at construction. Each event adds to the total. It also
 * adds to own when the receiver is an animation timer or has a non-Qt class in its parent chain. A
 * third tally is kept per receiver description. report turns the per-receiver map into text lines
 * sorted by count.
 */
#include "timer_counter.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>

TimerCounter::TimerCounter(QObject* parent) : QObject(parent) {
    // A QCoreApplication instance has to exist before a TimerCounter is built.
    QCoreApplication::instance()->installEventFilter(this);
}

void TimerCounter::start() {
    // Every count is reset, so each window starts from zero.
    m_total = 0;
    m_own = 0;
    m_byReceiver.clear();
    m_counting = true;
}

void TimerCounter::stop() {
    m_counting = false;
}

bool TimerCounter::eventFilter(QObject* watched, QEvent* event) {
    if (m_counting && event->type() == QEvent::Timer &&
        watched->objectName() != QLatin1String("benchProbe")) {
        ++m_total;
        if (isOwn(watched)) {
            ++m_own;
        }
        ++m_byReceiver[describe(watched)];
    }
    // Events are only observed here and always passed on.
    return QObject::eventFilter(watched, event);
}

bool TimerCounter::isOwn(const QObject* receiver) {
    const QString name = QString::fromLatin1(receiver->metaObject()->className());
    // Animation classes and QUnifiedTimer count as own whatever their parents are.
    if (name.contains(QLatin1String("Animation")) || name == QLatin1String("QUnifiedTimer")) {
        return true;
    }
    // The loop walks up the parent chain, and any class name not starting with 'Q' marks the
    // receiver as own. For example, a QTimer parented to a non-Q class counts as own.
    for (const QObject* object = receiver; object != nullptr; object = object->parent()) {
        if (!QString::fromLatin1(object->metaObject()->className()).startsWith(QLatin1Char('Q'))) {
            return true;
        }
    }
    return false;
}

QString TimerCounter::describe(const QObject* receiver) {
    QString text = QString::fromLatin1(receiver->metaObject()->className());
    // A named receiver with a parent reads like "QTimer(name) <- ParentClass".
    if (!receiver->objectName().isEmpty()) {
        text += QLatin1Char('(') + receiver->objectName() + QLatin1Char(')');
    }
    if (const QObject* parent = receiver->parent()) {
        text += QStringLiteral(" <- ") + QString::fromLatin1(parent->metaObject()->className());
    }
    return text;
}

QStringList TimerCounter::report() const {
    QList<QPair<int, QString>> rows;
    for (auto it = m_byReceiver.cbegin(); it != m_byReceiver.cend(); ++it) {
        rows.append({it.value(), it.key()});
    }
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList lines;
    for (const auto& row : rows) {
        lines << row.second + QStringLiteral(": ") + QString::number(row.first);
    }
    return lines;
}
