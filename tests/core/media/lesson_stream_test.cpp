/*
 * Drives LessonStream end to end: each test starts a fake storage service, points the test client
 * at it, gives the stream a fresh temporary cache folder, and reads the stream's loopback player
 * URL with a hand-written HTTP client so that every status line, header and body byte can be
 * checked. Tests script the service to be slow, cut replies, stall, refuse connections, answer
 * wrongly or change the file. They then compare what the player received with the lesson file, the
 * stream's phase and failure, and the service's log of requests and served ranges. A few tests
 * check ByteRanges and LessonCacheFile directly. init must run before openStream, because the
 * stream's address comes from the fake service's origin.
 */
#include "core/media/lesson_stream.h"
#include "core/media/byte_ranges.h"
#include "core/media/lesson_cache.h"
#include "core/media/lesson_cache_file.h"
#include "core/media/loopback_range_server.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/network/remote/apis/dio_helper.h"
#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/test_state.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <memory>

#include <sys/resource.h>

using test_support::waitUntil;

// Registers the failure enum as a Qt metatype, which QTest::addColumn and QFETCH need to carry it
// as a data column.
Q_DECLARE_METATYPE(LessonStream::Failure)

namespace {

// Builds the stream's address in lessonUrl and is the key for counting the service's requests for
// the lesson.
const QString kLessonPath = QStringLiteral("/storage/videos/lesson.webm");

QByteArray demoLesson() {
    // The lesson lies beside the demo data file named at build time, under storage/videos, so the
    // bytes served by the fake service and the bytes compared here come from the same file.
    QFile file(QFileInfo(QStringLiteral(ORVANE_DEMO_DATA_FILE))
                   .dir()
                   .filePath(QStringLiteral("storage/videos/lesson.webm")));
    // If the file cannot be opened, readAll gives an empty array, which initTestCase's size check
    // turns into a failure.
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// One HTTP exchange with the loopback server, written by hand as a player would send it.
struct RawReply {
    // Stays 0 when no connection or no complete head arrived, so a status comparison fails
    // plainly.
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool closed = false;  // the server closed the connection after it

    // Header names compare without regard to case, as HTTP requires; the first match wins, and an
    // absent header gives an empty array, which is what the table's empty contentRange cells
    // expect.
    QByteArray header(const QByteArray& name) const {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                return value;
            }
        }
        return {};
    }
};

// Sends `request` as it is and reads one reply: its head, then Content-Length bytes of body
// (none for HEAD). The event loop runs meanwhile, so the stream can fetch what the reply waits for.
RawReply exchange(const QUrl& server, const QByteArray& request, bool headOnly = false,
                  int timeoutMs = 20000) {
    QTcpSocket socket;
    socket.connectToHost(server.host(), quint16(server.port()));
    RawReply reply;
    // Gives up after 5 s of connecting and returns the empty reply with status 0.
    if (!waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000)) {
        return reply;
    }
    socket.write(request);
    QByteArray input;
    qsizetype headEnd = -1;
    // Accumulates input until the blank line that ends the head appears or the server hangs up;
    // body bytes that arrived with the head stay in input.
    waitUntil(
        [&] {
            input += socket.readAll();
            headEnd = input.indexOf("\r\n\r\n");
            return headEnd >= 0 || socket.state() != QAbstractSocket::ConnectedState;
        },
        timeoutMs);
    if (headEnd < 0) {
        return reply;
    }
    const QList<QByteArray> lines = input.left(headEnd).split('\n');
    // The status is the second space-separated word of the first line, so "HTTP/1.1 206 Partial
    // Content" gives 206; a line with fewer words gives an empty value and so 0.
    reply.status = lines.first().split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Splitting on '\n' leaves each line's trailing '\r', which trimmed removes.
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        reply.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    // A HEAD reply announces Content-Length without sending a body, so no body is awaited; a reply
    // without Content-Length also waits for none.
    const qint64 length = headOnly ? 0 : reply.header("Content-Length").toLongLong();
    // Skips the four bytes of the blank line; what follows is the start of the body.
    QByteArray body = input.mid(headEnd + 4);
    waitUntil(
        [&] {
            body += socket.readAll();
            return body.size() >= length || socket.state() != QAbstractSocket::ConnectedState;
        },
        timeoutMs);
    // Picks up bytes that arrived together with the disconnect; any bytes beyond Content-Length
    // stay in the body, so exact comparisons with a lesson slice notice them.
    body += socket.readAll();
    reply.body = body;
    // A closing server is seen within a moment; a kept-alive connection stays.
    waitUntil([&] { return socket.state() != QAbstractSocket::ConnectedState; }, 100);
    // Decided after the 100 ms wait, so closed is true only for a server that hung up right after
    // the reply.
    reply.closed = socket.state() != QAbstractSocket::ConnectedState;
    return reply;
}

QByteArray get(const QUrl& url, const QByteArray& range = QByteArray()) {
    // Only the path of the URL is used; host and port go to the socket in exchange. For example,
    // get(url, "bytes=0-9") adds the line "Range: bytes=0-9".
    QByteArray request = "GET " + url.path().toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!range.isEmpty()) {
        request += "Range: " + range + "\r\n";
    }
    return request + "\r\n";
}

}  // namespace

// The lesson stream against the fake service over real loopback HTTPS, with its cache in a
// temporary folder and the loopback server read by a hand-written HTTP client.
class LessonStreamTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Loads the lesson once for every test; several tests read from offsets of 100000 and more
    // within it.
    void initTestCase() {
        TestState::prepareApplication();
        m_lesson = demoLesson();
        QVERIFY(m_lesson.size() > 100000);
    }
    void init() {
        // Each test gets a fresh service and client, so request counts and served-range logs start
        // empty.
        m_fake = std::make_unique<FakeService>();
        TestState::startClient(m_fake->baseUrl());
        // A fresh cache folder per test, so no lesson bytes carry over except when a test opens a
        // second stream itself.
        m_cache = std::make_unique<QTemporaryDir>();
        QVERIFY(m_cache->isValid());
    }
    void cleanup() {
        // Torn down in reverse order of creation: the stream first, while the client, service and
        // cache folder it uses still exist.
        m_stream.reset();
        TestState::reset();
        m_fake.reset();
        m_cache.reset();
    }

    // Each row is a raw request in which {path} stands for the token path; first is where the body
    // starts in the lesson (-1 skips the body comparison), and length is the expected
    // Content-Length (-1 skips that check).
    void theLoopbackServerAnswersAsARealServerDoes_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentRange");
        QTest::addColumn<qint64>("first");   // of the lesson's bytes in the body; -1 for none
        QTest::addColumn<qint64>("length");  // Content-Length
        QTest::addColumn<bool>("closes");

        // With a lesson of S bytes, last is S-1 and total is S; the suffix row bytes=-500
        // therefore expects "bytes (S-500)-(S-1)/S" with a body starting at S-500.
        const qint64 size = demoLesson().size();
        const QByteArray total = QByteArray::number(size);
        const QByteArray last = QByteArray::number(size - 1);
        QTest::newRow("plain GET") << QByteArray("GET {path} HTTP/1.1\r\n\r\n") << 200
                                   << QByteArray() << qint64(0) << size << false;
        QTest::newRow("HEAD") << QByteArray("HEAD {path} HTTP/1.1\r\n\r\n") << 200 << QByteArray()
                              << qint64(-1) << size << false;
        QTest::newRow("HEAD of a range")
            << QByteArray("HEAD {path} HTTP/1.1\r\nRange: bytes=10-19\r\n\r\n") << 206
            << QByteArray("bytes 10-19/" + total) << qint64(-1) << qint64(10) << false;
        QTest::newRow("closed range")
            << QByteArray("GET {path} HTTP/1.1\r\nRange: bytes=100-1099\r\n\r\n") << 206
            << QByteArray("bytes 100-1099/" + total) << qint64(100) << qint64(1000) << false;
        QTest::newRow("open range")
            << QByteArray("GET {path} HTTP/1.1\r\nRange: bytes=200000-\r\n\r\n") << 206
            << QByteArray("bytes 200000-" + last + "/" + total) << qint64(200000) << size - 200000
            << false;
        QTest::newRow("suffix range")
            << QByteArray("GET {path} HTTP/1.1\r\nRange: bytes=-500\r\n\r\n") << 206
            << QByteArray("bytes " + QByteArray::number(size - 500) + "-" + last + "/" + total)
            << size - 500 << qint64(500) << false;
        // The end is clamped to the last byte: 0-99999999 is answered as 0 to S-1 with all S
        // bytes.
        QTest::newRow("range past the end is cut to it")
            << QByteArray("GET {path} HTTP/1.1\r\nRange: bytes=0-99999999\r\n\r\n") << 206
            << QByteArray("bytes 0-" + last + "/" + total) << qint64(0) << size << false;
        QTest::newRow("range beyond the end")
            << QByteArray("GET {path} HTTP/1.1\r\nRange: bytes=" + total + "-\r\n\r\n") << 416
            << QByteArray("bytes */" + total) << qint64(-1) << qint64(-1) << false;
        // Several ranges are not answered as multipart: the Range header is ignored and the whole
        // file comes with 200.
        QTest::newRow("several ranges: the whole file")
            << QByteArray("GET {path} HTTP/1.1\r\nRange: bytes=0-1,5-9\r\n\r\n") << 200
            << QByteArray() << qint64(0) << size << false;
        // HTTP/1.0 has no keep-alive by default, so after the ranged reply the connection is
        // expected to close.
        QTest::newRow("HTTP/1.0 closes")
            << QByteArray("GET {path} HTTP/1.0\r\nRange: bytes=0-9\r\n\r\n") << 206
            << QByteArray("bytes 0-9/" + total) << qint64(0) << qint64(10) << true;
        QTest::newRow("POST") << QByteArray("POST {path} HTTP/1.1\r\nContent-Length: 0\r\n\r\n")
                              << 405 << QByteArray() << qint64(-1) << qint64(-1) << false;
        QTest::newRow("DELETE") << QByteArray("DELETE {path} HTTP/1.1\r\n\r\n") << 405
                                << QByteArray() << qint64(-1) << qint64(-1) << false;
        QTest::newRow("another path") << QByteArray("GET /lesson/0123456789abcdef HTTP/1.1\r\n\r\n")
                                      << 404 << QByteArray() << qint64(-1) << qint64(-1) << false;
        QTest::newRow("a parent of the path") << QByteArray("GET /lesson/ HTTP/1.1\r\n\r\n") << 404
                                              << QByteArray() << qint64(-1) << qint64(-1) << false;
        // Bytes that form no request line get 400 and a closed connection.
        QTest::newRow("garbage") << QByteArray("\x16\x03\x01 hello\r\n\r\n") << 400 << QByteArray()
                                 << qint64(-1) << qint64(-1) << true;
        // A GET that carries a body is refused with 400 and the connection is closed.
        QTest::newRow("a body with the request")
            << QByteArray("GET {path} HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello") << 400
            << QByteArray() << qint64(-1) << qint64(-1) << true;
        // A continuation line with leading spaces in the head is refused with 400, not joined to
        // the Range header.
        QTest::newRow("folded header")
            << QByteArray("GET {path} HTTP/1.1\r\nRange: bytes=0-1\r\n  ,5-6\r\n\r\n") << 400
            << QByteArray() << qint64(-1) << qint64(-1) << true;
        // A 20000-byte header line is refused with 431 and a closed connection.
        QTest::newRow("endless headers")
            << QByteArray("GET {path} HTTP/1.1\r\nX: " + QByteArray(20000, 'a') + "\r\n\r\n") << 431
            << QByteArray() << qint64(-1) << qint64(-1) << true;
    }
    void theLoopbackServerAnswersAsARealServerDoes() {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QByteArray, contentRange);
        QFETCH(qint64, first);
        QFETCH(qint64, length);
        QFETCH(bool, closes);

        openStream();
        const QUrl url = m_stream->playerUrl();
        QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
        // The path longer than 30 characters is the token; the "another path" row uses a different
        // token of the same form.
        QVERIFY(url.path().size() > 30);  // an unguessable token
        request.replace("{path}", url.path().toLatin1());
        // HEAD rows pass headOnly, so exchange waits for no body although Content-Length is set.
        const RawReply reply = exchange(url, request, request.startsWith("HEAD"));
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.header("Content-Range"), contentRange);
        // A 405 answer must name the methods allowed.
        if (status == 405) {
            QCOMPARE(reply.header("Allow"), QByteArray("GET, HEAD"));
        }
        if (status == 200 || status == 206) {
            QCOMPARE(reply.header("Accept-Ranges"), QByteArray("bytes"));
            QCOMPARE(reply.header("Content-Type"), QByteArray("video/webm"));
        }
        if (length >= 0) {
            QCOMPARE(reply.header("Content-Length").toLongLong(), length);
        }
        // Where first is set, the body must be exactly length bytes of the lesson starting there;
        // HEAD rows must get an empty body.
        if (first >= 0) {
            QCOMPARE(reply.body.size(), length);
            QVERIFY(reply.body == m_lesson.mid(first, length));
        } else if (request.startsWith("HEAD")) {
            QVERIFY(reply.body.isEmpty());
        }
        // Rows with false require the connection to stay open for a next request.
        QCOMPARE(reply.closed, closes);
    }

    // The same connection carries one request after another, as players keep it.
    void aKeptAliveConnectionServesOneRangeAfterAnother() {
        openStream();
        const QUrl url = m_stream->playerUrl();
        QTcpSocket socket;
        socket.connectToHost(url.host(), quint16(url.port()));
        QVERIFY(socket.waitForConnected(5000));
        // Both requests go out in one write, pipelined, before any reply is read.
        socket.write(get(url, "bytes=0-9") + get(url, "bytes=10-19"));
        QByteArray input;
        QVERIFY(waitUntil(
            [&] {
                input += socket.readAll();
                // Done when two 206 replies have arrived and the input ends with lesson bytes 10
                // to 19, the second body.
                return input.count("HTTP/1.1 206") == 2 && input.endsWith(m_lesson.mid(10, 10));
            },
            10000));
        // The first body must be exactly the first 10 lesson bytes, followed directly by the
        // second status line, so the replies came in order with nothing between them.
        QVERIFY(input.contains("\r\n\r\n" + m_lesson.left(10) + "HTTP/1.1 206"));
    }

    // A slow service that cuts every reply and then refuses for a while: the player's reply waits
    // and completes with the right bytes, and no byte is asked of the service twice.
    void aReplyWaitsThroughCutsAndRefusalsAndNothingIsFetchedTwice() {
        // Each reply is paced at 200000 bytes per second and cut after 30000 body bytes, so a
        // lesson of over 100000 bytes needs at least four requests; the check for more than three
        // requests below rests on that.
        ScriptedReply slowAndCut;
        slowAndCut.bytesPerSecond = 200000;
        slowAndCut.closeAfterBodyBytes = 30000;
        m_fake->service().script(QStringLiteral("storage"), slowAndCut);
        LessonStream::Timing timing;
        timing.readAheadBytes = 64 * 1024;
        // A 100 ms first pause lets the stream ask again soon after each cut.
        timing.firstPause = std::chrono::milliseconds(100);
        openStream(timing);
        QSignalSpy phases(m_stream.get(), &LessonStream::phaseChanged);
        // Halfway, the service goes away for a second and comes back whole.
        QTimer::singleShot(300, &m_fake->service(), [this] {
            m_fake->service().refuseConnections(std::chrono::milliseconds(1000));
        });
        QTimer::singleShot(1400, &m_fake->service(),
                           [this] { m_fake->service().unscript(QStringLiteral("storage")); });

        // The player asks for the whole lesson without Range while all this happens; the reply
        // must still be 200 with every byte in order.
        const RawReply reply = exchange(m_stream->playerUrl(), get(m_stream->playerUrl()));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body.size(), m_lesson.size());
        QVERIFY(reply.body == m_lesson);
        QVERIFY(phases.count() > 0);
        QVERIFY(
            waitUntil([&] { return m_stream->phase() == LessonStream::Phase::Complete; }, 5000));
        QVERIFY(m_fake->requestsTo(kLessonPath).size() > 3);
        // No lesson byte may have been sent twice across cut and resumed requests.
        verifyNothingServedTwice();
    }

    // A stream that stops sending without closing is taken up again where it stopped.
    void aStalledReplyIsAskedForAgainFromWhereItStopped() {
        ScriptedReply stall;
        stall.bytesPerSecond = 100000;
        // Replies at 100000 bytes per second cut after 50000 body bytes fill the cache to 50000
        // before the stall is scripted.
        stall.closeAfterBodyBytes = 50000;
        m_fake->service().script(QStringLiteral("storage"), stall);
        // The cut never closes: the service stalls after its headers on the next request.
        LessonStream::Timing timing;
        // A reply that sends nothing for 700 ms must be given up and asked for again; the silent
        // script lasts 1500 ms from when it is set, so more than one silent request may come
        // first.
        timing.stallBound = std::chrono::milliseconds(700);
        timing.firstPause = std::chrono::milliseconds(100);
        openStream(timing);
        // Waits for 50000 recorded bytes, so the next request starts from there and meets the
        // silent script.
        QVERIFY(waitUntil([&] { return m_stream->cacheFile()->recordedBytes() >= 50000; }, 10000));
        ScriptedReply silent;
        silent.stallAfterHeaders = true;
        m_fake->service().script(QStringLiteral("storage"), silent);
        QTimer::singleShot(1500, &m_fake->service(),
                           [this] { m_fake->service().unscript(QStringLiteral("storage")); });
        const RawReply reply = exchange(m_stream->playerUrl(), get(m_stream->playerUrl()));
        // The whole lesson must still arrive, and verifyNothingServedTwice confirms each new
        // request resumed where recording stopped.
        QVERIFY(reply.body == m_lesson);
        verifyNothingServedTwice();
    }

    // Each row is an answer the stream must take as final: an error status, or a 200 whose body is
    // not media. The last row sends text labelled video/webm, so its NotMedia failure depends on
    // the bytes, not only the Content-Type.
    void aDefiniteAnswerFailsAtOnceWithOneRequest_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<LessonStream::Failure>("failure");
        QTest::newRow("404") << 404 << QByteArray("{}") << QByteArray("application/json")
                             << LessonStream::Failure::NotFound;
        QTest::newRow("403") << 403 << QByteArray("{}") << QByteArray("application/json")
                             << LessonStream::Failure::Forbidden;
        QTest::newRow("410") << 410 << QByteArray("") << QByteArray("video/webm")
                             << LessonStream::Failure::Gone;
        QTest::newRow("416") << 416 << QByteArray("") << QByteArray("video/webm")
                             << LessonStream::Failure::RangeNotSatisfiable;
        QTest::newRow("an HTML page")
            << 200 << QByteArray("<html><body>Sign in to the hotspot</body></html>")
            << QByteArray("text/html; charset=utf-8") << LessonStream::Failure::NotMedia;
        QTest::newRow("JSON") << 200 << QByteArray("{\"message\":\"no\"}")
                              << QByteArray("application/json") << LessonStream::Failure::NotMedia;
        QTest::newRow("bytes that are no media")
            << 200 << QByteArray("this is a plain text file, served as if it were a video")
            << QByteArray("video/webm") << LessonStream::Failure::NotMedia;
    }
    void aDefiniteAnswerFailsAtOnceWithOneRequest() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(LessonStream::Failure, failure);
        // Every request for storage gets this answer until unscript.
        m_fake->service().script(QStringLiteral("storage"),
                                 FakeService::answer(status, body, contentType));
        QElapsedTimer clock;
        clock.start();
        openStream();
        // Failed must come within 2 s of opening, with no retry pause in between.
        QVERIFY(waitUntil([&] { return m_stream->phase() == LessonStream::Phase::Failed; }, 2000));
        QVERIFY(clock.elapsed() < 2000);
        QCOMPARE(m_stream->failure(), failure);
        // The extra 300 ms gives an unwanted second request time to show up in the count.
        QTest::qWait(300);
        QCOMPARE(m_fake->requestsTo(kLessonPath).size(), 1);

        // The player's request is answered, not left waiting.
        const RawReply reply = exchange(m_stream->playerUrl(), get(m_stream->playerUrl()));
        // A failed stream answers the player with 502 at once instead of holding the request.
        QCOMPARE(reply.status, 502);

        // Try again asks once more, and fails again at once.
        m_stream->retry();
        // Each retry sends exactly one more request, checked again after a further 300 ms.
        QVERIFY(waitUntil([&] { return m_fake->requestsTo(kLessonPath).size() == 2; }, 2000));
        QVERIFY(waitUntil([&] { return m_stream->phase() == LessonStream::Phase::Failed; }, 2000));
        QTest::qWait(300);
        QCOMPARE(m_fake->requestsTo(kLessonPath).size(), 2);

        // Once the service has it again, Try again plays it.
        m_fake->service().unscript(QStringLiteral("storage"));
        // With the script removed the service serves the file, so this retry plays it whole.
        m_stream->retry();
        const RawReply played = exchange(m_stream->playerUrl(), get(m_stream->playerUrl()));
        QCOMPARE(played.status, 200);
        QVERIFY(played.body == m_lesson);
    }

    void anAddressThatCannotBeFetchedFailsWithoutAsking_data() {
        // Addresses with no host, no scheme, or the file or ftp scheme, and the empty address.
        QTest::addColumn<QString>("address");
        QTest::newRow("empty") << QString();
        QTest::newRow("a file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("another scheme") << QStringLiteral("ftp://127.0.0.1/lesson.webm");
        QTest::newRow("no host") << QStringLiteral("https:///storage/videos/lesson.webm");
        QTest::newRow("a relative path") << QStringLiteral("storage/videos/lesson.webm");
    }
    void anAddressThatCannotBeFetchedFailsWithoutAsking() {
        QFETCH(QString, address);
        // The stream is already Failed when the constructor returns, before any event loop runs.
        LessonStream stream(address, nullptr, m_cache->path());
        QCOMPARE(stream.phase(), LessonStream::Phase::Failed);
        QCOMPARE(stream.failure(), LessonStream::Failure::Unfetchable);
        // No player URL is offered for an address that cannot be fetched.
        QVERIFY(stream.playerUrl().isEmpty());
        // Retry on such a stream stays Failed, sends nothing and leaves the cache folder empty.
        stream.retry();
        QTest::qWait(100);
        QCOMPARE(stream.phase(), LessonStream::Phase::Failed);
        QVERIFY(m_fake->service().seenRequests().isEmpty());
        QVERIFY(QDir(m_cache->path()).isEmpty());
    }

    // The lesson is fetched with the client's own certificate checks: a service whose certificate
    // nothing vouches for gets no second try and sees no request.
    void anUntrustedServiceIsRefusedAtOnce() {
        // A second fake service whose certificate the client does not accept; it lives only for
        // this test, beside m_fake.
        FakeService untrusted(FakeService::Certificate::Untrusted);
        LessonStream stream(untrusted->origin() + kLessonPath, nullptr, m_cache->path());
        QVERIFY(waitUntil([&] { return stream.phase() == LessonStream::Phase::Failed; }, 5000));
        // A refused certificate counts as Unfetchable, not as a reason to reconnect, and the
        // service logs no request.
        QCOMPARE(stream.failure(), LessonStream::Failure::Unfetchable);
        QVERIFY(untrusted.requestsTo(kLessonPath).isEmpty());
    }

    // Given up only after the whole bound: until then the stream keeps asking.
    void aServiceThatStaysAwayIsGivenUpAfterTheBound() {
        // Refusing for 60 s outlasts the 1500 ms giveUpAfter, so only that bound can end the
        // attempts; pauses of 50 to 200 ms keep them frequent.
        m_fake->service().refuseConnections(std::chrono::milliseconds(60000));
        LessonStream::Timing timing;
        timing.firstPause = std::chrono::milliseconds(50);
        timing.longestPause = std::chrono::milliseconds(200);
        timing.giveUpAfter = std::chrono::milliseconds(1500);
        openStream(timing);
        QVERIFY(waitUntil([&] { return m_stream->phase() == LessonStream::Phase::Reconnecting; },
                          3000));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(waitUntil([&] { return m_stream->phase() == LessonStream::Phase::Failed; }, 5000));
        // The clock starts only once Reconnecting is seen, after part of the 1500 ms has passed,
        // so 1000 ms is the lower bound checked.
        QVERIFY(clock.elapsed() >= 1000);
        QCOMPARE(m_stream->failure(), LessonStream::Failure::GaveUp);
    }

    // A service that refused connections is asked again as soon as its port opens, not at the
    // end of a long pause.
    void aServiceBackFromRefusingIsAskedAtOnce() {
        // Refused for 1200 ms while every pause is 20 s: a request within 15 s can only come from
        // the stream noticing the port open again, not from its pause timer.
        m_fake->service().refuseConnections(std::chrono::milliseconds(1200));
        LessonStream::Timing timing;
        timing.firstPause = std::chrono::milliseconds(20000);
        timing.longestPause = std::chrono::milliseconds(20000);
        QElapsedTimer clock;
        clock.start();
        openStream(timing);
        QVERIFY(waitUntil([&] { return m_stream->phase() == LessonStream::Phase::Reconnecting; },
                          3000));
        // Refused at once and again straight after: the next attempt is 20 s away.
        QVERIFY(waitUntil([&] { return !m_fake->requestsTo(kLessonPath).isEmpty(); }, 15000));
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(waitUntil(
            [&] {
                // After that request the stream must be playing or already complete.
                return m_stream->phase() == LessonStream::Phase::Streaming ||
                       m_stream->phase() == LessonStream::Phase::Complete;
            },
            5000));
    }

    // A lesson read halfway and closed is taken up again from what the cache holds.
    void aHalfFilledCacheSurvivesARestartAndIsUsed() {
        LessonStream::Timing timing;
        // With 64 KiB read-ahead, after the player reads bytes 0 to 99999 the cache holds those
        // and some read-ahead, but not the whole lesson.
        timing.readAheadBytes = 64 * 1024;
        openStream(timing);
        RawReply first =
            exchange(m_stream->playerUrl(), get(m_stream->playerUrl(), "bytes=0-99999"));
        QVERIFY(first.body == m_lesson.left(100000));
        const qint64 held = m_stream->cacheFile()->recordedBytes();
        QVERIFY(held >= 100000);
        QVERIFY(held < m_lesson.size());
        m_stream.reset();
        // Clearing the served log leaves only what the second stream fetches.
        m_fake->service().clearServedRanges();

        openStream();
        const RawReply whole = exchange(m_stream->playerUrl(), get(m_stream->playerUrl()));
        QVERIFY(whole.body == m_lesson);
        const auto served = m_fake->service().servedRanges();
        QVERIFY(!served.isEmpty());
        // Every range the second stream fetched starts at 100000 or later, so the first 100000
        // bytes came from the cache.
        for (const auto& range : served) {
            QVERIFY2(range.first >= 100000, qPrintable(QString::number(range.first)));
        }
        verifyNothingServedTwice();
    }

    // With the service refusing, a lesson kept whole plays from the cache alone.
    void aCompleteCachePlaysWithTheServiceAway() {
        openStream();
        QVERIFY(
            waitUntil([&] { return m_stream->phase() == LessonStream::Phase::Complete; }, 5000));
        m_stream.reset();
        // The first stream filled the cache; with the service refusing for 30 s, the second must
        // serve the whole lesson from disk and be Complete.
        m_fake->service().refuseConnections(std::chrono::milliseconds(30000));
        openStream();
        const RawReply whole = exchange(m_stream->playerUrl(), get(m_stream->playerUrl()));
        QVERIFY(whole.body == m_lesson);
        QCOMPARE(m_stream->phase(), LessonStream::Phase::Complete);
    }

    void aNewVersionOfTheLessonDiscardsTheOldCache_data() {
        QTest::addColumn<QByteArray>("replacement");
        QByteArray shorter = demoLesson().left(150000);
        QByteArray sameLength = demoLesson();
        // Flipping bits of one byte near the end keeps the length and changes the content.
        sameLength[sameLength.size() - 10] = char(sameLength[sameLength.size() - 10] ^ 0x55);
        QTest::newRow("another length") << shorter;
        QTest::newRow("same length, another ETag") << sameLength;
    }
    void aNewVersionOfTheLessonDiscardsTheOldCache() {
        QFETCH(QByteArray, replacement);
        openStream();
        QVERIFY(
            waitUntil([&] { return m_stream->phase() == LessonStream::Phase::Complete; }, 5000));
        m_stream.reset();
        // The cache still holds the old version whole when the file is replaced.
        m_fake->service().replaceFile(kLessonPath, replacement);

        openStream();
        const RawReply whole = exchange(m_stream->playerUrl(), get(m_stream->playerUrl()));
        QCOMPARE(whole.body.size(), replacement.size());
        QVERIFY(whole.body == replacement);
        // The cache file must take the new length rather than keep the old one.
        QCOMPARE(m_stream->cacheFile()->length(), qint64(replacement.size()));
        m_stream.reset();
        // What is kept on disk now is the new version.
        LessonCacheFile kept(m_cache->path(), LessonCache::keyFor(lessonUrl()));
        QVERIFY(kept.read(0, replacement.size()) == replacement);
    }

    // Bytes of two versions must never be mixed in one playing: a new version that appears
    // halfway fails the stream, and Try again plays the new version whole.
    void aNewVersionWhilePlayingFailsAsChanged() {
        // Paced, so that however slow the machine, the old version's bytes from 100000 on cannot
        // have come before the new version appears.
        ScriptedReply paced;
        // At 20000 bytes per second the first 10000 bytes come in about half a second, while
        // reaching byte 100000 takes at least 5 s.
        paced.bytesPerSecond = 20000;
        m_fake->service().script(QStringLiteral("storage"), paced);
        LessonStream::Timing timing;
        timing.readAheadBytes = 32 * 1024;
        openStream(timing);
        const QUrl url = m_stream->playerUrl();
        QVERIFY(exchange(url, get(url, "bytes=0-9999")).body == m_lesson.left(10000));
        QByteArray replacement = m_lesson;
        // The new version is the old one with 1000 zero bytes appended, so its leading bytes are
        // identical to the old ones.
        replacement.append(QByteArray(1000, '\0'));
        m_fake->service().replaceFile(kLessonPath, replacement);

        const RawReply rest = exchange(url, get(url, "bytes=100000-"));
        // The tail must not be the old version's bytes, and the stream must then fail with
        // Changed.
        QVERIFY(rest.body != m_lesson.mid(100000));  // cut, not a mix of versions
        QVERIFY(waitUntil([&] { return m_stream->phase() == LessonStream::Phase::Failed; }, 5000));
        QCOMPARE(m_stream->failure(), LessonStream::Failure::Changed);

        m_fake->service().unscript(QStringLiteral("storage"));
        // After retry with pacing removed, the whole reply must be the new version alone.
        m_stream->retry();
        const RawReply whole = exchange(url, get(url));
        QVERIFY(whole.body == replacement);
    }

    // The least recently used lessons go when the cache is over its limit; the open one stays.
    void evictionKeepsTheOpenLesson() {
        // A 1000-byte limit, saved through the settings cache, is far below either lesson, so
        // keeping any lesson puts the cache over its limit.
        awaitSave(LessonCache::kLimitKey, 1000);
        QCOMPARE(LessonCache::limitBytes(), qint64(1000));
        const QString other = LessonCache::keyFor(QStringLiteral("https://example.org/other.webm"));
        {
            // Writes a complete 100000-byte entry for another URL; the block closes the file
            // before its presence is checked.
            LessonCacheFile file(m_cache->path(), other);
            LessonCacheFile::Identity identity;
            identity.length = 100000;
            file.adopt(identity);
            QCOMPARE(file.write(0, QByteArray(100000, 'x')), qint64(100000));
        }
        QVERIFY(QFile::exists(LessonCacheFile::dataPath(m_cache->path(), other)));

        openStream();
        QVERIFY(
            waitUntil([&] { return m_stream->phase() == LessonStream::Phase::Complete; }, 5000));
        // Once the open lesson is complete, the other entry is gone.
        QVERIFY(!QFile::exists(LessonCacheFile::dataPath(m_cache->path(), other)));
        const QString open = LessonCache::keyFor(lessonUrl());
        // Evicting down to 0 bytes while the stream is open still keeps the open lesson, which
        // then plays whole; after the stream is destroyed the same call removes both its data and
        // sidecar files.
        LessonCache::evict(m_cache->path(), 0);
        QVERIFY(QFile::exists(LessonCacheFile::dataPath(m_cache->path(), open)));
        const RawReply whole = exchange(m_stream->playerUrl(), get(m_stream->playerUrl()));
        QVERIFY(whole.body == m_lesson);

        m_stream.reset();
        LessonCache::evict(m_cache->path(), 0);
        QVERIFY(!QFile::exists(LessonCacheFile::dataPath(m_cache->path(), open)));
        QVERIFY(!QFile::exists(LessonCacheFile::sidecarPath(m_cache->path(), open)));
    }

    // A disk that takes no more: the lesson plays on from the network, and the record names only
    // bytes that really are on the disk.
    void aFullDiskKeepsPlayingAndRecordsNothingFalse() {
        rlimit before{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &before) == 0);
        // 120000 bytes is below the lesson's size; a hard limit lower than that cannot be raised,
        // so the test is skipped.
        constexpr rlim_t kLimit = 120000;
        if (before.rlim_max != RLIM_INFINITY && before.rlim_max < kLimit) {
            QSKIP("The file size limit cannot be set here");
        }
        // Past the limit a write fails with EFBIG, as on a full disk it fails with ENOSPC.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = before;
        limited.rlim_cur = kLimit;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
        bool limitedNow = true;
        // limitedNow lets the explicit call below and the scope guard, which runs on any early
        // return from a failed check, restore the limit and handler only once.
        const auto lift = [&] {
            if (limitedNow) {
                setrlimit(RLIMIT_FSIZE, &before);
                std::signal(SIGXFSZ, oldHandler);
                limitedNow = false;
            }
        };
        const auto restore = qScopeGuard(lift);

        openStream();
        const RawReply whole = exchange(m_stream->playerUrl(), get(m_stream->playerUrl()));
        QVERIFY(whole.body == m_lesson);
        // The failed write is reported by the cache file, and the stream stays Streaming, not
        // Complete, although the player got every byte.
        QVERIFY(m_stream->cacheFile()->diskFull());
        QVERIFY(m_stream->phase() != LessonStream::Phase::Complete);
        QCOMPARE(m_stream->phase(), LessonStream::Phase::Streaming);
        // A second read of the end comes from memory or the network, never from a hole.
        const RawReply tail =
            exchange(m_stream->playerUrl(), get(m_stream->playerUrl(), "bytes=200000-"));
        QVERIFY(tail.body == m_lesson.mid(200000));
        m_stream.reset();
        // Lifted after the stream is gone and before the cache entry is reopened for the checks.
        lift();

        LessonCacheFile kept(m_cache->path(), LessonCache::keyFor(lessonUrl()));
        const ByteRanges recorded = kept.recordedRanges();
        QVERIFY(!recorded.isEmpty());
        for (const auto& range : recorded.ranges()) {
            // Every recorded range must end at or below 120000, the size the file could reach;
            // then the recorded bytes read from offset 0 must match the lesson.
            QVERIFY(range.end <= qint64(kLimit));
        }
        QVERIFY(kept.read(0, recorded.totalBytes()) == m_lesson.left(recorded.totalBytes()));
        QVERIFY(!kept.isComplete());
    }

    // Paused, the stream reads ahead nothing more; what the player waits for still comes.
    void pausedTheStreamReadsNothingAhead() {
        LessonStream::Timing timing;
        timing.readAheadBytes = 32 * 1024;
        openStream(timing);
        // Paused at once, before the player asks for anything.
        m_stream->setPaused(true);
        const QUrl url = m_stream->playerUrl();
        // A player waiting for bytes gets them, paused or not.
        const RawReply later = exchange(url, get(url, "bytes=150000-150999"));
        QVERIFY(later.body == m_lesson.mid(150000, 1000));
        const RawReply start = exchange(url, get(url, "bytes=0-29999"));
        QVERIFY(start.body == m_lesson.left(30000));
        // The player has read close to the end of what is held, yet nothing more is asked for.
        QTest::qWait(300);
        const qint64 held = m_stream->cacheFile()->recordedBytes();
        // After reading to 30000, what is held must not exceed three read-ahead windows, 98304
        // bytes; then for 700 ms neither the record nor the request count may grow.
        QVERIFY(held <= 3 * timing.readAheadBytes);
        const int requests = m_fake->requestsTo(kLessonPath).size();
        QTest::qWait(700);
        QCOMPARE(m_stream->cacheFile()->recordedBytes(), held);
        QCOMPARE(m_fake->requestsTo(kLessonPath).size(), requests);
        // Playing again, the window ahead of the player fills.
        m_stream->setPaused(false);
        // Unpaused, at least readAheadBytes - 1 = 32767 bytes from offset 30000 must become
        // available within 5 s.
        QVERIFY(waitUntil(
            [&] { return m_stream->cacheFile()->available(30000) >= timing.readAheadBytes - 1; },
            5000));
    }

    // Ranges are half-open: add(10, 20) and add(20, 25) touch and merge into {10, 25}, add(35, 50)
    // extends {30, 40} to {30, 50}, and add(5, 5) adds nothing.
    void byteRangesMergeAndFindGaps() {
        ByteRanges ranges;
        ranges.add(10, 20);
        ranges.add(30, 40);
        ranges.add(20, 25);  // touches the first
        ranges.add(35, 50);  // overlaps the second
        ranges.add(5, 5);    // empty
        QCOMPARE(ranges.ranges(),
                 (QList<ByteRanges::Range>{ByteRanges::Range{10, 25}, ByteRanges::Range{30, 50}}));
        // contiguousFrom(12) is 25 - 12 = 13; at 25, the end of the first range, nothing follows,
        // so 0.
        QCOMPARE(ranges.contiguousFrom(12), qint64(13));
        QCOMPARE(ranges.contiguousFrom(25), qint64(0));
        // firstGap(a, b) gives the first uncovered stretch of [a, b): from 0 it is {0, 10}; from
        // 12 it is {25, 30}; 31 to 45 lies inside {30, 50}, so none; 31 to 60 gives {50, 60}.
        QCOMPARE(ranges.firstGap(0, 100), (std::optional<ByteRanges::Range>{{0, 10}}));
        QCOMPARE(ranges.firstGap(12, 100), (std::optional<ByteRanges::Range>{{25, 30}}));
        QCOMPARE(ranges.firstGap(31, 45), std::optional<ByteRanges::Range>());
        QCOMPARE(ranges.firstGap(31, 60), (std::optional<ByteRanges::Range>{{50, 60}}));
        // add(0, 100) covers both ranges and the gap, leaving one range of 100 bytes.
        ranges.add(0, 100);
        QCOMPARE(ranges.ranges().size(), 1);
        QCOMPARE(ranges.totalBytes(), qint64(100));
    }

    // A record that claims more than its file holds is not believed.
    void aRecordBeyondItsFileIsDropped() {
        // Records 5000 bytes of a 5000-byte entry, then cuts the data file to 1000 bytes outside
        // the cache file's knowledge.
        const QString key = LessonCache::keyFor(QStringLiteral("https://example.org/a.webm"));
        {
            LessonCacheFile file(m_cache->path(), key);
            LessonCacheFile::Identity identity;
            identity.length = 5000;
            file.adopt(identity);
            file.write(0, QByteArray(5000, 'a'));
        }
        QFile data(LessonCacheFile::dataPath(m_cache->path(), key));
        QVERIFY(data.resize(1000));
        LessonCacheFile reopened(m_cache->path(), key);
        // The reopened entry drops its whole record, not only the part beyond 1000, and its length
        // reads as -1.
        QCOMPARE(reopened.recordedBytes(), qint64(0));
        QCOMPARE(reopened.length(), qint64(-1));
    }

private:
    // The lesson's address on the current fake service; its key names the lesson's cache entry.
    QString lessonUrl() const { return m_fake->service().origin() + kLessonPath; }

    // Each stream gets a null second argument and the per-test cache folder; the timing is set
    // after construction, Timing() when a test gives none.
    void openStream(const LessonStream::Timing& timing = LessonStream::Timing()) {
        m_stream = std::make_unique<LessonStream>(lessonUrl(), nullptr, m_cache->path());
        m_stream->setTiming(timing);
    }

    // Saves a setting through CacheHelper and waits for the save to finish.
    static void awaitSave(const QString& key, qint64 value) {
        QVERIFY(awaitTask(CacheHelper::save(key, boost::json::value(value))));
    }

    // The service's log of bytes sent: no byte of the lesson went out twice.
    void verifyNothingServedTwice() {
        // The fake's log describes any byte sent twice; empty means none, and otherwise the text
        // becomes the failure message.
        const QString twice = m_fake->bytesSentTwice();
        QVERIFY2(twice.isEmpty(), qPrintable(twice));
    }

    // Read once in initTestCase and compared against every reply.
    QByteArray m_lesson;
    std::unique_ptr<FakeService> m_fake;
    std::unique_ptr<QTemporaryDir> m_cache;
    // Replaced by each openStream and reset to close a stream and release its cache entry.
    std::unique_ptr<LessonStream> m_stream;
};

// QTEST_MAIN supplies main and runs every private slot; the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(LessonStreamTest)
#include "lesson_stream_test.moc"
