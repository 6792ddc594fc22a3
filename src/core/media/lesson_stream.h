#pragma once

#include "core/media/lesson_cache_file.h"
#include "core/media/port_knock.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>

class LoopbackRangeServer;
class QNetworkReply;

// The bytes of one opened lesson, from the service to the player. The player does not open the
// service's address: it opens playerUrl(), a loopback address served from the lesson's cache
// file (LoopbackRangeServer), which this object fills with ranged GETs through the program's
// HTTP client, reading a bounded window ahead of where the player reads and nothing more while
// paused. Bytes already in the cache are never asked for again.
//
// A drop, a stall (no byte for stallBound while bytes are wanted), a refused or reset connection
// or a 5xx answer is the stream's business: it asks again at once, then after growing pauses, for
// about giveUpAfter, and the player's connection meanwhile only waits. A definite answer (404,
// 401/403, 410, 416, a body that is not media, an address that cannot be fetched) fails at once.
// Lives on the user-interface thread.
class LessonStream : public QObject {
    Q_OBJECT

public:
    enum class Phase { Opening, Streaming, Reconnecting, Complete, Failed };
    enum class Failure {
        None,
        Unfetchable,  // not an http(s) address, a certificate refused, a redirect to plain HTTP
        NotFound,
        Forbidden,
        Gone,
        RangeNotSatisfiable,
        NotMedia,  // an HTML or JSON body, or bytes that start no known media container
        GaveUp,    // the service could not be reached for giveUpAfter
        Changed,   // a new version of the lesson appeared while the old one was being played
    };
    struct Timing {
        qint64 readAheadBytes = qint64(8) * 1024 * 1024;
        std::chrono::milliseconds stallBound{10000};
        std::chrono::milliseconds firstPause{500};
        std::chrono::milliseconds longestPause{8000};
        std::chrono::milliseconds giveUpAfter{60000};
    };

    // `source` is the address exactly as the video record gives it. The lesson's cache lives in
    // `cacheFolder` (LessonCache::defaultFolder() when empty).
    explicit LessonStream(const QString& source, QObject* parent = nullptr,
                          const QString& cacheFolder = QString());
    ~LessonStream() override;

    // The loopback address to give the player; empty for an address that cannot be fetched.
    QUrl playerUrl() const;
    Phase phase() const { return m_phase; }
    Failure failure() const { return m_failure; }
    bool isPaused() const { return m_paused; }
    // The lesson's cache file (its ranges, its length); null for an address that cannot be
    // fetched.
    const LessonCacheFile* cacheFile() const { return m_file.get(); }

    // Whether the cache holds `ahead` bytes in a row from `from` (or all the rest of the lesson).
    bool holds(qint64 from, qint64 ahead) const;
    // Whether a connection of the player's waits for bytes the cache does not hold yet.
    bool playerWaits() const;
    // Reads ahead nothing more while paused; what the player waits for is still fetched.
    void setPaused(bool paused);
    // After Failed: asks once, then behaves as a new open.
    void retry();
    // Asks for nothing more from now on (the reply under way is dropped); for an owner that is
    // about to let it go, from inside one of its signals too.
    void halt();

    void setTiming(const Timing& timing) { m_timing = timing; }
    const Timing& timing() const { return m_timing; }

    // Whether the first bytes of a file are those of a media container the player may know.
    static bool looksLikeMedia(const QByteArray& head);
    // Whether a content type is plainly not media (a page or a data answer).
    static bool isPlainlyNotMedia(const QByteArray& contentType);

Q_SIGNALS:
    void phaseChanged();
    // Any new byte from the service (a stall bound for the playback can follow it).
    void bytesArrived();

private:
    struct Wanted {
        qint64 begin = 0;
        qint64 end = -1;  // one past the last byte; -1 to the end of the file
    };

    void open();
    void decide();
    std::optional<Wanted> wanted() const;
    bool currentServesWaitingReader() const;
    // How far beyond the current reply's write position a waiting reader may be and still wait
    // for that reply.
    qint64 farAhead() const;
    void startRequest(const Wanted& range);
    void onHeaders();
    void onData();
    void onFinished();
    void onBound();
    void take(QByteArray bytes);
    // Takes the service's identity of the lesson: the cache follows it and may be served.
    bool confirm(const LessonCacheFile::Identity& identity);
    void dropReply();
    // A drop, a stall or a refusal: asks again after a pause. `refused`: the service's host
    // refused the connection, so its port is knocked on meanwhile.
    void transient(const QString& why, bool refused = false);
    void fail(Failure failure, const QString& why);
    void setPhase(Phase phase);
    void saveRecord();

    QString m_source;
    QUrl m_url;
    QString m_folder;
    Timing m_timing;
    std::unique_ptr<LessonCacheFile> m_file;
    std::unique_ptr<LoopbackRangeServer> m_server;
    Phase m_phase = Phase::Opening;
    Failure m_failure = Failure::None;
    bool m_paused = false;
    bool m_halted = false;

    QNetworkReply* m_reply = nullptr;  // owned; deleted later, as it may be inside its signal
    Wanted m_asked;
    QElapsedTimer m_replyClock;  // since the current reply was asked for
    qint64 m_replyBytes = 0;     // what it has brought
    qint64 m_writeAt = -1;       // where the reply's next byte goes; -1 before its headers
    bool m_headersTaken = false;
    bool m_checkHead = false;
    QByteArray m_head;
    bool m_connected = false;
    // Whether the service confirmed the lesson's identity in this open.
    bool m_confirmed = false;
    // An identity taken once the body's first bytes show it is media.
    std::optional<LessonCacheFile::Identity> m_pendingIdentity;

    QTimer m_bound;
    QTimer m_retryTimer;
    PortKnock* m_knock;
    QTimer m_recordTimer;
    QElapsedTimer m_outage;
    int m_attempt = 0;
    qint64 m_writtenSinceEviction = 0;
};
