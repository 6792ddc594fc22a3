/*
 * Drives DioHelper against FakeService, a local HTTPS service whose answers each case scripts per
 * route and which records the requests it saw. Each case points the client at a base URL with
 * TestState::startClient and awaits requests through awaitTask. It then checks the handed-back
 * response, the DioError kind raised, the headers and bodies the service recorded, or the time a
 * request took. Cleanup resets the shared state after every case, and the timing cases shrink the
 * client's bounds with setBoundsForTests.
 */
#include "core/network/remote/apis/dio_helper.h"
#include "core/helper/abort_token.h"
#include "core/network/local/cache/cache_helper.h"
#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/test_state.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>
#include <boost/json/serialize.hpp>

#define QJ(text) TestState::json(text)

namespace {

// Where brokenExchangesRaiseTheirKind breaks the exchange: the first two stop it before any
// request reaches the service, the last two after the service has received it.
enum class Breakage { RefusedConnection, UntrustedCertificate, DroppedAfterRequest, MalformedJson };

// How the far end keeps a request waiting.
enum class Wait {
    SilentListener,   // accepts the connection, never speaks TLS
    NeverAnswered,    // takes the request, never answers
    ReusedThenNever,  // a POST without a body on a connection an answer already used
    BodyStalled,      // sends the headers, then no body
};

using namespace std::chrono_literals;
// Both bounds given to setBoundsForTests in the timing cases; waitsEndAtTheirBound accepts a
// failure between 760 ms (95 %) and 8800 ms, and aSlowSteadyAnswerIsNeverCut spreads its answer
// over three of them, 2400 ms.
constexpr std::chrono::milliseconds kShortBound = 800ms;

// Writes parsed JSON back as compact text so cases compare against exact strings; boost::json
// writes doubles in exponent form, so 2.5 comes back as 2.5E0.
QString serialized(const boost::json::value& value) {
    return QString::fromStdString(boost::json::serialize(value));
}

}  // namespace

Q_DECLARE_METATYPE(Wait)

class DioHelperTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    // Resets shared state after every case so a saved token or setting from one case cannot change
    // the headers or answers of the next.
    void cleanup() { TestState::reset(); }

    // Three requests in order: a GET with no token saved, the same GET after saving an issued
    // token, and a bodiless POST to logout. All carry the same three fixed headers, with
    // Accept-Language taken from the 'lang' setting given to startClient; only the last two carry
    // the bearer token.
    void requestHeadersBeforeAndAfterSignIn() {
        FakeService fake;
        TestState::startClient(fake.baseUrl(), QJ("{'lang':'en'}"));
        fake->script(QStringLiteral("subjects/user"), FakeService::answer(200, QJ("{'data':[]}")));
        awaitTask(DioHelper::get(QStringLiteral("subjects/user")));
        // Without a script the second GET reaches the service's own handling of the route, which
        // answers 200 to the token issued just below.
        fake->clearScripts();

        const QString token = fake->issueToken(FakeService::kUsername);
        awaitTask(CacheHelper::save(QStringLiteral("token"), token));
        const DioResponse after = awaitTask(DioHelper::get(QStringLiteral("subjects/user")));
        QCOMPARE(after.statusCode, 200);
        awaitTask(DioHelper::post(QStringLiteral("logout")));

        const QList<SeenRequest> seen = fake->seenRequests();
        QCOMPARE(seen.size(), 3);
        for (const SeenRequest& request : seen) {
            QCOMPARE(request.header("Accept"), QByteArray("application/json"));
            QCOMPARE(request.header("Accept-Language"), QByteArray("en"));
            QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        }
        QVERIFY(!seen[0].hasHeader("Authorization"));
        QCOMPARE(seen[1].header("Authorization"), "Bearer " + token.toLatin1());
        QCOMPARE(seen[2].method, QByteArray("POST"));
        QCOMPARE(seen[2].header("Authorization"), "Bearer " + token.toLatin1());
        // The logout POST has an empty body yet still carries the JSON Content-Type checked above.
        QVERIFY(seen[2].body.isEmpty());
    }

    // The saved token is left off a full URL whose host differs from the configured base, even on
    // the service's own port: one request arrives without Authorization and the service answers
    // 401.
    void tokenIsNotSentToAnotherHost() {
        FakeService fake;
        TestState::startClient(fake.baseUrl(), QJ("{'lang':'ar'}"));
        awaitTask(CacheHelper::save(QStringLiteral("token"), QStringLiteral("secret")));
        // The same service under another host name is not the configured one.
        const QString elsewhere =
            QStringLiteral("https://localhost:%1/api/v1/subjects/user").arg(fake.port());
        const DioResponse response = awaitTask(DioHelper::get(elsewhere));
        QCOMPARE(response.statusCode, 401);
        QCOMPARE(fake->seenRequests().size(), 1);
        QVERIFY(!fake->seenRequests().first().hasHeader("Authorization"));
    }

    // A 401 clears the stored token but leaves other settings such as name, and the response is
    // still handed back with its JSON body instead of being raised.
    void unauthorizedEndsTheSessionAndStillHandsTheResponseOn() {
        FakeService fake;
        TestState::startClient(fake.baseUrl(), QJ("{'lang':'ar','name':'Layan'}"));
        awaitTask(CacheHelper::save(QStringLiteral("token"), QStringLiteral("expired")));
        const DioResponse response = awaitTask(DioHelper::get(QStringLiteral("units/course/11")));
        QCOMPARE(response.statusCode, 401);
        QVERIFY(response.json().as_object().contains("message"));
        QVERIFY(!CacheHelper::get(QStringLiteral("token")));
        QCOMPARE(CacheHelper::getText(QStringLiteral("name")), QStringLiteral("Layan"));
    }

    // Rows give status, Content-Type, body, whether the response counts as JSON, and the expected
    // text. A type counts as JSON with a charset parameter, as text/json or with a +json suffix,
    // and an empty JSON body parses as null. Other bodies are kept as UTF-8 text with invalid
    // bytes replaced, so an a followed by a lone 0xFF byte becomes a followed by U+FFFD.
    void statusesBelow500AreHandedBack_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("json");
        QTest::addColumn<QString>("expected");  // JSON text, or the body's text
        QTest::newRow("404 with a message")
            << 404 << QByteArray("application/json") << QJ("{'message':'x'}") << true
            << "{\"message\":\"x\"}";
        QTest::newRow("json with a charset") << 422 << QByteArray("application/json; charset=utf-8")
                                             << QJ("{'a':[1]}") << true << "{\"a\":[1]}";
        // The body is parsed, not passed through, so 2.5 returns as 2.5E0 from serialized.
        QTest::newRow("text/json")
            << 200 << QByteArray("text/json") << QByteArray("[1,2.5]") << true << "[1,2.5E0]";
        QTest::newRow("+json") << 400 << QByteArray("application/problem+json")
                               << QJ("{'title':'bad'}") << true << "{\"title\":\"bad\"}";
        QTest::newRow("empty json body")
            << 204 << QByteArray("application/json") << QByteArray() << true << "null";
        QTest::newRow("html kept as text") << 200 << QByteArray("text/html; charset=utf-8")
                                           << QString::fromUtf8("<p>مرحبا</p>").toUtf8() << false
                                           << QString::fromUtf8("<p>مرحبا</p>");
        QTest::newRow("malformed utf-8 replaced")
            << 200 << QByteArray("text/plain") << QByteArray("a\xff") << false
            << QString(QStringLiteral("a") + QChar(0xFFFD));
    }
    void statusesBelow500AreHandedBack() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, json);
        QFETCH(QString, expected);
        FakeService fake;
        TestState::startClient(fake.baseUrl(), QJ("{'lang':'ar'}"));
        fake->script(QStringLiteral("subjects/user"),
                     FakeService::answer(status, body, contentType));
        const DioResponse response = awaitTask(DioHelper::get(QStringLiteral("subjects/user")));
        QCOMPARE(response.statusCode, status);
        QCOMPARE(response.isJson(), json);
        // JSON rows compare the re-serialized value, text rows the decoded body.
        QCOMPARE(json ? serialized(response.json()) : response.text(), expected);
    }

    // A 302 is handed back with its Location header rather than followed; the target is an
    // absolute URL to another route, so following it would have made the service record a second
    // request.
    void redirectIsHandedBackNotFollowed() {
        FakeService fake;
        TestState::startClient(fake.baseUrl(), QJ("{'lang':'ar'}"));
        ScriptedReply redirect = FakeService::answer(302, QByteArray(), "text/html");
        const QByteArray target = fake.baseUrl().toString().toLatin1() + "subjects/user";
        redirect.extraHeaders = {{"Location", target}};
        fake->script(QStringLiteral("courses/user"), redirect);
        const DioResponse response = awaitTask(DioHelper::get(QStringLiteral("courses/user")));
        QCOMPARE(response.statusCode, 302);
        QCOMPARE(response.header("Location"), target);
        QCOMPARE(fake->seenRequests().size(), 1);
    }

    void serverErrorsAreRaisedWithTheResponse_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("500") << 500;
        QTest::newRow("503") << 503;
    }
    // Statuses of 500 and above are raised as a BadResponse DioError that still carries the
    // response, its status and its parsed JSON body.
    void serverErrorsAreRaisedWithTheResponse() {
        QFETCH(int, status);
        FakeService fake;
        TestState::startClient(fake.baseUrl(), QJ("{'lang':'ar'}"));
        fake->script(QStringLiteral("subjects/user"),
                     FakeService::answer(status, QJ("{'message':'down'}")));
        try {
            awaitTask(DioHelper::get(QStringLiteral("subjects/user")));
            QFAIL("a server error was handed back");
        } catch (const DioError& error) {
            QCOMPARE(error.kind(), DioErrorKind::BadResponse);
            QVERIFY(error.response());
            QCOMPARE(error.response()->statusCode, status);
            QCOMPARE(serialized(error.response()->json()),
                     QStringLiteral("{\"message\":\"down\"}"));
        }
    }

    void brokenExchangesRaiseTheirKind_data() {
        QTest::addColumn<Breakage>("breakage");
        QTest::addColumn<DioErrorKind>("kind");
        QTest::newRow("refused connection")
            << Breakage::RefusedConnection << DioErrorKind::ConnectionError;
        QTest::newRow("untrusted certificate")
            << Breakage::UntrustedCertificate << DioErrorKind::ConnectionError;
        QTest::newRow("dropped after the request")
            << Breakage::DroppedAfterRequest << DioErrorKind::Unknown;
        QTest::newRow("malformed json") << Breakage::MalformedJson << DioErrorKind::Unknown;
    }
    void brokenExchangesRaiseTheirKind() {
        QFETCH(Breakage, breakage);
        QFETCH(DioErrorKind, kind);
        const auto certificate = breakage == Breakage::UntrustedCertificate
                                     ? FakeService::Certificate::Untrusted
                                     : FakeService::Certificate::Trusted;
        // Only the UntrustedCertificate row serves a certificate the client rejects.
        FakeService fake(certificate);
        QUrl base = fake.baseUrl();
        if (breakage == Breakage::RefusedConnection) {
            // Points the client at closedPort instead of the service, so no request reaches the
            // service.
            base.setPort(FakeService::closedPort());
        }
        TestState::startClient(base, QJ("{'lang':'ar'}"));
        // A default scripted reply, changed only by the two breakages that need the service to
        // receive the request: DroppedAfterRequest closes the connection after it, and
        // MalformedJson answers 200 with truncated JSON that cannot parse.
        ScriptedReply scripted;
        scripted.dropConnection = breakage == Breakage::DroppedAfterRequest;
        if (breakage == Breakage::MalformedJson) {
            scripted = FakeService::answer(200, "{\"data\":");
        }
        fake->script(QStringLiteral("login"), scripted);
        FormData form;
        form.append(QStringLiteral("username"), QStringLiteral("student"));
        try {
            awaitTask(DioHelper::post(QStringLiteral("login"), form));
            QFAIL("the request did not fail");
        } catch (const DioError& error) {
            QCOMPARE(error.kind(), kind);
        }
        // Nothing reaches a peer that failed the certificate check. (Qt's HTTP stack sends a
        // request again, a few times, when the connection closes before any answer.)
        const bool reached =
            breakage == Breakage::DroppedAfterRequest || breakage == Breakage::MalformedJson;
        QCOMPARE(!fake->seenRequests().isEmpty(), reached);
    }

    // kindOf classifies a QNetworkReply error: a timeout before anything was sent becomes
    // ConnectionTimeout, a missing host or a failed TLS handshake becomes ConnectionError, and a
    // close after the request was sent becomes Unknown.
    void networkFailuresWhileConnectingAreConnectionErrors_data() {
        QTest::addColumn<QNetworkReply::NetworkError>("error");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("requestSent");
        QTest::addColumn<DioErrorKind>("kind");
        QTest::newRow("timed out") << QNetworkReply::TimeoutError << "Connection timed out" << false
                                   << DioErrorKind::ConnectionTimeout;
        QTest::newRow("host not found") << QNetworkReply::HostNotFoundError << "Host not found"
                                        << false << DioErrorKind::ConnectionError;
        QTest::newRow("tls handshake")
            << QNetworkReply::SslHandshakeFailedError << "SSL handshake failed" << false
            << DioErrorKind::ConnectionError;
        QTest::newRow("closed after sending")
            << QNetworkReply::RemoteHostClosedError << "Connection closed" << true
            << DioErrorKind::Unknown;
    }
    void networkFailuresWhileConnectingAreConnectionErrors() {
        QFETCH(QNetworkReply::NetworkError, error);
        QFETCH(QString, message);
        QFETCH(bool, requestSent);
        QFETCH(DioErrorKind, kind);
        QCOMPARE(DioHelper::kindOf(error, message, requestSent), kind);
    }

    // A request that can connect to nobody, or gets no byte for a while once connected, ends with
    // the kind that says which, after the bound and not long after; it is sent once, never again.
    void waitsEndAtTheirBound_data() {
        QTest::addColumn<Wait>("wait");
        QTest::addColumn<DioErrorKind>("kind");
        QTest::newRow("listener that never speaks tls")
            << Wait::SilentListener << DioErrorKind::ConnectionTimeout;
        QTest::newRow("never answered") << Wait::NeverAnswered << DioErrorKind::ReceiveTimeout;
        QTest::newRow("post on a used connection, never answered")
            << Wait::ReusedThenNever << DioErrorKind::ReceiveTimeout;
        QTest::newRow("headers, then no body") << Wait::BodyStalled << DioErrorKind::ReceiveTimeout;
    }
    // For SilentListener the base port is swapped to a plain QTcpServer that accepts the
    // connection but never speaks TLS, so the request ends as ConnectionTimeout and the service
    // sees none. The other rows reach the service and stall there, ending as ReceiveTimeout.
    void waitsEndAtTheirBound() {
        QFETCH(Wait, wait);
        QFETCH(DioErrorKind, kind);
        FakeService fake;
        QTcpServer silent;
        QUrl base = fake.baseUrl();
        if (wait == Wait::SilentListener) {
            QVERIFY(silent.listen(QHostAddress::LocalHost));
            base.setPort(silent.serverPort());
        }
        TestState::startClient(base, QJ("{'lang':'ar'}"));
        // Shrinks both bounds to kShortBound so each row ends after well under a second of
        // waiting.
        DioHelper::setBoundsForTests(kShortBound, kShortBound);
        const bool post = wait == Wait::ReusedThenNever;
        const QString route = post ? QStringLiteral("logout") : QStringLiteral("subjects/user");
        if (post) {
            // ReusedThenNever first sends an unscripted, token-less GET that the service answers
            // with 401, leaving a connection an answer already used for the bodiless POST that
            // follows.
            QCOMPARE(awaitTask(DioHelper::get(QStringLiteral("subjects/user"))).statusCode, 401);
        }
        ScriptedReply stalled = FakeService::answer(200, QJ("{'data':[]}"));
        // Every row but BodyStalled holds the request without answering; BodyStalled sends the
        // headers and then no body.
        stalled.neverAnswer = wait != Wait::BodyStalled;
        stalled.stallAfterHeaders = wait == Wait::BodyStalled;
        fake->script(route, stalled);

        // With the 800 ms bound the request must fail after at least 760 ms and before 8800 ms.
        QElapsedTimer clock;
        clock.start();
        try {
            awaitTask(post ? DioHelper::post(route) : DioHelper::get(route));
            QFAIL("the request did not fail");
        } catch (const DioError& error) {
            QCOMPARE(error.kind(), kind);
        }
        // (A coarse timer may fire up to 5 % early.)
        QVERIFY2(clock.elapsed() >= kShortBound.count() * 95 / 100,
                 qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(clock.elapsed() < kShortBound.count() + 8000,
                 qPrintable(QString::number(clock.elapsed())));
        // Waits one more bound so a resent request would have time to arrive before counting:
        // exactly one request, or none when TLS never started, shows it was sent once.
        QTest::qWait(int(kShortBound.count()));
        QCOMPARE(fake.requestsTo(QStringLiteral("/api/v1/") + route).size(),
                 wait == Wait::SilentListener ? 0 : 1);
    }

    // A read whose token fires ends at once as cancel, at whatever stage, with the client's full
    // bounds in force, and its connection is closed; one whose token fired first sends nothing.
    void anAbortedReadEndsAtOnce_data() {
        QTest::addColumn<int>("stage");  // 0: before the start, 1: held unanswered, 2: body stalled
        QTest::newRow("token fired before the start") << 0;
        QTest::newRow("held by the service") << 1;
        QTest::newRow("headers in, body stalled") << 2;
    }
    void anAbortedReadEndsAtOnce() {
        QFETCH(int, stage);
        FakeService fake;
        TestState::startClient(fake.baseUrl(), QJ("{'lang':'ar'}"));
        ScriptedReply held = FakeService::answer(200, QJ("{'data':[]}"));
        held.neverAnswer = stage == 1;
        held.stallAfterHeaders = stage == 2;
        fake->script(QStringLiteral("subjects/user"), held);
        const QString path = QStringLiteral("/api/v1/subjects/user");

        // Stage 0 fires the token before the request starts, so nothing may reach the service; the
        // second abort below then finds it already fired.
        AbortToken token;
        if (stage == 0) {
            token.abort();
        }
        QCoro::Task<DioResponse> pending =
            DioHelper::get(QStringLiteral("subjects/user"), std::nullopt, &token);
        if (stage > 0) {
            // For stages 1 and 2 this waits until the service has the request and is holding its
            // connection open, then 100 ms more, so the abort lands mid-wait.
            QTRY_COMPARE(fake.requestsTo(path).size(), 1);
            QTRY_COMPARE(fake->heldOpen(), 1);
            QTest::qWait(100);
        }
        QElapsedTimer clock;
        clock.start();
        // No bounds were shrunk in this case, so an end within 1000 ms comes from the abort, not
        // from a timeout.
        token.abort();
        try {
            awaitTask(std::move(pending));
            QFAIL("the read did not fail");
        } catch (const DioError& error) {
            QCOMPARE(error.kind(), DioErrorKind::Cancel);
        }
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        // The service's held-open count falling to 0 within 3 s shows the client closed the
        // aborted connection.
        QTRY_COMPARE_WITH_TIMEOUT(fake->heldOpen(), 0, 3000);
        QCOMPARE(fake.requestsTo(path).size(), stage == 0 ? 0 : 1);
    }

    // An answer that keeps coming is never cut, however long it takes in all: here several times
    // the bound, in small pieces well within it, for the real list and for a scripted one.
    void aSlowSteadyAnswerIsNeverCut_data() {
        QTest::addColumn<bool>("real");
        QTest::newRow("the real list, throttled") << true;
        QTest::newRow("a long scripted answer, throttled") << false;
    }
    void aSlowSteadyAnswerIsNeverCut() {
        QFETCH(bool, real);
        FakeService fake;
        TestState::startClient(fake.baseUrl(), QJ("{'lang':'ar'}"));
        DioHelper::setBoundsForTests(kShortBound, kShortBound);
        QString token = fake->issueToken(FakeService::kUsername);
        awaitTask(CacheHelper::save(QStringLiteral("token"), std::move(token)));
        QByteArray body = "{\"data\":[";
        for (int i = 0; i < 60; ++i) {
            body += "{\"id\":" + QByteArray::number(i) + ",\"name\":\"Subject\"},";
        }
        body += "{\"id\":60}]}";
        // For the real row an empty ScriptedReply leaves the service's own subjects list, made
        // answerable by the token saved above; the first, unthrottled GET only measures the body
        // size.
        ScriptedReply slow = real ? ScriptedReply() : FakeService::answer(200, body);
        fake->script(QStringLiteral("subjects/user"), slow);
        const qsizetype bytes =
            awaitTask(DioHelper::get(QStringLiteral("subjects/user"))).bodyBytes;
        // About a quarter of the bound between pieces, and three bounds in all.
        slow.bytesPerSecond = bytes * 1000 / (3 * kShortBound.count());
        fake->script(QStringLiteral("subjects/user"), slow);

        QElapsedTimer clock;
        clock.start();
        const DioResponse response = awaitTask(DioHelper::get(QStringLiteral("subjects/user")));
        QCOMPARE(response.statusCode, 200);
        QCOMPARE(response.bodyBytes, bytes);
        QVERIFY(response.json().as_object().at("data").as_array().size() > 1);
        // More than 1600 ms in all, twice the bound, yet the answer arrives whole, so the bound
        // limits the gaps between pieces rather than the total time.
        QVERIFY2(clock.elapsed() > 2 * kShortBound.count(),
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(fake->seenRequests().size(), 2);
    }

    void queryParametersAndFormBodies() {
        FakeService fake;
        TestState::startClient(fake.baseUrl(), QJ("{'lang':'ar'}"));
        fake->script(QStringLiteral("courses/user"), FakeService::answer(200, QJ("{'data':[]}")));
        fake->script(QStringLiteral("login"), FakeService::answer(200, QJ("{}")));
        awaitTask(DioHelper::get(QStringLiteral("courses/user")));
        // A number becomes its decimal text and an array repeats its key once per element, in
        // order, as the expected items below show.
        boost::json::object query{{"subject_id", 5}, {"tag", boost::json::array{"a", "b"}}};
        awaitTask(DioHelper::get(QStringLiteral("courses/user"), query));
        FormData form;
        form.append(QStringLiteral("password"), QStringLiteral("p w"));
        form.append(QStringLiteral("username"), QString::fromUtf8("ليان"));
        // A field with an empty value is still sent, and the recorded fields must match
        // form.fields() exactly.
        form.append(QStringLiteral("imie"), QString());
        awaitTask(DioHelper::post(QStringLiteral("login"), form));

        const QList<SeenRequest> seen = fake->seenRequests();
        QVERIFY(seen[0].query.isEmpty());
        const QList<QPair<QString, QString>> items = {
            {"subject_id", "5"}, {"tag", "a"}, {"tag", "b"}};
        QCOMPARE(seen[1].query, items);
        const QByteArray contentType = seen[2].header("Content-Type");
        QVERIFY2(contentType.startsWith("multipart/form-data; boundary="), contentType);
        // The boundary is whatever follows the first '='. It must be unquoted and must open the
        // body as "--boundary" plus CRLF, and the declared Content-Length must equal the body
        // received.
        const QByteArray boundary = contentType.mid(contentType.indexOf('=') + 1);
        QVERIFY(!boundary.contains('"'));
        QVERIFY(seen[2].body.startsWith("--" + boundary + "\r\n"));
        QCOMPARE(seen[2].header("Content-Length").toLongLong(), seen[2].body.size());
        QCOMPARE(seen[2].formFields, form.fields());
    }
};

QTEST_MAIN(DioHelperTest)
#include "dio_helper_test.moc"
