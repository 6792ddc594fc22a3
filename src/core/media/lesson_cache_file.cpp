/*
 * Stores one lesson's bytes in a sparse data file, next to a JSON record naming the lesson's
 * version, the ranges on disk and the last use, plus a lock file marking it open. write() stores
 * bytes with pwrite outside the mutex, then records them in m_disk. When the disk refuses bytes,
 * they go into a bounded memory spill instead, and read(), available() and firstMissing() see disk
 * and spill together. adopt() sets the version the service reports and discards everything held if
 * it differs. saveRecord() writes records at once or on a worker, and a sequence number in the
 * shared record state keeps an older record from replacing a newer one.
 */
#include "core/media/lesson_cache_file.h"

#include "core/helper/json_text.h"
#include "core/helper/log_categories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <cerrno>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Copies the bytes as they are, with no text conversion, so header values round-trip exactly.
boost::json::string cacheJsonBytes(const QByteArray& bytes) {
    return boost::json::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A missing or non-string field gives an empty array rather than failing the record.
QByteArray cacheRecordText(const boost::json::object& object, const char* key) {
    const auto* value = object.if_contains(key);
    if (value == nullptr || !value->is_string()) {
        return {};
    }
    const auto& text = value->get_string();
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The lengths must match. Then etags decide when both sides have one; otherwise last-modified
// values decide when both have one; otherwise the two count as the same version. Example: equal
// lengths, only one side with an etag and equal last-modified values gives true.
bool LessonCacheFile::Identity::sameVersionAs(const Identity& other) const {
    if (length != other.length) {
        return false;
    }
    if (!etag.isEmpty() && !other.etag.isEmpty()) {
        return etag == other.etag;
    }
    if (!lastModified.isEmpty() && !other.lastModified.isEmpty()) {
        return lastModified == other.lastModified;
    }
    return true;
}

// The three files of a lesson share the key as their stem and differ only in suffix.
QString LessonCacheFile::dataPath(const QString& folder, const QString& key) {
    return QDir(folder).filePath(key + QStringLiteral(".media"));
}

QString LessonCacheFile::sidecarPath(const QString& folder, const QString& key) {
    return QDir(folder).filePath(key + QStringLiteral(".ranges"));
}

QString LessonCacheFile::lockPath(const QString& folder, const QString& key) {
    return QDir(folder).filePath(key + QStringLiteral(".lock"));
}

// Creates the folder as owner-only, takes the in-use lock, and opens or creates the data file
// readable only by the owner. If that open fails, m_fd is negative, no record is loaded, and
// read(), write() and saveRecord() return without doing anything.
LessonCacheFile::LessonCacheFile(const QString& folder, const QString& key)
    : m_dataPath(dataPath(folder, key)),
      m_sidecarPath(sidecarPath(folder, key)),
      m_inUse(lockPath(folder, key)) {
    QDir().mkpath(folder);
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Held for as long as the lesson is open; the age of a held lock means nothing.
    m_inUse.setStaleLockTime(0);
    if (!m_inUse.tryLock(0)) {
        // Another open of the same lesson holds it; it keeps the lesson from eviction for both.
        qCInfo(lcVideo) << "The lesson's cache is already in use; it is shared";
    }
    m_fd = ::open(QFile::encodeName(m_dataPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        qCWarning(lcVideo) << "Cannot open the lesson cache file" << m_dataPath << ":"
                           << qt_error_string(errno);
        return;
    }
    loadRecord();
}

// The record is written on this thread before the descriptor closes. A worker still running uses
// its own duplicated descriptor.
LessonCacheFile::~LessonCacheFile() {
    saveRecord(RecordWrite::Now);
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

// Accepts the record only when length is a non-negative integer, ranges is an array, and every
// entry is an integer pair inside both the lesson and the file's current size. Any failure drops
// it all. Example: with length 1000 and a 600-byte file, [500,700) ends past 600, so the file is
// emptied and the record removed.
void LessonCacheFile::loadRecord() {
    QFile record(m_sidecarPath);
    if (!record.open(QIODevice::ReadOnly)) {
        // A data file without its record holds nothing we can trust.
        if (::ftruncate(m_fd, 0) != 0) {
            qCWarning(lcVideo) << "Cannot empty the lesson cache file" << m_dataPath;
        }
        return;
    }
    const QByteArray text = record.readAll();
    boost::system::error_code error;
    const boost::json::value value = JsonText::parse(
        std::string_view(text.constData(), static_cast<std::size_t>(text.size())), error);
    const boost::json::object* object = error ? nullptr : value.if_object();
    const boost::json::value* length = object != nullptr ? object->if_contains("length") : nullptr;
    const boost::json::value* ranges = object != nullptr ? object->if_contains("ranges") : nullptr;
    struct stat status {};
    const bool statted = ::fstat(m_fd, &status) == 0;
    bool fits = length != nullptr && length->is_int64() && length->get_int64() >= 0 &&
                ranges != nullptr && ranges->is_array() && statted;
    Identity identity;
    ByteRanges held;
    if (fits) {
        identity.length = length->get_int64();
        identity.etag = cacheRecordText(*object, "etag");
        identity.lastModified = cacheRecordText(*object, "last_modified");
        identity.contentType = cacheRecordText(*object, "content_type");
        for (const boost::json::value& item : ranges->get_array()) {
            const boost::json::array* pair = item.if_array();
            if (pair == nullptr || pair->size() != 2 || !(*pair)[0].is_int64() ||
                !(*pair)[1].is_int64()) {
                fits = false;
                break;
            }
            const qint64 begin = (*pair)[0].get_int64();
            const qint64 end = (*pair)[1].get_int64();
            // Every recorded byte must lie inside the lesson and inside the file.
            if (begin < 0 || end <= begin || end > identity.length || end > status.st_size) {
                fits = false;
                break;
            }
            held.add(begin, end);
        }
    }
    if (!fits) {
        qCInfo(lcVideo) << "The lesson cache record does not fit its file; starting afresh";
        if (::ftruncate(m_fd, 0) != 0) {
            qCWarning(lcVideo) << "Cannot empty the lesson cache file" << m_dataPath;
        }
        QFile::remove(m_sidecarPath);
        return;
    }
    m_identity = identity;
    m_disk = held;
    // Opening counts as a use: the record is written again with the new time.
    m_recordDirty = true;
}

// Returns early when nothing changed (unless Now), when the data file is not open, or while the
// length is unknown (negative). The JSON and the sequence number are taken under m_mutex, and the
// flush and file write happen after it is released.
void LessonCacheFile::saveRecord(RecordWrite how) {
    QMutexLocker lock(&m_mutex);
    // At once (on closing) it is always written: a write under way on a worker may not be done,
    // and the next open must find the record.
    if ((!m_recordDirty && how != RecordWrite::Now) || m_fd < 0 || m_identity.length < 0) {
        return;
    }
    boost::json::array ranges;
    for (const ByteRanges::Range& range : m_disk.ranges()) {
        ranges.push_back(boost::json::array{range.begin, range.end});
    }
    const boost::json::object object{
        {"length", m_identity.length},
        {"etag", cacheJsonBytes(m_identity.etag)},
        {"last_modified", cacheJsonBytes(m_identity.lastModified)},
        {"content_type", cacheJsonBytes(m_identity.contentType)},
        {"ranges", std::move(ranges)},
        {"last_used", QDateTime::currentMSecsSinceEpoch()},
    };
    // A duplicate of the data descriptor that writeRecord() closes. The destructor closing m_fd
    // therefore cannot pull it from under a worker.
    const int fd = ::dup(m_fd);
    if (fd < 0) {
        return;
    }
    m_recordDirty = false;
    // The sequence rises with each record built, which lets writeRecord() recognise a stale one.
    const quint64 sequence = ++m_recordSequence;
    lock.unlock();
    // Flushing the data first can take a while on a slow disk: a periodic write runs on a worker
    // and touches nothing but its arguments.
    std::function<void()> work = [fd, sequence, text = boost::json::serialize(object),
                                  path = m_sidecarPath, state = m_recordState] {
        writeRecord(fd, sequence, text, path, *state);
    };
    // Now runs on the calling thread before this returns. Otherwise the work goes to the global
    // thread pool and its future is dropped.
    if (how == RecordWrite::Now) {
        work();
    } else {
        (void)QtConcurrent::run(std::move(work));
    }
}

// Example: records 5 and 6 are queued and 6 commits first, so lastWritten becomes 6. Record 5 then
// returns without writing. The state mutex orders this against discardLocked().
void LessonCacheFile::writeRecord(int fd, quint64 sequence, const std::string& text,
                                  const QString& path, RecordState& state) {
    // The record may only name bytes that are on the disk.
    const bool flushed = ::fdatasync(fd) == 0;
    ::close(fd);
    std::lock_guard<std::mutex> lock(state.mutex);
    // A later record, or an emptied cache, is never overwritten by an earlier one.
    if (!flushed || sequence <= state.lastWritten) {
        return;
    }
    QSaveFile file(path);
    // Unbuffered: a buffered write that fails only when the file is closed (a full disk) is not
    // seen by commit(), which would then put an empty record in place of the earlier one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        // The earlier record stays: it names less, never more, than the disk holds.
        qCWarning(lcVideo) << "Cannot write the lesson cache record:" << file.errorString();
        return;
    }
    state.lastWritten = sequence;
}

LessonCacheFile::Identity LessonCacheFile::identity() const {
    QMutexLocker lock(&m_mutex);
    return m_identity;
}

qint64 LessonCacheFile::length() const {
    QMutexLocker lock(&m_mutex);
    return m_identity.length;
}

// Servable needs both the flag from setServable() and a known length.
bool LessonCacheFile::isServable() const {
    QMutexLocker lock(&m_mutex);
    return m_servable && m_identity.length >= 0;
}

// Bytes held only in the memory spill do not count toward completeness.
bool LessonCacheFile::isComplete() const {
    QMutexLocker lock(&m_mutex);
    return m_identity.length >= 0 && m_disk.covers(0, m_identity.length);
}

qint64 LessonCacheFile::recordedBytes() const {
    QMutexLocker lock(&m_mutex);
    return m_disk.totalBytes();
}

ByteRanges LessonCacheFile::recordedRanges() const {
    QMutexLocker lock(&m_mutex);
    return m_disk;
}

bool LessonCacheFile::diskFull() const {
    QMutexLocker lock(&m_mutex);
    return m_diskFull;
}

// m_spill is keyed by each piece's start offset. The entry before upperBound(offset) is the last
// piece starting at or before offset. Example: a 50-byte piece at 100 gives 30 for offset 120 and
// 0 for offset 150.
qint64 LessonCacheFile::spillContiguousLocked(qint64 offset) const {
    auto found = m_spill.upperBound(offset);
    if (found == m_spill.begin()) {
        return 0;
    }
    --found;
    const qint64 end = found.key() + found.value().size();
    return end > offset ? end - offset : 0;
}

// Follows disk runs and spill pieces alternately until neither continues. Example: disk [0,100), a
// 50-byte spill piece at 100 and disk [150,200) give 200 from offset 0.
qint64 LessonCacheFile::availableLocked(qint64 offset) const {
    qint64 at = offset;
    for (;;) {
        const qint64 onDisk = m_disk.contiguousFrom(at);
        if (onDisk > 0) {
            at += onDisk;
            continue;
        }
        const qint64 inMemory = spillContiguousLocked(at);
        if (inMemory > 0) {
            at += inMemory;
            continue;
        }
        return at - offset;
    }
}

qint64 LessonCacheFile::available(qint64 offset) const {
    QMutexLocker lock(&m_mutex);
    return availableLocked(offset);
}

// Reads at most max bytes of the held run starting at offset. Each stretch is read from the file
// with pread or copied from the spill. A failed pread returns what was gathered before it; nothing
// held at offset gives an empty array.
QByteArray LessonCacheFile::read(qint64 offset, qint64 max) const {
    QMutexLocker lock(&m_mutex);
    const qint64 count = std::min(availableLocked(offset), max);
    QByteArray bytes;
    if (count <= 0 || m_fd < 0) {
        return bytes;
    }
    bytes.resize(count);
    qint64 done = 0;
    while (done < count) {
        const qint64 at = offset + done;
        const qint64 onDisk = std::min(m_disk.contiguousFrom(at), count - done);
        if (onDisk > 0) {
            const ssize_t got = ::pread(m_fd, bytes.data() + done, static_cast<size_t>(onDisk), at);
            if (got <= 0) {
                qCWarning(lcVideo)
                    << "Cannot read the lesson cache file:" << qt_error_string(errno);
                bytes.truncate(done);
                return bytes;
            }
            // pread may return fewer bytes than asked, so the loop continues from the new
            // position.
            done += got;
            continue;
        }
        auto found = m_spill.upperBound(at);
        --found;  // availableLocked() vouched for it
        const qint64 inside = at - found.key();
        const qint64 take = std::min<qint64>(found.value().size() - inside, count - done);
        std::copy_n(found.value().constData() + inside, take, bytes.data() + done);
        done += take;
    }
    return bytes;
}

// Example: disk [0,100) and [300,400), nothing spilled, span [0,1000). The run from 0 ends at 100,
// and the disk's first gap from there is [100,300), which is returned. nullopt means the whole
// span is held.
std::optional<ByteRanges::Range> LessonCacheFile::firstMissing(qint64 begin, qint64 end) const {
    QMutexLocker lock(&m_mutex);
    qint64 at = begin;
    while (at < end) {
        const qint64 held = availableLocked(at);
        if (held > 0) {
            at += held;
            continue;
        }
        // Not held here: the gap runs to the next byte held on disk or in memory.
        qint64 gapEnd = end;
        if (const auto diskGap = m_disk.firstGap(at, end)) {
            gapEnd = std::min(gapEnd, diskGap->end);
        }
        auto next = m_spill.upperBound(at);
        if (next != m_spill.end()) {
            gapEnd = std::min(gapEnd, next.key());
        }
        return ByteRanges::Range{at, gapEnd};
    }
    return std::nullopt;
}

// Must be called with m_mutex held. Forgets every held byte on disk and in memory and empties the
// data file; the identity is left to the caller.
void LessonCacheFile::discardLocked() {
    m_disk.clear();
    m_spill.clear();
    m_spillOrder.clear();
    m_spillBytes = 0;
    if (m_fd >= 0 && ::ftruncate(m_fd, 0) != 0) {
        qCWarning(lcVideo) << "Cannot empty the lesson cache file" << m_dataPath;
    }
    // Records of the old version still on their way are not written after this.
    std::lock_guard<std::mutex> records(m_recordState->mutex);
    m_recordState->lastWritten = ++m_recordSequence;
    QFile::remove(m_sidecarPath);
}

// Discards only when a length was already known and the new identity is a different version; the
// first adoption just takes it. Any change of length, including the first, resizes the file.
// Returns whether held bytes were discarded, and emits changed() outside the lock in every case.
bool LessonCacheFile::adopt(const Identity& identity) {
    bool discarded = false;
    {
        QMutexLocker lock(&m_mutex);
        if (m_identity.length >= 0 && !m_identity.sameVersionAs(identity)) {
            qCInfo(lcVideo) << "The lesson changed on the service (length" << m_identity.length
                            << "->" << identity.length << "); its cache is discarded";
            discardLocked();
            discarded = true;
        }
        const bool grew = m_identity.length != identity.length;
        m_identity = identity;
        m_recordDirty = true;
        // Sparse: the length costs no disk space until bytes are written.
        if (grew && m_fd >= 0 && ::ftruncate(m_fd, identity.length) != 0) {
            qCInfo(lcVideo) << "Cannot set the lesson cache file's length:"
                            << qt_error_string(errno);
        }
    }
    Q_EMIT changed();
    return discarded;
}

// changed() is emitted only when the flag actually changes.
void LessonCacheFile::setServable(bool servable) {
    {
        QMutexLocker lock(&m_mutex);
        if (m_servable == servable) {
            return;
        }
        m_servable = servable;
    }
    Q_EMIT changed();
}

// Example: 100 bytes at offset 100 while the disk holds [120,150). Pieces [100,120) and [150,200)
// are stored and the held middle is skipped. Then the oldest pieces, in storing order, are dropped
// until the spill fits kSpillBytes.
void LessonCacheFile::spillLocked(qint64 offset, const QByteArray& bytes) {
    // Only what neither the disk nor the spill holds yet, so that pieces never overlap.
    qint64 at = offset;
    const qint64 end = offset + bytes.size();
    while (at < end) {
        const qint64 held = availableLocked(at);
        if (held > 0) {
            at += held;
            continue;
        }
        qint64 pieceEnd = end;
        if (const auto diskGap = m_disk.firstGap(at, end)) {
            pieceEnd = std::min(pieceEnd, diskGap->end);
        }
        auto next = m_spill.upperBound(at);
        if (next != m_spill.end()) {
            pieceEnd = std::min(pieceEnd, next.key());
        }
        m_spill.insert(at, bytes.mid(at - offset, pieceEnd - at));
        m_spillOrder.append(at);
        m_spillBytes += pieceEnd - at;
        at = pieceEnd;
    }
    while (m_spillBytes > kSpillBytes && !m_spillOrder.isEmpty()) {
        const qint64 oldest = m_spillOrder.takeFirst();
        m_spillBytes -= m_spill.take(oldest).size();
    }
}

// Clips to the lesson's length when it is known. Example: with length 1000, 300 bytes at 900
// become 100, and a write at 1000 or later becomes empty and returns 0. Returns how many bytes
// reached the disk.
qint64 LessonCacheFile::write(qint64 offset, const QByteArray& given) {
    QByteArray bytes = given;
    qint64 at = offset;
    {
        QMutexLocker lock(&m_mutex);
        if (m_identity.length >= 0) {
            bytes.truncate(std::max<qint64>(0, m_identity.length - offset));
        }
    }
    if (bytes.isEmpty() || m_fd < 0) {
        return 0;
    }
    // Written outside the lock: only this thread writes, and nothing reads these bytes until they
    // are recorded below.
    qint64 written = 0;
    int failure = 0;
    while (written < bytes.size()) {
        const ssize_t done = ::pwrite(m_fd, bytes.constData() + written,
                                      static_cast<size_t>(bytes.size() - written), at + written);
        // Interrupted calls are retried. A zero-byte result counts as a full disk, so the loop
        // cannot keep retrying it.
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            failure = done < 0 ? errno : ENOSPC;
            break;
        }
        written += done;
    }
    {
        QMutexLocker lock(&m_mutex);
        // Runs even when written is 0, which add() ignores as an empty range.
        m_disk.add(at, at + written);
        if (written > 0) {
            m_recordDirty = true;
            // What now is on disk need not stay in memory.
            for (auto piece = m_spill.begin(); piece != m_spill.end();) {
                const qint64 pieceEnd = piece.key() + piece.value().size();
                if (piece.key() < at + written && pieceEnd > at) {
                    m_spillBytes -= piece.value().size();
                    m_spillOrder.removeOne(piece.key());
                    piece = m_spill.erase(piece);
                } else {
                    ++piece;
                }
            }
        }
        const bool wasFull = m_diskFull;
        // m_diskFull reflects only the latest write. The warning is logged only on the change from
        // not full to full.
        m_diskFull = failure != 0;
        if (failure != 0) {
            if (!wasFull) {
                qCWarning(lcVideo)
                    << "The lesson cannot be kept on disk:" << qt_error_string(failure)
                    << "- it plays on from the network";
            }
            // The unwritten rest goes to the memory spill, so those bytes stay readable while the
            // disk refuses them.
            spillLocked(at + written, bytes.mid(written));
        }
    }
    Q_EMIT changed();
    return written;
}

// m_lastRead follows every call. The reader table and the signal change only for a new reader, a
// change of waiting, a move backwards, or an advance of at least kReaderStep. Each recorded update
// takes the next m_readerTouch value, so later updates carry larger stamps.
void LessonCacheFile::setReader(quintptr id, qint64 offset, bool waiting) {
    bool worthTelling = true;
    {
        QMutexLocker lock(&m_mutex);
        m_lastRead = offset;
        const auto before = m_readers.constFind(id);
        // A reader moving on steadily is told in steps, not at every piece it sends.
        worthTelling = before == m_readers.cend() || before->waiting != waiting ||
                       offset < before->offset || offset - before->offset >= kReaderStep;
        if (!worthTelling) {
            return;
        }
        m_readers[id] = Reader{offset, waiting, ++m_readerTouch};
    }
    Q_EMIT readersChanged();
}

void LessonCacheFile::removeReader(quintptr id) {
    {
        QMutexLocker lock(&m_mutex);
        if (m_readers.remove(id) == 0) {
            return;
        }
    }
    Q_EMIT readersChanged();
}

QHash<quintptr, LessonCacheFile::Reader> LessonCacheFile::readers() const {
    QMutexLocker lock(&m_mutex);
    return m_readers;
}

qint64 LessonCacheFile::lastReadOffset() const {
    QMutexLocker lock(&m_mutex);
    return m_lastRead;
}
