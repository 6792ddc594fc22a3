/*
 * Drives every client operation against a fake service that fails in scripted ways, and checks how
 * each failure ends. faultMatrix_data builds one row per operation and fault. faultMatrix calls
 * start to point the client at the fake, a closed port or a silent listener, scripts the fault on
 * the operation's route, and runs that operation's holder. It then compares the emitted states,
 * the single toast, the stored token and name, and, for timeout rows, the elapsed time and the
 * request count. twoUnauthorizedAnswersDuringALogout overlaps two 401 answers with a logout.
 * cleanup tears everything down between rows.
 */
#include "core/helper/app_navigator.h"
#include "core/helper/localization.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/network/remote/apis/dio_helper.h"
#include "core/shared/widgets/navigator.h"
#include "core/shared/widgets/toast_notice.h"
#include "features/auth/data/repo/auth_repo_impel.h"
#include "features/auth/presentation/controllers/auth_cubit.h"
#include "features/auth/presentation/screens/sign_in/screens/sign_in_screen.h"
#include "features/home/data/repo/home_repo_impl.h"
#include "features/home/presentation/controllers/home_cubit.h"
#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/long_list.h"
#include "support/test_state.h"
#include "support/test_window.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>
#include <chrono>
#include <string_view>

// Passes JSON written with single quotes through TestState::json, so the bodies below need no
// escapes.
#define QJ(text) TestState::json(text)

using namespace std::chrono_literals;
using namespace std::string_view_literals;

namespace {

// Who answers at the client's address: the service, nobody (connection refused), or a listener
// that accepts the connection and never speaks TLS.
enum class Peer { Service, Refusing, Silent };

// The bound on waiting, shortened for the rows that wait for it.
constexpr std::chrono::milliseconds kShortBound = 1500ms;

// Every operation that reaches the service, with the route its request takes.
enum class Operation { SignIn, Subjects, Courses, Units, Lessons, Video, Progress, Logout };

// One operation's test data: name labels the rows, and route is where faultMatrix scripts the
// fault on the fake service.
struct OperationInfo {
    Operation operation;
    const char* name;
    const char* route;
    // A body that the operation would accept with status 200.
    const char* goodBody;
};

// faultMatrix looks up its row's operation here with find_if, so every Operation used in the rows
// needs an entry.
const QList<OperationInfo> kOperations = {
    {Operation::SignIn, "sign-in", "login",
     "{'data':{'token':'t','user':{'id':1,'name':'Sara','username':'sara'}}}"},
    {Operation::Subjects, "subjects", "subjects/user", "{'data':[{'id':1,'name':'Math'}]}"},
    {Operation::Courses, "courses", "courses/user", "{'data':[{'id':1,'name':'Algebra'}]}"},
    {Operation::Units, "units", "units/course", "{'data':[{'id':1,'name':'One'}]}"},
    {Operation::Lessons, "lessons", "lessons/unit", "{'data':[{'id':1,'name':'First'}]}"},
    {Operation::Video, "video", "materials/lesson/video", "{'data':{'id':1,'video':'v.webm'}}"},
    {Operation::Progress, "progress", "lessons/progress", "{'message':'saved'}"},
    {Operation::Logout, "logout", "logout", "{'message':'bye'}"},
};

// Builds a body whose data value is depth empty arrays inside one another; for example, depth 2
// gives {'data':[[]]}.
QByteArray nested(int depth) {
    return "{'data':" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
}

}  // namespace

// Registering these types lets them be QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Peer)
Q_DECLARE_METATYPE(ScriptedReply)

// The client against a service that fails in every way it can, for every operation: each gives
// its failure's message, the holder ends in its error state with exactly one toast, and nothing
// crashes or leaks (the sanitizer build checks the latter).
class HostileServiceTest : public QObject {
    Q_OBJECT

private:
    // Recreated by every start, even for the Refusing and Silent peers, because the base URL and
    // the session token both come from it.
    std::unique_ptr<FakeService> m_fake;
    // Exists only for Peer::Silent rows. cleanup resets it after the fake.
    std::unique_ptr<QTcpServer> m_silent;
    // Owns the screens that m_navigator points into, so m_navigator is valid only while this
    // lives.
    std::unique_ptr<TestWindow> m_window;
    Navigator* m_navigator = nullptr;

    // Gives the client a settings store with a language and a name, plus a valid token, so that
    // only the scripted fault can make an operation fail.
    void start(Peer peer = Peer::Service) {
        m_fake = std::make_unique<FakeService>();
        QUrl base = m_fake->baseUrl();
        if (peer == Peer::Refusing) {
            // Keeps the fake's host but moves to a port where nothing listens, so the connection
            // is refused before any request is sent.
            base.setPort(FakeService::closedPort());
        } else if (peer == Peer::Silent) {
            // Connections are accepted (and kept) by the server, and nothing is ever said.
            m_silent = std::make_unique<QTcpServer>();
            // QVERIFY returns from start on failure, and the row then fails without a client.
            QVERIFY(m_silent->listen(QHostAddress::LocalHost));
            base.setPort(m_silent->serverPort());
        }
        TestState::startClient(base, QJ("{'lang':'ar','name':'Sara'}"));
        QString token = m_fake->service().issueToken(FakeService::kUsername);
        awaitTask(CacheHelper::save(QStringLiteral("token"), std::move(token)));
        m_window = std::make_unique<TestWindow>();
        m_navigator = m_window->navigator();
        // Pushes a plain screen, so that after a 401 a stack of exactly one SignInScreen shows
        // that the navigation replaced what was there.
        AppNavigator::push(std::make_unique<QWidget>());
    }

    // Returns the text of each toast the window holds, in the window's order; faultMatrix expects
    // exactly one.
    QStringList toasts() const {
        QStringList messages;
        for (const ToastNotice* notice : m_window->notices()) {
            messages << notice->message();
        }
        return messages;
    }

    // Runs one operation through its holder; gives the states it emitted, as names.
    static QStringList run(Operation operation) {
        // The connections below capture this list by reference. They can only fire while their
        // cubit lives, which ends inside this function.
        QStringList seen;
        if (operation == Operation::SignIn) {
            auto cubit = makeHolder<AuthCubit>(std::make_shared<AuthRepoImpel>());
            QObject::connect(cubit.get(), &StateHolderBase::stateEmitted, cubit.get(),
                             [&seen, holder = cubit.get()] {
                                 // Records each emitted state as its enum number in text, so that
                                 // comparing with errorStates also catches an extra or a missing
                                 // emission.
                                 seen << QString::number(static_cast<int>(holder->state()));
                             });
            // Uses the fake's own credentials, so a sign-in can fail only through the scripted
            // reply.
            cubit->userNameController()->setText(FakeService::kUsername);
            cubit->passwordController()->setText(FakeService::kPassword);
            awaitTask(cubit->signIn());
            cubit->close();
            return seen;
        }
        auto cubit = makeHolder<HomeCubit>(std::make_shared<HomeRepoImpl>());
        QObject::connect(cubit.get(), &StateHolderBase::stateEmitted, cubit.get(),
                         [&seen, holder = cubit.get()] {
                             seen << QString::number(static_cast<int>(holder->state()));
                         });
        // Every call that takes an id uses the same id.
        const QString id = QStringLiteral("1");
        switch (operation) {
            case Operation::Subjects:
                awaitTask(cubit->getSubjects());
                break;
            case Operation::Courses:
                awaitTask(cubit->getCourses(id));
                break;
            case Operation::Units:
                awaitTask(cubit->getUnits(id));
                break;
            case Operation::Lessons:
                awaitTask(cubit->getLessons(id));
                break;
            case Operation::Video:
                awaitTask(cubit->getVideo(id));
                break;
            case Operation::Progress:
                awaitTask(cubit->setLessonProgress(id));
                break;
            // Only Logout reaches here, since SignIn returned above.
            default:
                awaitTask(cubit->logout());
                break;
        }
        cubit->close();
        return seen;
    }

    // Gives the loading state followed by the error state that each operation's holder must emit.
    // Subjects, courses, units, lessons and video all share the SubjectLoading and SubjectError
    // pair.
    static QStringList errorStates(Operation operation) {
        const auto name = [](auto state) { return QString::number(static_cast<int>(state)); };
        switch (operation) {
            case Operation::SignIn:
                return {name(AuthStates::Loading), name(AuthStates::Error)};
            case Operation::Progress:
                return {name(HomeState::LessonProgressLoading),
                        name(HomeState::LessonProgressError)};
            case Operation::Logout:
                return {name(HomeState::LogoutLoading), name(HomeState::LogoutError)};
            default:
                return {name(HomeState::SubjectLoading), name(HomeState::SubjectError)};
        }
    }

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    // Destroys the window before the shared state is reset. The fake and the silent listener go
    // last.
    void cleanup() {
        m_window.reset();
        TestState::reset();
        m_fake.reset();
        m_silent.reset();
    }

    void faultMatrix_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<Peer>("peer");
        // When nonzero, faultMatrix replaces the reply body with longList of this many bytes.
        QTest::addColumn<qsizetype>("hugeBytes");
        // A localisation key, or the service's own text when it has no dot.
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("signedOut");

        // failure.dio.unexpected_error marks rows whose answer cannot be read at all.
        // failure.unexpected_error below marks answers that parse but have the wrong shape.
        const QString dioUnexpected = QStringLiteral("failure.dio.unexpected_error");
        // 60 KB on the wire that inflate to 64 MB.
        const QByteArray bomb = qCompress(QByteArray(64 * 1024 * 1024, ' '), 9).mid(4);
        const QString unexpected = QStringLiteral("failure.unexpected_error");
        // Each operation gets the same set of faults, so that no request path is skipped.
        for (const OperationInfo& op : kOperations) {
            // Names the row "operation: fault" and fills the operation column. The callers then
            // stream the remaining columns in the order they were added.
            const auto row = [&op](const char* fault) -> QTestData& {
                return QTest::addRow("%s: %s", op.name, fault) << op.operation;
            };
            const QByteArray good = QJ(op.goodBody);
            // Progress and logout answer with a message field, and the other operations with a
            // data field. key picks the field that the wrong-kind rows corrupt.
            const bool answersMessage =
                op.operation == Operation::Progress || op.operation == Operation::Logout;
            const char* key = answersMessage ? "message" : "data";

            // Nothing is scripted, because no request reaches the fake.
            row("connection refused") << ScriptedReply() << Peer::Refusing << qsizetype(0)
                                      << "failure.dio.connection_error" << false;
            // The listener accepts the connection, but no handshake ever completes, so the connect
            // bound expires. faultMatrix then also expects zero requests at the fake.
            row("accepted, never speaks tls") << ScriptedReply() << Peer::Silent << qsizetype(0)
                                              << "failure.dio.connection_timeout" << false;
            ScriptedReply unanswered;
            unanswered.neverAnswer = true;
            row("accepted and never answered") << unanswered << Peer::Service << qsizetype(0)
                                               << "failure.dio.receive_timeout" << false;
            // Sends the headers of a good 200 answer and never the body, so the receive bound
            // expires even though the answer started.
            ScriptedReply stalled = FakeService::answer(200, good);
            stalled.stallAfterHeaders = true;
            row("headers sent, body stalled") << stalled << Peer::Service << qsizetype(0)
                                              << "failure.dio.receive_timeout" << false;
            ScriptedReply dropped;
            dropped.dropConnection = true;
            row("closed before the answer")
                << dropped << Peer::Service << qsizetype(0) << dioUnexpected << false;
            // For example, a 40-byte good body is cut off after its first 20 bytes.
            ScriptedReply cut = FakeService::answer(200, good);
            cut.closeAfterBodyBytes = good.size() / 2;
            row("closed mid-body")
                << cut << Peer::Service << qsizetype(0) << dioUnexpected << false;
            // The expected toast is the body's own text, so the client must read the whole answer
            // even when its bytes arrive 2 ms apart.
            ScriptedReply slow = FakeService::answer(422, QJ("{'message':'slow answer'}"));
            slow.bytePause = 2ms;
            row("one byte at a time")
                << slow << Peer::Service << qsizetype(0) << "slow answer" << false;
            // Drops the last three bytes, so the JSON never closes.
            row("truncated json") << FakeService::answer(200, good.left(good.size() - 3))
                                  << Peer::Service << qsizetype(0) << dioUnexpected << false;
            // A well-formed answer with the wrong top-level kind maps to failure.unexpected_error,
            // not to the dio error.
            row("json array") << FakeService::answer(200, "[" + good + "]") << Peer::Service
                              << qsizetype(0) << unexpected << false;
            row("plain text") << FakeService::answer(200, "OK", "text/plain") << Peer::Service
                              << qsizetype(0) << unexpected << false;
            row("json text") << FakeService::answer(200, "\"OK\"") << Peer::Service << qsizetype(0)
                             << unexpected << false;
            // Each value takes the place of the key's value; "missing" sends an empty object
            // instead.
            const QList<QPair<const char*, QByteArray>> wrongKinds = {
                {"missing", "{}"}, {"null", "null"},  {"boolean", "true"},     {"integer", "7"},
                {"real", "1.5"},   {"text", "\"x\""}, {"object", "{\"a\":1}"}, {"array", "[1]"}};
            for (const auto& [kind, value] : wrongKinds) {
                // A video object with none of its optional fields is still a video.
                const bool fits = (op.operation == Operation::Video && kind == "object"sv) ||
                                  (answersMessage && kind == "text"sv);
                // Skips the kinds that the operation accepts as valid: an object for video, and
                // text for a message field.
                if (fits) {
                    continue;
                }
                // For example, key data with kind integer gives {"data":7}.
                const QByteArray body = QByteArray(kind) == "missing"
                                            ? QByteArray("{}")
                                            : "{\"" + QByteArray(key) + "\":" + value + "}";
                // Names rows such as "data of kind null". The temporary text lives until the end
                // of the statement, which covers the addRow call.
                row(QByteArray(key + QByteArray(" of kind ") + kind).constData())
                    << FakeService::answer(200, body) << Peer::Service << qsizetype(0) << unexpected
                    << false;
            }
            // Refused by the client's size limit, the same way for every request; two rows (a
            // form POST and a GET) show it, as the in-process service takes seconds to encrypt
            // each 50 MB.
            if (op.operation == Operation::SignIn || op.operation == Operation::Subjects) {
                // The body is empty here and is filled in faultMatrix from hugeBytes.
                row("50 MB body") << FakeService::answer(200, {}) << Peer::Service
                                  << qsizetype(50) * 1024 * 1024 << dioUnexpected << false;
            }
            // bomb drops qCompress's 4-byte length prefix, which leaves the plain zlib stream that
            // a deflate Content-Encoding names.
            ScriptedReply inflating = FakeService::answer(200, bomb);
            inflating.extraHeaders = {{"Content-Encoding", "deflate"}};
            row("compressed body inflating to 64 MB")
                << inflating << Peer::Service << qsizetype(0) << dioUnexpected << false;
            row("100 000 levels of nesting")
                << FakeService::answer(200, nested(100000)) << Peer::Service << qsizetype(0)
                << dioUnexpected << false;
            // The data or message string holds bytes that are not valid UTF-8, inside an otherwise
            // well-formed object.
            row("invalid utf-8") << FakeService::answer(
                                        200, "{\"" + QByteArray(key) + "\":\"\xff\xfe(\xc3\"}")
                                 << Peer::Service << qsizetype(0) << dioUnexpected << false;
            // A server error maps to ops_error, whatever its HTML body says.
            row("500 with html") << FakeService::answer(
                                        500, "<html><body>Internal Server Error</body></html>",
                                        "text/html")
                                 << Peer::Service << qsizetype(0) << "failure.dio.ops_error"
                                 << false;
            row("503 with html") << FakeService::answer(
                                        503, "<html><body>Service Unavailable</body></html>",
                                        "text/html")
                                 << Peer::Service << qsizetype(0) << "failure.dio.ops_error"
                                 << false;
            // The only row that expects the session to end; the toast shows the message from the
            // 401 body.
            row("401") << FakeService::answer(401, QJ("{'message':'session over'}"))
                       << Peer::Service << qsizetype(0) << "session over" << true;
            // faultMatrix checks that no request reached /elsewhere, and the 302 itself maps to
            // failure.unexpected_error.
            ScriptedReply redirect =
                FakeService::answer(302, "<a href=\"/elsewhere\">moved</a>", "text/html");
            redirect.extraHeaders = {{"Location", "/elsewhere"}};
            row("redirect") << redirect << Peer::Service << qsizetype(0) << unexpected << false;
        }
    }
    void faultMatrix() {
        QFETCH(Operation, operation);
        QFETCH(ScriptedReply, reply);
        QFETCH(Peer, peer);
        QFETCH(qsizetype, hugeBytes);
        QFETCH(QString, message);
        QFETCH(bool, signedOut);
        // The client must be started first, because start creates the fake that is scripted below.
        start(peer);
        // Dereferenced without a check; kOperations has an entry for every Operation.
        const auto info = std::find_if(kOperations.begin(), kOperations.end(),
                                       [&](const auto& op) { return op.operation == operation; });
        if (hugeBytes > 0) {
            reply.body = longList(hugeBytes);
        }
        // Only this operation's route gets the fault; the row's operation then hits it once.
        m_fake->service().script(QString::fromLatin1(info->route), reply);
        // True for the connection_timeout and receive_timeout rows only. Both bounds drop to 1500
        // ms, so each of these rows takes about 1.5 s.
        const bool waitsForTheBound = message.endsWith(QLatin1String("_timeout"));
        if (waitsForTheBound) {
            DioHelper::setBoundsForTests(kShortBound, kShortBound);
        }

        // Started just before run, so the time measured covers only the operation.
        QElapsedTimer clock;
        clock.start();
        const QStringList states = run(operation);

        // A text with a dot is treated as a localisation key. For example, failure.dio.ops_error
        // is translated, while "session over" is used as it stands.
        const QString expected =
            message.contains(QLatin1Char('.')) ? Localization::text(message) : message;
        // Exactly two emissions, loading then error, with no success state in between.
        QCOMPARE(states, errorStates(operation));
        QCOMPARE(toasts(), QStringList{expected});
        // Only a 401 ends the session; nothing else touches what is stored.
        QCOMPARE(!CacheHelper::get(QStringLiteral("token")), signedOut);
        QCOMPARE(CacheHelper::getText(QStringLiteral("name")), QStringLiteral("Sara"));
        if (signedOut) {
            // Waits with QTRY, because the move to the sign-in screen can come after the
            // operation's task has finished.
            QTRY_COMPARE(m_navigator->routeCount(), 1);
            QVERIFY(qobject_cast<SignInScreen*>(m_navigator->currentScreen()));
        }
        // A redirect is handed back, never followed.
        QVERIFY(m_fake->requestsTo(QStringLiteral("/elsewhere")).isEmpty());
        if (waitsForTheBound) {
            // It waited for the bound, not longer than a busy machine makes it, and the request
            // (a POST included) was sent once, or never when nothing could be connected.
            // (A coarse timer may fire up to 5 % early.)
            QVERIFY2(clock.elapsed() >= kShortBound.count() * 95 / 100,
                     qPrintable(QString::number(clock.elapsed())));
            QVERIFY2(clock.elapsed() < kShortBound.count() + 8000,
                     qPrintable(QString::number(clock.elapsed())));
            // Peer::Service rows saw the request arrive exactly once. For refused and silent
            // peers, no request reached the fake.
            QCOMPARE(m_fake->service().seenRequests().size(), peer == Peer::Service ? 1 : 0);
        }
    }

    // Two requests meet an ended session while a logout completes: the store ends empty, one
    // screen is left, and each holder ends as its own answer says.
    void twoUnauthorizedAnswersDuringALogout() {
        // The two 401 answers and the logout are each delayed by 150 ms, so all three answers
        // arrive while the other requests are still open.
        start();
        ScriptedReply expired = FakeService::answer(401, QJ("{'message':'session over'}"));
        expired.delay = 150ms;
        m_fake->service().script(QStringLiteral("subjects/user"), expired);
        m_fake->service().script(QStringLiteral("units/course"), expired);
        ScriptedReply logout;  // the real logout, as late as the other two
        logout.delay = 150ms;
        m_fake->service().script(QStringLiteral("logout"), logout);

        // A separate holder for each request, so that each one's final state reflects only its own
        // answer.
        auto subjects = makeHolder<HomeCubit>(std::make_shared<HomeRepoImpl>());
        auto units = makeHolder<HomeCubit>(std::make_shared<HomeRepoImpl>());
        auto leaving = makeHolder<HomeCubit>(std::make_shared<HomeRepoImpl>());
        // All three tasks start before the first is awaited, so their delayed answers overlap.
        QCoro::Task<> first = subjects->getSubjects();
        QCoro::Task<> second = units->getUnits(QStringLiteral("1"));
        QCoro::Task<> third = leaving->logout();
        awaitTask(std::move(first));
        awaitTask(std::move(second));
        awaitTask(std::move(third));

        // The units holder also ends in SubjectError, since the list operations share that error
        // state.
        QCOMPARE(subjects->state(), HomeState::SubjectError);
        QCOMPARE(units->state(), HomeState::SubjectError);
        QCOMPARE(leaving->state(), HomeState::LogoutSuccess);
        // The stack drops to one screen once, even though two 401s and a logout each ended the
        // session.
        QTRY_COMPARE(m_navigator->routeCount(), 1);
        QVERIFY(!CacheHelper::get(QStringLiteral("token")));
        // The name is gone too. In faultMatrix a 401 leaves the name in place, so clearing it here
        // belongs to the logout.
        QVERIFY(!CacheHelper::get(QStringLiteral("name")));
        const QStringList shown = toasts();
        // One toast for each 401, plus the logout's success text in the stored language.
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown.count(QStringLiteral("session over")), 2);
        QVERIFY(shown.contains(QString::fromUtf8("تم تسجيل الخروج بنجاح")));
        subjects->close();
        units->close();
        leaving->close();
    }
};

QTEST_MAIN(HostileServiceTest)
#include "hostile_service_test.moc"
