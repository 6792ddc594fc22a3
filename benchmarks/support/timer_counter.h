#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

// Counts the timer events the event loop delivers while it is counting, by receiver. A timer
// belongs to the program's own code when its receiver or one of the receiver's ancestors is a
// class of the program (not a Qt class), or when it drives animations (only the program starts
// animations). Objects named "benchProbe" are the benchmark's own and are not counted.
class TimerCounter : public QObject {
    Q_OBJECT

public:
    explicit TimerCounter(QObject* parent = nullptr);

    void start();
    void stop();

    int total() const { return m_total; }
    int own() const { return m_own; }
    // "Receiver <- ancestor: count" lines, most frequent first.
    QStringList report() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool isOwn(const QObject* receiver);
    static QString describe(const QObject* receiver);

    bool m_counting = false;
    int m_total = 0;
    int m_own = 0;
    QHash<QString, int> m_byReceiver;
};
