/*
 * Reads the process's own clocks, voluntary context-switch count and memory rollup from the
 * kernel, for ProcessProbe's static methods.
 */
#include "process_probe.h"

#include <sys/resource.h>
#include <time.h>
#include <QFile>
#include <QRegularExpression>

namespace {

qint64 clockNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    // For example, 2 s and 5 ns give 2000000005 ns.
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

qint64 ProcessProbe::monotonicNs() {
    return clockNs(CLOCK_MONOTONIC);
}

qint64 ProcessProbe::cpuTimeNs() {
    return clockNs(CLOCK_PROCESS_CPUTIME_ID);
}

qint64 ProcessProbe::voluntarySwitches() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

ProcessProbe::Memory ProcessProbe::memory() {
    Memory memory;
    QFile file(QStringLiteral("/proc/self/smaps_rollup"));
    if (!file.open(QIODevice::ReadOnly)) {
        return memory;
    }
    // smaps_rollup is plain ASCII, so Latin-1 decoding is enough.
    const QString text = QString::fromLatin1(file.readAll());
    const auto field = [&text](const char* name) -> qint64 {
        // MultilineOption makes ^ and $ anchor each line, so a line such as "Pss:   1234 kB"
        // matches. The colon right after the name keeps it from matching longer field names that
        // begin with it. A missing field gives -1.
        const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB$").arg(QLatin1String(name)),
                                      QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = line.match(text);
        return match.hasMatch() ? match.captured(1).toLongLong() : -1;
    };
    memory.pssKiB = field("Pss");
    memory.rssKiB = field("Rss");
    memory.anonymousKiB = field("Anonymous");
    const qint64 clean = field("Private_Clean");
    const qint64 dirty = field("Private_Dirty");
    // privateKiB stays -1 unless both halves were found, so a partial sum is never reported.
    if (clean >= 0 && dirty >= 0) {
        memory.privateKiB = clean + dirty;
    }
    return memory;
}
