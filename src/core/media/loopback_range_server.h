#pragma once

#include <QByteArray>
#include <QString>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <optional>

class LessonCacheFile;
class QObject;

// A small HTTP/1.1 server on 127.0.0.1 (a port the system picks) that serves one lesson's bytes
// from its LessonCacheFile to the media player, as a real server serves a file: GET and HEAD
// only (anything else 405, any other path 404), 200 for the whole file, 206 with Content-Range
// for one byte range (an open one `bytes=N-` and a suffix `bytes=-N` included), 416 for a range
// past the end, with Accept-Ranges, Content-Length and the service's content type. The path is a
// random token, so other users of the machine cannot fetch the lesson.
//
// A reply never comes short: when the bytes asked for are not there yet, it waits and goes on
// when they come (the cache file's readers tell the fetcher where). Until the lesson's length is
// known, requests wait too. Only a failed lesson ends them: waiting requests get 502, replies
// under way are cut.
//
// Requests are read strictly: at most kMaxRequestBytes of request line and headers, no body,
// anything malformed gets 400 and the connection is closed.
//
// The server runs on a thread of its own; the cache file must outlive it.
class LoopbackRangeServer {
public:
    explicit LoopbackRangeServer(LessonCacheFile* file);
    // Closes every connection and ends the thread.
    ~LoopbackRangeServer();
    LoopbackRangeServer(const LoopbackRangeServer&) = delete;
    LoopbackRangeServer& operator=(const LoopbackRangeServer&) = delete;

    // http://127.0.0.1:<port>/lesson/<token>; empty when the server could not listen.
    QUrl url() const { return m_url; }
    // While failed, waiting requests are answered 502 and replies under way are cut.
    void setFailed(bool failed);

    static constexpr qsizetype kMaxRequestBytes = 8 * 1024;
    static constexpr int kMaxConnections = 16;

    // A single range of a Range header within `length` bytes: [first, last] inclusive; nothing
    // when the header is malformed or names several ranges (then the whole file is sent), and
    // first == -1 when it cannot be satisfied.
    struct Span {
        qint64 first = 0;
        qint64 last = 0;
    };
    static std::optional<Span> parseRange(const QByteArray& header, qint64 length);

private:
    QThread m_thread;
    QObject* m_root = nullptr;  // lives on m_thread
    QUrl m_url;
    std::atomic<bool> m_failed{false};
};
