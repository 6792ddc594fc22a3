#pragma once

#include "timer_counter.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

// What a benchmark child process measures about itself, printed to stdout as "key value" lines
// for the harness:
//   startup  painted_ns: CLOCK_MONOTONIC when the first frame that counts is painted
//   memory   pss_kib, private_kib, rss_kib: memory once the screen to measure has shown and
//            settled
//   idle     cpu_ms, switches, timers_total, timers_own (and "timer <receiver>: n" lines) over
//            the idle window, after the screen has shown and settled
class ProbeSession : public QObject {
    Q_OBJECT

public:
    enum class Mode { Startup, Memory, Idle };

    static std::optional<Mode> parseMode(const QString& name);

    // `firstFrame` tells whether a paint event of `widget` shows the first frame that counts;
    // `ready` whether the screen to measure is showing.
    ProbeSession(Mode mode, int idleSeconds, std::function<bool(QObject* widget)> firstFrame,
                 std::function<bool()> ready, QObject* parent = nullptr);

    static constexpr int kSettleMs = 1500;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void poll();
    void measure();
    void finishIdle();

    Mode m_mode;
    int m_idleSeconds;
    std::function<bool(QObject*)> m_firstFrame;
    std::function<bool()> m_ready;
    QTimer m_timer;
    TimerCounter m_counter;
    bool m_painted = false;
    qint64 m_cpuStart = 0;
    qint64 m_switchesStart = 0;
};
