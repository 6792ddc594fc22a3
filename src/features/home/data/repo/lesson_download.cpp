#include "features/home/data/repo/lesson_download.h"

#include "core/helper/json_fields.h"
#include "core/helper/json_text.h"
#include "core/helper/log_categories.h"
#include "core/media/lesson_cache.h"
#include "core/media/lesson_cache_file.h"
#include "core/network/local/cache/private_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLockFile>
#include <QStorageInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <exception>

namespace {

// The speed is taken over this much of the recent past.
constexpr qint64 kDownloadSpeedWindowMs = 5000;
// Progress is announced at most this often; a change of state always at once.
constexpr int kDownloadProgressEveryMs = 250;
// Bytes copied from the lesson cache at a time.
constexpr qint64 kDownloadCopyPiece = qint64(1) * 1024 * 1024;
// Kept aside while a download runs and let go when the disk fills up, so that the record of what
// was written can still be written.
constexpr qint64 kDownloadReserveBytes = 64 * 1024;

QString downloadReservePath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral(".reserve"));
}

void reserveDownloadRoom(const QString& folder) {
    QFile reserve(downloadReservePath(folder));
    if (reserve.size() >= kDownloadReserveBytes) {
        return;
    }
    if (!reserve.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        reserve.write(QByteArray(kDownloadReserveBytes, '\0')) != kDownloadReserveBytes) {
        reserve.remove();
    }
}

boost::json::string downloadJsonText(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return boost::json::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

// What the lesson cache holds of the lesson, copied into the download's file, on a worker: it
// touches nothing but its arguments and the two folders. A lesson that is open for playing is
// left alone (its file is changing); its bytes are fetched instead. Gives the bytes copied.
qint64 copyFromLessonCache(const QString& cacheFolder, const QString& key, const QString& folder) {
    // A download cancelled before its copy began has no folder any more: none is made again.
    if (cacheFolder.isEmpty() || !QFile::exists(LessonCacheFile::sidecarPath(cacheFolder, key)) ||
        !QFile::exists(QDir(folder).filePath(LessonDownload::kRecordName))) {
        return 0;
    }
    QLockFile inUse(LessonCacheFile::lockPath(cacheFolder, key));
    inUse.setStaleLockTime(0);
    if (!inUse.tryLock(0)) {
        return 0;
    }
    const LessonCacheFile cached(cacheFolder, key);
    const LessonCacheFile::Identity identity = cached.identity();
    if (identity.length < 0 || cached.recordedBytes() == 0) {
        return 0;
    }
    LessonCacheFile kept(folder, key);
    if (kept.length() >= 0 && !kept.identity().sameVersionAs(identity)) {
        return 0;  // the stream settles which version is the service's
    }
    if (kept.length() < 0) {
        kept.adopt(identity);
    }
    qint64 copied = 0;
    const ByteRanges held = cached.recordedRanges();
    for (const ByteRanges::Range& range : held.ranges()) {
        qint64 at = range.begin;
        while (at < range.end) {
            const auto gap = kept.firstMissing(at, range.end);
            if (!gap) {
                break;
            }
            at = gap->begin;
            const QByteArray bytes = cached.read(at, std::min(kDownloadCopyPiece, gap->end - at));
            if (bytes.isEmpty()) {
                break;
            }
            const qint64 written = kept.write(at, bytes);
            copied += written;
            if (written < bytes.size()) {
                return copied;  // the disk is full: the stream's start says so
            }
            at += bytes.size();
        }
    }
    return copied;
}

}  // namespace

LessonDownload::LessonDownload(QString folder, LessonModel lesson, VideoModel video, Place place)
    : m_lessonId(JsonFields::decimalText(lesson.id)),
      m_folder(std::move(folder)),
      m_lesson(std::move(lesson)),
      m_video(std::move(video)),
      m_place(std::move(place)) {
    m_clock.start();
}

LessonDownload::~LessonDownload() {
    if (m_copy) {
        // The worker touches only the files; nothing waits for its answer any more.
        m_copy->disconnect(this);
    }
    m_stream.reset();
}

std::unique_ptr<LessonDownload> LessonDownload::create(const QString& folder,
                                                       const LessonModel& lesson,
                                                       const VideoModel& video,
                                                       const Place& place) {
    const boost::json::object record{
        {"lesson", lesson.toJson()},
        {"video", video.toJson()},
        {"place", boost::json::object{{"subject", downloadJsonText(place.subject)},
                                      {"course", downloadJsonText(place.course)},
                                      {"unit", downloadJsonText(place.unit)}}},
    };
    const std::string text = boost::json::serialize(record);
    if (!QDir().mkpath(folder) ||
        !PrivateFile::write(QDir(folder).filePath(kRecordName),
                            QByteArray(text.data(), qsizetype(text.size())))) {
        qCWarning(lcVideo) << "Cannot keep the downloaded lesson's record in" << folder;
        return nullptr;
    }
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    auto download =
        std::unique_ptr<LessonDownload>(new LessonDownload(folder, lesson, video, place));
    download->readFile();
    return download;
}

std::unique_ptr<LessonDownload> LessonDownload::load(const QString& folder) {
    QFile file(QDir(folder).filePath(kRecordName));
    if (!file.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    const QByteArray text = file.readAll();
    try {
        const boost::json::value value =
            JsonText::parse(std::string_view(text.constData(), std::size_t(text.size())));
        const boost::json::object& object = JsonFields::object(value, "downloaded lesson");
        const boost::json::value* lesson = object.if_contains("lesson");
        const boost::json::value* video = object.if_contains("video");
        if (lesson == nullptr || video == nullptr) {
            return nullptr;
        }
        Place place;
        if (const auto* where = object.if_contains("place"); where && where->is_object()) {
            place.subject = JsonFields::text(where->get_object(), "subject").value_or(QString());
            place.course = JsonFields::text(where->get_object(), "course").value_or(QString());
            place.unit = JsonFields::text(where->get_object(), "unit").value_or(QString());
        }
        LessonModel lessonRecord = LessonModel::fromJson(*lesson);
        VideoModel videoRecord = VideoModel::fromJson(*video);
        // The folder is named after the lesson; a record of another lesson is not this one.
        if (JsonFields::decimalText(lessonRecord.id) != QFileInfo(folder).fileName()) {
            return nullptr;
        }
        auto download = std::unique_ptr<LessonDownload>(new LessonDownload(
            folder, std::move(lessonRecord), std::move(videoRecord), std::move(place)));
        download->readFile();
        return download;
    } catch (const std::exception&) {
        qCInfo(lcVideo) << "A downloaded lesson's record cannot be read:" << folder;
        return nullptr;
    }
}

int LessonDownload::percent() const {
    if (m_length <= 0) {
        return m_length == 0 && m_state == State::Complete ? 100 : 0;
    }
    return int(std::clamp<qint64>(m_bytes * 100 / m_length, 0, 100));
}

double LessonDownload::bytesPerSecond() const {
    if (m_samples.size() < 2 || m_state != State::Downloading) {
        return 0;
    }
    const qint64 now = m_clock.elapsed();
    // No byte for a while is no speed, not the speed of a while ago.
    if (now - m_samples.last().first > 2000) {
        return 0;
    }
    const auto& first = m_samples.first();
    const qint64 span = std::max<qint64>(now - first.first, 1);
    return double(m_samples.last().second - first.second) * 1000.0 / double(span);
}

std::optional<qint64> LessonDownload::secondsLeft() const {
    const double speed = bytesPerSecond();
    if (m_length < 0 || speed < 1) {
        return std::nullopt;
    }
    return qint64(double(std::max<qint64>(m_length - m_bytes, 0)) / speed + 0.999);
}

void LessonDownload::readFile() {
    if (m_stream || m_copy || source().isEmpty()) {
        return;
    }
    const QString key = LessonCache::keyFor(source());
    if (!QFile::exists(LessonCacheFile::sidecarPath(m_folder, key))) {
        return;
    }
    const LessonCacheFile file(m_folder, key);
    m_length = file.length();
    m_bytes = file.recordedBytes();
    if (file.isComplete()) {
        m_state = State::Complete;
    }
}

void LessonDownload::queue() {
    if (m_state != State::Complete && !isActive()) {
        setState(State::Queued);
    }
}

void LessonDownload::start(const QString& cacheFolder, const LessonStream::Timing& timing,
                           qint64 spareBytes) {
    if (isActive() || m_state == State::Complete) {
        return;
    }
    m_timing = timing;
    m_spareBytes = spareBytes;
    m_failure = LessonStream::Failure::None;
    m_checkedRoom = false;
    m_samples.clear();
    if (m_length >= 0 && !fits()) {
        stop(State::NoRoom);
        return;
    }
    setState(State::Downloading);
    if (source().isEmpty()) {
        startStream();  // fails as unfetchable, as the player would
        return;
    }
    m_copy = std::make_unique<QFutureWatcher<qint64>>();
    connect(m_copy.get(), &QFutureWatcher<qint64>::finished, this, [this] {
        // Inside the watcher's own signal: it goes once that is over.
        QFutureWatcher<qint64>* watcher = m_copy.release();
        const qint64 copied = watcher->result();
        watcher->deleteLater();
        if (copied > 0) {
            qCInfo(lcVideo) << "Took" << copied << "bytes of the lesson from the lesson cache";
        }
        readFile();
        startStream();
    });
    m_copy->setFuture(QtConcurrent::run(&copyFromLessonCache, cacheFolder,
                                        LessonCache::keyFor(source()), m_folder));
}

void LessonDownload::startStream() {
    if (m_state == State::Complete) {
        // The lesson cache held all of it.
        setState(State::Complete);
        Q_EMIT released();
        return;
    }
    reserveDownloadRoom(m_folder);
    m_stream = std::make_unique<LessonStream>(source(), nullptr, m_folder);
    m_stream->setTiming(m_timing);
    connect(m_stream.get(), &LessonStream::phaseChanged, this, &LessonDownload::onStreamPhase);
    connect(m_stream.get(), &LessonStream::bytesArrived, this, &LessonDownload::onBytes);
    if (m_stream->phase() == LessonStream::Phase::Failed) {
        onStreamPhase();
    }
}

bool LessonDownload::fits() {
    const QStorageInfo storage(m_folder);
    m_free = storage.isValid() ? storage.bytesAvailable() : -1;
    m_needed = std::max<qint64>(m_length - m_bytes, 0);
    if (m_free < 0) {
        return true;  // nothing to tell; a full disk still stops it cleanly
    }
    return m_needed == 0 || m_needed + m_spareBytes <= m_free;
}

void LessonDownload::onStreamPhase() {
    if (!m_stream) {
        return;
    }
    const LessonCacheFile* file = m_stream->cacheFile();
    if (file != nullptr) {
        m_length = file->length();
        m_bytes = file->recordedBytes();
    }
    switch (m_stream->phase()) {
        case LessonStream::Phase::Opening:
            setState(State::Downloading);
            break;
        case LessonStream::Phase::Streaming:
            // The service has told the length: the first moment the whole need is known.
            if (!m_checkedRoom && m_length >= 0) {
                m_checkedRoom = true;
                if (!fits()) {
                    qCInfo(lcVideo) << "The lesson does not fit on the disk:" << m_needed
                                    << "bytes needed," << m_free << "free";
                    stop(State::NoRoom, Release::Later);
                    return;
                }
            }
            setState(State::Downloading);
            break;
        case LessonStream::Phase::Reconnecting:
            setState(State::Waiting);
            break;
        case LessonStream::Phase::Complete:
            stop(State::Complete, Release::Later);
            break;
        case LessonStream::Phase::Failed:
            m_failure = m_stream->failure();
            stop(State::Failed, Release::Later);
            break;
    }
}

void LessonDownload::onBytes() {
    if (!m_stream || m_stream->cacheFile() == nullptr) {
        return;
    }
    const LessonCacheFile* file = m_stream->cacheFile();
    m_bytes = file->recordedBytes();
    m_length = file->length();
    if (file->diskFull()) {
        qCInfo(lcVideo) << "The disk is full; the download stops with" << m_bytes << "bytes kept";
        // Nothing more is written, and the room kept aside takes the record.
        m_stream->halt();
        QFile::remove(downloadReservePath(m_folder));
        stop(State::DiskFull, Release::Later);
        return;
    }
    if (m_state == State::Waiting) {
        setState(State::Downloading);
    }
    sample();
    if (!m_nextSignal.isForever() && !m_nextSignal.hasExpired()) {
        return;
    }
    m_nextSignal.setRemainingTime(kDownloadProgressEveryMs);
    Q_EMIT changed();
}

void LessonDownload::sample() {
    const qint64 now = m_clock.elapsed();
    m_samples.append({now, m_bytes});
    while (m_samples.size() > 2 && now - m_samples.first().first > kDownloadSpeedWindowMs) {
        m_samples.removeFirst();
    }
}

void LessonDownload::stop(State state, Release release) {
    if (m_copy) {
        m_copy->disconnect(this);
        m_copy.release()->deleteLater();
    }
    if (m_stream) {
        if (const LessonCacheFile* file = m_stream->cacheFile()) {
            m_bytes = file->recordedBytes();
            m_length = file->length();
        }
        LessonStream* stream = m_stream.release();
        stream->disconnect(this);
        stream->halt();
        if (release == Release::Later) {
            // Called from inside one of its signals: it goes once that is over. Its record
            // is written then.
            stream->deleteLater();
        } else {
            delete stream;
        }
    }
    m_samples.clear();
    if (state == State::Complete) {
        QFile::remove(downloadReservePath(m_folder));
    }
    setState(state);
    Q_EMIT released();
}

void LessonDownload::setState(State state) {
    const bool same = m_state == state;
    m_state = state;
    if (!same) {
        qCDebug(lcVideo) << "Download of lesson" << m_lessonId << "is now" << int(state);
    }
    m_nextSignal.setRemainingTime(kDownloadProgressEveryMs);
    Q_EMIT changed();
}
