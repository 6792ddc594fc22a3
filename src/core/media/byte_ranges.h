#pragma once

#include <QList>
#include <QPair>
#include <QtGlobal>
#include <optional>

// A set of byte ranges of one file, kept sorted and merged: [begin, end) pairs with no overlap
// and no two touching. Not thread-safe on its own; its owner guards it.
class ByteRanges {
public:
    struct Range {
        qint64 begin = 0;
        qint64 end = 0;  // one past the last byte
        qint64 size() const { return end - begin; }
        bool operator==(const Range&) const = default;
    };

    void add(qint64 begin, qint64 end);
    void clear() { m_ranges.clear(); }
    bool isEmpty() const { return m_ranges.isEmpty(); }
    // How many bytes are held from `offset` on without a gap (0 when `offset` is not held).
    qint64 contiguousFrom(qint64 offset) const;
    // The first stretch inside [begin, end) that is not held, or nothing when all of it is.
    std::optional<Range> firstGap(qint64 begin, qint64 end) const;
    bool covers(qint64 begin, qint64 end) const { return !firstGap(begin, end).has_value(); }
    qint64 totalBytes() const;
    const QList<Range>& ranges() const { return m_ranges; }

private:
    QList<Range> m_ranges;
};
