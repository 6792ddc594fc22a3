#pragma once

#include "core/media/byte_ranges.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QLockFile>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// One lesson's bytes on disk: a sparse file `<key>.media` in the lesson cache folder, with the byte
// ranges it really holds, the lesson's length, its validator (ETag / Last-Modified) and its content
// type recorded beside it in `<key>.ranges` (JSON, replaced atomically). A range is recorded only
// once its bytes were written; bytes that could not be written (a full disk) are kept in a small
// memory spill for the player and never recorded.
//
// The fetcher writes on the user-interface thread; the loopback server reads on its own thread.
// Every member is guarded by one mutex; `changed` tells waiting readers to look again.
class LessonCacheFile : public QObject {
    Q_OBJECT

public:
    // What the service says the lesson is. Two identities differ when their lengths differ, or
    // their ETags (both given), or else their Last-Modified dates (both given).
    struct Identity {
        qint64 length = -1;  // unknown
        QByteArray etag;
        QByteArray lastModified;
        QByteArray contentType;
        bool sameVersionAs(const Identity& other) const;
    };
    // Where a reader of the loopback server is: reading from `offset`, or waiting for it.
    struct Reader {
        qint64 offset = 0;
        bool waiting = false;
        quint64 touched = 0;  // larger is more recent
    };

    // Opens (or makes) the files of `key` in `folder` and marks the lesson in use, so that
    // eviction leaves it alone. A record that does not fit its data file is dropped.
    LessonCacheFile(const QString& folder, const QString& key);
    // Records what was written.
    ~LessonCacheFile() override;

    QString dataPath() const { return m_dataPath; }
    QString sidecarPath() const { return m_sidecarPath; }
    static QString dataPath(const QString& folder, const QString& key);
    static QString sidecarPath(const QString& folder, const QString& key);
    static QString lockPath(const QString& folder, const QString& key);

    Identity identity() const;
    qint64 length() const;
    // Whether the loopback server may answer: the length is known and either the service
    // confirmed it or the service cannot be reached and the cache stands in for it.
    bool isServable() const;
    bool isComplete() const;
    // Bytes held on disk (recorded), and held in all (memory spill included).
    qint64 recordedBytes() const;
    ByteRanges recordedRanges() const;
    // How many bytes are held from `offset` on without a gap, on disk or in memory.
    qint64 available(qint64 offset) const;
    // Up to `max` held bytes from `offset`; fewer (or none) when not held.
    QByteArray read(qint64 offset, qint64 max) const;
    // The first stretch of [begin, end) held neither on disk nor in memory.
    std::optional<ByteRanges::Range> firstMissing(qint64 begin, qint64 end) const;

    // User-interface thread. Takes the service's identity: a file that was of another version is
    // emptied first (gives true then). The length must be known.
    bool adopt(const Identity& identity);
    void setServable(bool servable);
    // Writes `bytes` at `offset` (clamped to the length) and records what reached the disk; the
    // rest goes to the memory spill. Gives the count that reached the disk.
    qint64 write(qint64 offset, const QByteArray& bytes);
    // Whether the last write to disk failed (a full disk, a size limit).
    bool diskFull() const;
    // Replaces the record beside the file with what is held on disk now: at once, or on a worker
    // thread (the data is flushed to disk first, which may take a while).
    enum class RecordWrite { Now, InBackground };
    void saveRecord(RecordWrite how);

    // Loopback server side: a reader's place and whether it waits; gone when it is done.
    void setReader(quintptr id, qint64 offset, bool waiting);
    void removeReader(quintptr id);
    QHash<quintptr, Reader> readers() const;
    // Where the latest reader read last, also after its connection closed.
    qint64 lastReadOffset() const;

    // How much the memory spill may hold; the oldest pieces go first.
    static constexpr qint64 kSpillBytes = qint64(16) * 1024 * 1024;
    // How far a reader moves on before the fetcher hears of it.
    static constexpr qint64 kReaderStep = 256 * 1024;

Q_SIGNALS:
    // New bytes, a new identity, servable or failed: readers look again. Emitted on the writer's
    // thread.
    void changed();
    // A reader moved, started or started waiting. Emitted on the loopback server's thread.
    void readersChanged();

private:
    // Shared with record writes under way, which may outlive the file object.
    struct RecordState {
        std::mutex mutex;
        quint64 lastWritten = 0;
    };
    static void writeRecord(int fd, quint64 sequence, const std::string& text, const QString& path,
                            RecordState& state);
    void loadRecord();
    void discardLocked();
    qint64 availableLocked(qint64 offset) const;
    qint64 spillContiguousLocked(qint64 offset) const;
    void spillLocked(qint64 offset, const QByteArray& bytes);

    QString m_dataPath;
    QString m_sidecarPath;
    QLockFile m_inUse;
    int m_fd = -1;
    mutable QMutex m_mutex;
    Identity m_identity;
    ByteRanges m_disk;
    QMap<qint64, QByteArray> m_spill;  // offset -> bytes not on disk, without overlaps
    QList<qint64> m_spillOrder;        // offsets, oldest first
    qint64 m_spillBytes = 0;
    bool m_servable = false;
    bool m_diskFull = false;
    bool m_recordDirty = false;
    quint64 m_recordSequence = 0;
    std::shared_ptr<RecordState> m_recordState = std::make_shared<RecordState>();
    QHash<quintptr, Reader> m_readers;
    quint64 m_readerTouch = 0;
    qint64 m_lastRead = 0;
};
