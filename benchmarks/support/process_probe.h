#pragma once

#include <QtGlobal>

// Figures a benchmark process reads about itself.
class ProcessProbe {
public:
    ProcessProbe() = delete;

    // CLOCK_MONOTONIC, shared by every process on the machine, in nanoseconds.
    static qint64 monotonicNs();
    // CPU time of the whole process (every thread), in nanoseconds.
    static qint64 cpuTimeNs();
    // Times any thread of the process gave up the processor to wait (sleeps, polls, wake-ups).
    static qint64 voluntarySwitches();
    // Proportional set size from /proc/self/smaps_rollup, in KiB; -1 when unreadable.
    static qint64 pssKiB();
};
