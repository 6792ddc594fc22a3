#include "core/media/lesson_stream.h"

#include "core/helper/log_categories.h"
#include "core/media/lesson_cache.h"
#include "core/media/lesson_cache_file.h"
#include "core/media/loopback_range_server.h"
#include "core/network/remote/apis/dio_helper.h"

#include <QMetaEnum>
#include <QNetworkReply>
#include <algorithm>

namespace {

// Bytes taken from a reply at once, and how much it may hold unread.
constexpr qint64 kStreamReadBuffer = 512 * 1024;
// A waiting reader further beyond what the current reply is writing than the reply brings in
// about a second is better served by a request of its own (a demuxer that reads the index at the
// end of a small lesson first would otherwise wait for the whole lesson on a slow network). The
// distance is kept between these bounds; the upper one also stands while the rate is not known.
constexpr qint64 kStreamNearAhead = 64 * 1024;
constexpr qint64 kStreamFarAhead = 1024 * 1024;
constexpr std::chrono::milliseconds kRateWindow{1000};
// How often the record of a growing file is written, and how much is written between two
// looks at the cache's size.
constexpr std::chrono::milliseconds kRecordEvery{2000};
constexpr qint64 kEvictionStep = qint64(32) * 1024 * 1024;
// The first bytes of a file that show whether it is media.
constexpr qint64 kHeadBytes = 256;

// "bytes first-last/total" (total may be "*"), or "bytes */total" for a 416.
struct StreamContentRange {
    qint64 first = -1;
    qint64 total = -1;
};

StreamContentRange parseStreamContentRange(const QByteArray& header) {
    StreamContentRange parsed;
    const QByteArray text = header.trimmed();
    if (!text.startsWith("bytes ")) {
        return parsed;
    }
    const QByteArray rest = text.mid(6).trimmed();
    const qsizetype slash = rest.indexOf('/');
    if (slash < 0) {
        return parsed;
    }
    bool ok = false;
    const qint64 total = rest.mid(slash + 1).trimmed().toLongLong(&ok);
    if (ok && total >= 0) {
        parsed.total = total;
    }
    const QByteArray span = rest.left(slash).trimmed();
    const qsizetype dash = span.indexOf('-');
    if (dash > 0) {
        const qint64 first = span.left(dash).toLongLong(&ok);
        if (ok && first >= 0) {
            parsed.first = first;
        }
    }
    return parsed;
}

}  // namespace

LessonStream::LessonStream(const QString& source, QObject* parent, const QString& cacheFolder)
    : QObject(parent),
      m_source(source),
      m_url(source, QUrl::StrictMode),
      m_folder(cacheFolder.isEmpty() ? LessonCache::defaultFolder() : cacheFolder),
      m_knock(new PortKnock(this)) {
    m_bound.setSingleShot(true);
    m_retryTimer.setSingleShot(true);
    m_recordTimer.setSingleShot(true);
    connect(&m_bound, &QTimer::timeout, this, &LessonStream::onBound);
    connect(&m_retryTimer, &QTimer::timeout, this, &LessonStream::decide);
    connect(&m_recordTimer, &QTimer::timeout, this, &LessonStream::saveRecord);
    connect(m_knock, &PortKnock::opened, this, [this] {
        if (m_retryTimer.isActive()) {
            qCInfo(lcVideo) << "The lesson's service accepts connections again; asking at once";
            m_retryTimer.stop();
            decide();
        }
    });

    const QString scheme = m_url.scheme().toLower();
    if (source.isEmpty() || !m_url.isValid() || m_url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        m_phase = Phase::Failed;
        m_failure = Failure::Unfetchable;
        qCInfo(lcVideo) << "The lesson's address cannot be fetched";
        return;
    }
    m_file = LessonCache::open(m_source, m_folder);
    m_server = std::make_unique<LoopbackRangeServer>(m_file.get());
    // Queued: the loopback server moves its readers on its own thread.
    connect(m_file.get(), &LessonCacheFile::readersChanged, this, &LessonStream::decide,
            Qt::QueuedConnection);
    LessonCache::evict(m_folder, LessonCache::limitBytes());
    open();
}

LessonStream::~LessonStream() {
    dropReply();
    // The server reads the file: it goes first.
    m_server.reset();
    m_file.reset();
}

QUrl LessonStream::playerUrl() const {
    return m_server ? m_server->url() : QUrl();
}

void LessonStream::setPaused(bool paused) {
    m_paused = paused;
    if (!paused) {
        decide();
    }
}

void LessonStream::retry() {
    if (m_phase != Phase::Failed) {
        return;
    }
    if (!m_file) {
        // Nothing to ask: the address itself is wrong.
        Q_EMIT phaseChanged();
        return;
    }
    open();
}

void LessonStream::halt() {
    m_halted = true;
    dropReply();
    m_retryTimer.stop();
    m_knock->stop();
}

void LessonStream::open() {
    m_failure = Failure::None;
    m_attempt = 0;
    m_outage.invalidate();
    m_confirmed = false;
    m_pendingIdentity.reset();
    m_retryTimer.stop();
    m_knock->stop();
    // The player waits until the service has confirmed the cache, or cannot be reached.
    m_file->setServable(false);
    m_server->setFailed(false);
    setPhase(Phase::Opening);
    // On the next turn, so that the owner can still set the timing and connect.
    m_retryTimer.start(0);
}

void LessonStream::setPhase(Phase phase) {
    if (m_phase == phase) {
        return;
    }
    m_phase = phase;
    Q_EMIT phaseChanged();
}

std::optional<LessonStream::Wanted> LessonStream::wanted() const {
    const qint64 length = m_file->length();
    if (!m_confirmed) {
        // The first request of an open also confirms that the cached file is still the
        // service's: it asks for the first missing bytes, or for one byte of a complete file.
        if (length < 0) {
            return Wanted{0, m_timing.readAheadBytes};
        }
        if (const auto gap = m_file->firstMissing(0, length)) {
            return Wanted{gap->begin, std::min(gap->end, gap->begin + m_timing.readAheadBytes)};
        }
        return Wanted{0, std::min<qint64>(kHeadBytes, length)};
    }
    const auto readers = m_file->readers();
    // A reader that waits comes first, the latest one first.
    const LessonCacheFile::Reader* waiting = nullptr;
    for (const auto& reader : readers) {
        if (reader.waiting && reader.offset < length &&
            (waiting == nullptr || reader.touched > waiting->touched) &&
            m_file->firstMissing(reader.offset, length)) {
            waiting = &reader;
        }
    }
    if (waiting != nullptr) {
        const auto gap = m_file->firstMissing(waiting->offset, length);
        return Wanted{gap->begin, std::min(gap->end, gap->begin + m_timing.readAheadBytes)};
    }
    if (m_paused) {
        return std::nullopt;
    }
    const qint64 cursor = std::min(m_file->lastReadOffset(), length);
    // Refilled once half of the window has been read, so requests stay large.
    if (m_file->available(cursor) >= m_timing.readAheadBytes / 2) {
        return std::nullopt;
    }
    const auto gap =
        m_file->firstMissing(cursor, std::min(length, cursor + m_timing.readAheadBytes));
    if (!gap) {
        return std::nullopt;
    }
    return Wanted{gap->begin, gap->end};
}

bool LessonStream::playerWaits() const {
    if (!m_file) {
        return false;
    }
    const qint64 length = m_file->length();
    const auto readers = m_file->readers();
    return std::any_of(readers.cbegin(), readers.cend(), [length](const auto& reader) {
        return reader.waiting && (length < 0 || reader.offset < length);
    });
}

bool LessonStream::holds(qint64 from, qint64 ahead) const {
    if (!m_file || !m_confirmed) {
        return false;
    }
    const qint64 length = m_file->length();
    const qint64 held = m_file->available(from);
    return held >= ahead || (length >= 0 && from + held >= length);
}

bool LessonStream::currentServesWaitingReader() const {
    const auto readers = m_file->readers();
    for (const auto& reader : readers) {
        if (!reader.waiting || reader.offset >= m_file->length()) {
            continue;
        }
        if (!m_file->firstMissing(reader.offset, reader.offset + 1)) {
            continue;  // its bytes came meanwhile
        }
        const qint64 from = m_writeAt >= 0 ? m_writeAt : m_asked.begin;
        const bool inside = reader.offset >= from &&
                            (m_asked.end < 0 || reader.offset < m_asked.end) &&
                            reader.offset - from <= farAhead();
        if (!inside) {
            return false;
        }
    }
    return true;
}

qint64 LessonStream::farAhead() const {
    const qint64 ms = m_replyClock.isValid() ? m_replyClock.elapsed() : 0;
    if (ms < 200 || m_replyBytes <= 0) {
        return kStreamFarAhead;
    }
    const qint64 inAWhile = m_replyBytes * kRateWindow.count() / ms;
    return std::clamp(inAWhile, kStreamNearAhead, kStreamFarAhead);
}

void LessonStream::decide() {
    if (m_phase == Phase::Failed || !m_file || m_halted) {
        return;
    }
    if (m_reply != nullptr) {
        // A reader that waits for bytes this reply will not bring soon gets its own request.
        if (m_confirmed && !currentServesWaitingReader()) {
            dropReply();
        } else {
            return;
        }
    }
    if (m_retryTimer.isActive()) {
        return;
    }
    if (m_confirmed && m_file->isComplete()) {
        setPhase(Phase::Complete);
        return;
    }
    const std::optional<Wanted> next = wanted();
    if (!next) {
        // Nothing wanted: an outage under way no longer counts towards giving up.
        m_outage.invalidate();
        m_attempt = 0;
        return;
    }
    startRequest(*next);
}

void LessonStream::startRequest(const Wanted& range) {
    m_knock->stop();
    QByteArray spec = "bytes=" + QByteArray::number(range.begin) + '-';
    if (range.end > 0) {
        spec += QByteArray::number(range.end - 1);
    }
    // Compressed bodies would not line up with byte ranges.
    m_reply =
        DioHelper::openStream(m_url, {{"Range", spec}, {"Accept-Encoding", "identity"}}).release();
    m_reply->setReadBufferSize(kStreamReadBuffer);
    m_asked = range;
    m_replyClock.start();
    m_replyBytes = 0;
    m_writeAt = -1;
    m_headersTaken = false;
    m_checkHead = false;
    m_head.clear();
    m_pendingIdentity.reset();
    m_connected = false;
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &LessonStream::onHeaders);
    connect(m_reply, &QNetworkReply::readyRead, this, &LessonStream::onData);
    connect(m_reply, &QNetworkReply::finished, this, &LessonStream::onFinished);
    connect(m_reply, &QNetworkReply::encrypted, this, [this] { m_connected = true; });
    connect(m_reply, &QNetworkReply::requestSent, this, [this] { m_connected = true; });
    m_bound.start(DioHelper::connectBound());
}

void LessonStream::dropReply() {
    m_bound.stop();
    if (m_reply == nullptr) {
        return;
    }
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    // Not from inside the reply's own signal, where aborting reports its error a second time.
    QMetaObject::invokeMethod(
        reply,
        [reply] {
            reply->abort();
            reply->deleteLater();
        },
        Qt::QueuedConnection);
}

void LessonStream::onBound() {
    if (m_reply == nullptr) {
        return;
    }
    transient(m_connected || m_headersTaken ? QStringLiteral("no byte came for a while")
                                            : QStringLiteral("no connection was made"));
}

bool LessonStream::isPlainlyNotMedia(const QByteArray& contentType) {
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    return type.startsWith("text/") || type == "application/json" || type.endsWith("+json") ||
           type == "application/xml" || type == "application/xhtml+xml";
}

bool LessonStream::looksLikeMedia(const QByteArray& head) {
    const auto at = [&head](qsizetype offset, const char* magic, qsizetype size) {
        return head.size() >= offset + size && head.mid(offset, size) == QByteArray(magic, size);
    };
    if (at(0, "\x1A\x45\xDF\xA3", 4)) {
        return true;  // Matroska, WebM
    }
    for (const char* box : {"ftyp", "moov", "mdat", "free", "skip", "wide", "pnot"}) {
        if (at(4, box, 4)) {
            return true;  // MP4, QuickTime, 3GP
        }
    }
    for (const auto& [magic, size] : std::initializer_list<std::pair<const char*, qsizetype>>{
             {"OggS", 4},
             {"fLaC", 4},
             {"RIFF", 4},  // AVI, WAV
             {"FLV", 3},
             {"ID3", 3},
             {"\x00\x00\x01\xBA", 4},  // MPEG program stream
             {"\x30\x26\xB2\x75", 4},  // ASF
         }) {
        if (at(0, magic, size)) {
            return true;
        }
    }
    // MPEG transport stream: a sync byte every 188 bytes.
    if (head.size() > 188 && head[0] == '\x47' && head[188] == '\x47') {
        return true;
    }
    // An MPEG audio frame.
    return head.size() >= 2 && quint8(head[0]) == 0xFF && (quint8(head[1]) & 0xE0) == 0xE0;
}

void LessonStream::onHeaders() {
    if (m_reply == nullptr || m_headersTaken) {
        return;
    }
    const QVariant statusValue = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusValue.isValid()) {
        return;
    }
    const int status = statusValue.toInt();
    if (status >= 300 && status < 400) {
        return;  // followed where safe; one that is not ends the reply with an error
    }
    m_headersTaken = true;
    m_connected = true;
    m_bound.start(std::min(m_timing.stallBound, DioHelper::idleBound()));
    switch (status) {
        case 200:
        case 206:
            break;
        case 404:
            return fail(Failure::NotFound, QStringLiteral("404"));
        case 401:
        case 403:
            return fail(Failure::Forbidden, QString::number(status));
        case 410:
            return fail(Failure::Gone, QStringLiteral("410"));
        case 416: {
            // Past the end of what we knew: the lesson may have been replaced by a shorter one.
            const StreamContentRange range =
                parseStreamContentRange(m_reply->rawHeader("Content-Range"));
            if (range.total >= 0 && range.total != m_file->length() && !m_confirmed) {
                LessonCacheFile::Identity identity;
                identity.length = range.total;
                m_file->adopt(identity);
                dropReply();
                decide();
                return;
            }
            return fail(Failure::RangeNotSatisfiable, QStringLiteral("416"));
        }
        case 408:
        case 429:
            return transient(QString::number(status));
        default:
            if (status >= 500) {
                return transient(QString::number(status));
            }
            return fail(Failure::Unfetchable, QString::number(status));
    }
    LessonCacheFile::Identity identity;
    identity.etag = m_reply->rawHeader("ETag");
    identity.lastModified = m_reply->rawHeader("Last-Modified");
    identity.contentType = m_reply->rawHeader("Content-Type");
    if (isPlainlyNotMedia(identity.contentType)) {
        return fail(Failure::NotMedia, QString::fromLatin1(identity.contentType));
    }
    qint64 first = 0;
    if (status == 206) {
        const StreamContentRange range =
            parseStreamContentRange(m_reply->rawHeader("Content-Range"));
        first = range.first;
        identity.length = range.total;
    } else {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        identity.length = length.isValid() ? length.toLongLong() : -1;
    }
    if (identity.length < 0 || first < 0) {
        return fail(Failure::Unfetchable, QStringLiteral("the service gives no length"));
    }
    if (identity.contentType.isEmpty()) {
        identity.contentType = m_file->identity().contentType;
    }
    m_writeAt = first;
    m_checkHead = first == 0;
    if (m_checkHead) {
        // Nothing is believed, and nothing of the cache given up, before the body shows media.
        m_pendingIdentity = identity;
        return;
    }
    confirm(identity);
}

bool LessonStream::confirm(const LessonCacheFile::Identity& identity) {
    const bool discarded = m_file->adopt(identity);
    if (discarded && m_confirmed) {
        // The player has been given bytes of the old version; they cannot be mixed.
        fail(Failure::Changed, QStringLiteral("the lesson changed while it played"));
        return false;
    }
    m_confirmed = true;
    m_file->setServable(true);
    if (m_phase == Phase::Opening) {
        setPhase(Phase::Streaming);
    }
    return true;
}

void LessonStream::onData() {
    if (m_reply == nullptr) {
        return;
    }
    QByteArray bytes = m_reply->readAll();
    if (bytes.isEmpty() || !m_headersTaken || m_writeAt < 0) {
        return;  // an error page's body, or a redirect's
    }
    m_bound.start(std::min(m_timing.stallBound, DioHelper::idleBound()));
    take(std::move(bytes));
}

void LessonStream::take(QByteArray bytes) {
    if (m_checkHead) {
        // The very first bytes say whether this is media at all; a few are gathered to tell.
        m_head += bytes;
        if (m_head.size() < kHeadBytes && !m_reply->isFinished()) {
            return;
        }
        if (!looksLikeMedia(m_head)) {
            return fail(Failure::NotMedia, QStringLiteral("the body starts no media container"));
        }
        m_checkHead = false;
        bytes = std::exchange(m_head, QByteArray());
        if (m_pendingIdentity && !confirm(*std::exchange(m_pendingIdentity, std::nullopt))) {
            return;
        }
    }
    const qint64 written = m_file->write(m_writeAt, bytes);
    m_writeAt += bytes.size();
    m_replyBytes += bytes.size();
    m_writtenSinceEviction += written;
    Q_EMIT bytesArrived();
    m_outage.invalidate();
    m_attempt = 0;
    if (!m_recordTimer.isActive()) {
        m_recordTimer.start(kRecordEvery);
    }
    if (m_phase == Phase::Reconnecting || m_phase == Phase::Opening) {
        setPhase(Phase::Streaming);
    }
    const qint64 length = m_file->length();
    const bool enough = (m_asked.end > 0 && m_writeAt >= m_asked.end) || m_writeAt >= length;
    if (enough) {
        // A whole-file answer to a range request is left once the range is in.
        dropReply();
    }
    if (m_file->isComplete()) {
        dropReply();
        setPhase(Phase::Complete);
        saveRecord();
        return;
    }
    if (enough) {
        decide();
    }
}

void LessonStream::onFinished() {
    if (m_reply == nullptr) {
        return;
    }
    const QByteArray rest = m_reply->readAll();
    if (!rest.isEmpty() && m_headersTaken && m_writeAt >= 0) {
        take(rest);
        if (m_reply == nullptr) {
            return;
        }
    }
    if (m_checkHead && !m_head.isEmpty()) {
        // A body shorter than the look at its head.
        take(QByteArray());
        if (m_reply == nullptr) {
            return;
        }
    }
    const QNetworkReply::NetworkError error = m_reply->error();
    // The error's name, not its text: Qt's text names the address, which may carry a token.
    const QString message =
        QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
    switch (error) {
        case QNetworkReply::NoError:
            break;
        case QNetworkReply::SslHandshakeFailedError:
        case QNetworkReply::ProtocolUnknownError:
        case QNetworkReply::InsecureRedirectError:
        case QNetworkReply::TooManyRedirectsError:
            return fail(Failure::Unfetchable, message);
        default:
            return transient(message, error == QNetworkReply::ConnectionRefusedError);
    }
    if (!m_headersTaken) {
        return transient(QStringLiteral("an answer without a status"));
    }
    const qint64 length = m_file->length();
    const qint64 expectedEnd = m_asked.end > 0 ? std::min(m_asked.end, length) : length;
    if (m_writeAt < expectedEnd) {
        return transient(QStringLiteral("the answer was cut short"));
    }
    dropReply();
    decide();
}

void LessonStream::transient(const QString& why, bool refused) {
    dropReply();
    if (!m_outage.isValid()) {
        m_outage.start();
    } else if (m_outage.elapsed() >= m_timing.giveUpAfter.count()) {
        return fail(Failure::GaveUp, why);
    }
    qCInfo(lcVideo) << "The lesson's stream broke off (" << why << "); asking again";
    if (!m_confirmed && m_file->length() >= 0) {
        // The service cannot be asked: the cache stands in for it.
        m_file->setServable(true);
    }
    if (m_file->isComplete() && m_file->isServable()) {
        m_outage.invalidate();
        m_confirmed = true;
        setPhase(Phase::Complete);
        return;
    }
    setPhase(Phase::Reconnecting);
    std::chrono::milliseconds pause{0};
    if (m_attempt > 0) {
        pause = m_timing.firstPause * (qint64(1) << std::min(m_attempt - 1, 20));
        pause = std::min(pause, m_timing.longestPause);
    }
    ++m_attempt;
    m_retryTimer.start(pause);
    if (refused && pause.count() > 0) {
        const bool https = m_url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
        m_knock->start(m_url.host(), quint16(m_url.port(https ? 443 : 80)));
    } else {
        m_knock->stop();
    }
}

void LessonStream::fail(Failure failure, const QString& why) {
    dropReply();
    m_retryTimer.stop();
    m_knock->stop();
    m_failure = failure;
    qCInfo(lcVideo) << "The lesson cannot be streamed:" << why;
    if (m_server) {
        m_server->setFailed(true);
    }
    saveRecord();
    setPhase(Phase::Failed);
}

void LessonStream::saveRecord() {
    if (!m_file) {
        return;
    }
    m_file->saveRecord(LessonCacheFile::RecordWrite::InBackground);
    if (m_writtenSinceEviction >= kEvictionStep) {
        m_writtenSinceEviction = 0;
        LessonCache::evict(m_folder, LessonCache::limitBytes());
    }
}
