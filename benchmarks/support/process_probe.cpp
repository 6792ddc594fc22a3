#include "process_probe.h"

#include <sys/resource.h>
#include <time.h>
#include <QFile>
#include <QRegularExpression>

namespace {

qint64 clockNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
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

qint64 ProcessProbe::pssKiB() {
    QFile file(QStringLiteral("/proc/self/smaps_rollup"));
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    static const QRegularExpression line(QStringLiteral("^Pss:\\s+(\\d+) kB$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(file.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}
