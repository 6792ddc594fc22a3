/*
 * Drives one measurement run of a benchmark child process and prints its results as "key value"
 * lines before quitting the application. In startup mode an application-wide event filter waits
 * for the first paint that the firstFrame callback accepts. The other modes start a 50 ms timer
 * that polls the ready callback. The same timer then waits kSettleMs and either samples memory or
 * opens an idle window counted by TimerCounter. Because that one m_timer is reused for every
 * stage, each stage disconnects it before connecting the next slot.
 */
#include "probe_session.h"

#include "process_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <cstdio>

namespace {

// Flushing after each line sends the figure to the harness at once, so it does not sit in stdout's
// buffer.
void print(const char* key, qint64 value) {
    std::printf("%s %lld\n", key, static_cast<long long>(value));
    std::fflush(stdout);
}

}  // namespace

// An unknown name gives nullopt, and the caller has to reject it.
std::optional<ProbeSession::Mode> ProbeSession::parseMode(const QString& name) {
    if (name == QLatin1String("startup")) {
        return Mode::Startup;
    }
    if (name == QLatin1String("memory")) {
        return Mode::Memory;
    }
    if (name == QLatin1String("idle")) {
        return Mode::Idle;
    }
    return std::nullopt;
}

ProbeSession::ProbeSession(Mode mode, int idleSeconds, std::function<bool(QObject*)> firstFrame,
                           std::function<bool()> ready, QObject* parent)
    : QObject(parent),
      m_mode(mode),
      m_idleSeconds(idleSeconds),
      m_firstFrame(std::move(firstFrame)),
      m_ready(std::move(ready)) {
    // TimerCounter skips receivers named "benchProbe", so this timer's own ticks never appear in
    // the idle counts.
    m_timer.setObjectName(QStringLiteral("benchProbe"));
    if (m_mode == Mode::Startup) {
        // Startup needs no polling timer because the filter sees every paint event in the
        // application.
        QCoreApplication::instance()->installEventFilter(this);
        return;
    }
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, &ProbeSession::poll);
    m_timer.start();
}

bool ProbeSession::eventFilter(QObject* watched, QEvent* event) {
    // m_painted lets only the first accepted paint print, even though more paints can arrive
    // before the queued quit runs.
    if (!m_painted && event->type() == QEvent::Paint && m_firstFrame(watched)) {
        m_painted = true;
        print("painted_ns", ProcessProbe::monotonicNs());
        // Quit is posted with a zero-delay timer, so it runs after this paint event has been
        // handled.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return QObject::eventFilter(watched, event);
}

void ProbeSession::poll() {
    if (!m_ready()) {
        return;
    }
    m_timer.stop();
    // Removing the poll connection makes the settle timeout reach measure alone.
    m_timer.disconnect();
    m_timer.setSingleShot(true);
    m_timer.setInterval(kSettleMs);
    connect(&m_timer, &QTimer::timeout, this, &ProbeSession::measure);
    m_timer.start();
}

void ProbeSession::measure() {
    // The timer is restarted below for the idle window, and dropping this connection keeps measure
    // from running a second time.
    m_timer.disconnect();
    if (m_mode == Mode::Memory) {
        const ProcessProbe::Memory memory = ProcessProbe::memory();
        print("pss_kib", memory.pssKiB);
        print("private_kib", memory.privateKiB);
        print("rss_kib", memory.rssKiB);
        QCoreApplication::quit();
        return;
    }
    // The baselines are taken after settling, so the idle figures are differences that exclude
    // start-up work.
    m_cpuStart = ProcessProbe::cpuTimeNs();
    m_switchesStart = ProcessProbe::voluntarySwitches();
    m_counter.start();
    connect(&m_timer, &QTimer::timeout, this, &ProbeSession::finishIdle);
    // The timer is still single-shot from poll, so finishIdle runs once; for example, 10 seconds
    // gives a 10000 ms interval.
    m_timer.setInterval(m_idleSeconds * 1000);
    m_timer.start();
}

void ProbeSession::finishIdle() {
    m_counter.stop();
    print("cpu_us", (ProcessProbe::cpuTimeNs() - m_cpuStart) / 1000);
    print("switches", ProcessProbe::voluntarySwitches() - m_switchesStart);
    print("timers_total", m_counter.total());
    print("timers_own", m_counter.own());
    // Receivers come out most frequent first.
    for (const QString& line : m_counter.report()) {
        std::printf("timer %s\n", qPrintable(line));
    }
    std::fflush(stdout);
    QCoreApplication::quit();
}
