/*
 * Keeps the sorted, merged list of held ranges up to date. add() and contiguousFrom() use binary
 * searches over the list, while firstGap() and totalBytes() walk it from the start.
 */
#include "core/media/byte_ranges.h"

#include <algorithm>

// Example: with [0,10) and [20,30), add(10,20) starts at [0,10) because its end is not below 10.
// It swallows both ranges, since each begins at or before 20, and leaves [0,30). An empty or
// reversed range is ignored.
void ByteRanges::add(qint64 begin, qint64 end) {
    if (end <= begin) {
        return;
    }
    // The first range that ends at or after `begin` may touch or overlap the new one; every range
    // from there that starts at or before `end` is merged into it.
    auto first = std::lower_bound(m_ranges.begin(), m_ranges.end(), begin,
                                  [](const Range& range, qint64 at) { return range.end < at; });
    auto last = first;
    while (last != m_ranges.end() && last->begin <= end) {
        begin = std::min(begin, last->begin);
        end = std::max(end, last->end);
        ++last;
    }
    const auto at = m_ranges.erase(first, last);
    m_ranges.insert(at, Range{begin, end});
}

// Finds the first range that ends after offset. Example: with [0,30), offset 12 gives 18 and
// offset 30 gives 0.
qint64 ByteRanges::contiguousFrom(qint64 offset) const {
    auto found = std::upper_bound(m_ranges.begin(), m_ranges.end(), offset,
                                  [](qint64 at, const Range& range) { return at < range.end; });
    if (found == m_ranges.end() || found->begin > offset) {
        return 0;
    }
    return found->end - offset;
}

std::optional<ByteRanges::Range> ByteRanges::firstGap(qint64 begin, qint64 end) const {
    qint64 cursor = begin;
    for (const Range& range : m_ranges) {
        if (cursor >= end) {
            break;
        }
        if (range.end <= cursor) {
            continue;
        }
        if (range.begin > cursor) {
            return Range{cursor, std::min(range.begin, end)};
        }
        cursor = range.end;
    }
    if (cursor < end) {
        return Range{cursor, end};
    }
    return std::nullopt;
}

qint64 ByteRanges::totalBytes() const {
    qint64 total = 0;
    for (const Range& range : m_ranges) {
        total += range.size();
    }
    return total;
}
