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
    // From /proc/self/smaps_rollup, in KiB; -1 where unreadable. Pss shares each page among the
    // processes that map it, so it moves with whatever else runs; the private figure (pages
    // mapped by this process alone) does not.
    struct Memory {
        qint64 pssKiB = -1;
        qint64 privateKiB = -1;  // Private_Clean + Private_Dirty
        qint64 rssKiB = -1;
        qint64 anonymousKiB = -1;
    };
    static Memory memory();
    static qint64 pssKiB() { return memory().pssKiB; }
};
