/*
 * Drives AuthRepoImpel::signIn against a FakeService and checks two things: the Outcome it returns
 * and what the call leaves in the CacheHelper store. Each test starts the client with
 * TestState::startClient, giving it the fake's base URL and an initial settings JSON. It may then
 * script the fake's "login" answer, and it blocks on the sign-in task through awaitTask. The
 * data-driven slots pair each scripted answer, or each unreachable peer, with the exact failure
 * text expected. That text is either literal or a localisation key resolved at check time. cleanup
 * resets TestState after every test function and every data row, so no stored key leaks from one
 * case into the next.
 */
#include "core/helper/localization.h"
#include "core/network/local/cache/cache_helper.h"
#include "features/auth/data/repo/auth_repo_impel.h"
#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/test_state.h"

#include <QTcpServer>
#include <QTest>

// Shorthand for TestState::json; every JSON literal passed through it here is written with single
// quotes.
#define QJ(text) TestState::json(text)

namespace {

// Fake is a reachable fake service. Refused keeps the fake's host but points the client at
// FakeService::closedPort. Untrusted starts the fake with an untrusted certificate.
enum class Peer { Fake, Refused, Untrusted };

// Only username and password are set; every other SignInParam field keeps its default.
SignInParam param(const QString& username, const QString& password) {
    SignInParam p;
    p.username = username;
    p.password = password;
    return p;
}

// A wrongly successful sign-in becomes the text "<success>", so QCOMPARE reports a readable
// mismatch instead of the test reading a failure that is not there.
QString failureMessage(const Outcome<UserModel>& outcome) {
    return outcome.fold([](const Failure& failure) { return failure.message(); },
                        [](const UserModel&) { return QStringLiteral("<success>"); });
}

}  // namespace

class AuthRepoTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    void cleanup() { TestState::reset(); }

    void signInSendsThreeFieldsAndKeepsTokenAndUser() {
        FakeService fake;
        TestState::startClient(fake.baseUrl(), QJ("{'lang':'ar'}"));
        AuthRepoImpel repo;
        const Outcome<UserModel> outcome =
            awaitTask(repo.signIn(param(FakeService::kUsername, FakeService::kPassword)));
        QVERIFY(!outcome.isFailure());

        // QCOMPARE on the QList checks order as well as content: exactly password, username and an
        // empty "imie", in that order.
        const QList<SeenRequest> logins = fake.requestsTo(QStringLiteral("/api/v1/login"));
        QCOMPARE(logins.size(), 1);
        const QList<QPair<QString, QString>> fields = {{"password", FakeService::kPassword},
                                                       {"username", FakeService::kUsername},
                                                       {"imie", ""}};
        QCOMPARE(logins.first().formFields, fields);

        const auto token = CacheHelper::getText(QStringLiteral("token"));
        // The cached token must be one the fake itself issued. The next line checks that its bytes
        // do not appear anywhere in the raw settings file.
        QVERIFY(token && fake->isValidToken(*token));
        QVERIFY(!TestState::readSettingsFile().contains(token->toUtf8()));
        QCOMPARE(CacheHelper::getText(QStringLiteral("name")), QString::fromUtf8("ليان أحمد"));
        // The JSON number is kept as a 64-bit integer and the JSON boolean as a boolean, not as
        // text.
        QCOMPARE(CacheHelper::get(QStringLiteral("id")), SettingValue(qint64(1024)));
        QCOMPARE(CacheHelper::get(QStringLiteral("status")), SettingValue(true));
        QVERIFY(!CacheHelper::get(QStringLiteral("avater")));       // null is not stored
        QVERIFY(CacheHelper::get(QStringLiteral("last_seen_at")));  // keys User ignores are kept

        // The failure branch fails the test outright. The success branch checks that the model
        // carries the very token that was cached.
        outcome.fold([](const Failure&) { QFAIL("failure"); },
                     [&](const UserModel& model) {
                         QCOMPARE(model.token, token);
                         QVERIFY(model.user);
                         QCOMPARE(model.user->id, JsonNumber(qint64(1024)));
                         QCOMPARE(model.user->user_code, QStringLiteral("STU-2026-0412"));
                     });
    }

    void failures_data() {
        QTest::addColumn<Peer>("peer");
        QTest::addColumn<int>("status");  // 0: the service's own answer
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");  // a localisation key when it starts with "failure."
        const QByteArray json = "application/json";
        QTest::newRow("422 message")
            << Peer::Fake << 422 << json << QJ("{'message':'Wrong data'}") << "Wrong data";
        // Only the first message of each field is used, and fields keep their body order, joined
        // by a newline. Here username's "u1" and password's "p1" give "username: u1\npassword:
        // p1".
        QTest::newRow("422 errors in body order")
            << Peer::Fake << 422 << json
            << QJ("{'message':'m','errors':{'username':['u1','u2'],'password':['p1']}}")
            << "username: u1\npassword: p1";
        // Status 0 leaves the fake unscripted, so it applies its own credential check to the
        // password "wrong".
        QTest::newRow("wrong password, service's own answer")
            << Peer::Fake << 0 << json << QByteArray()
            << QString::fromUtf8("password: اسم المستخدم أو كلمة المرور غير صحيحة");
        // Same body, different status: 404 has its own localised text, while 409 falls back to the
        // default code key.
        QTest::newRow("404 empty errors")
            << Peer::Fake << 404 << json << QJ("{'errors':{}}") << "failure.code.404";
        QTest::newRow("409 empty errors")
            << Peer::Fake << 409 << json << QJ("{'errors':{}}") << "failure.code.default";
        // Every field has an empty array, so no line is produced and the message is the empty
        // string.
        QTest::newRow("all arrays empty")
            << Peer::Fake << 422 << json << QJ("{'errors':{'username':[],'password':[]}}") << "";
        // A non-text first element is still rendered: 7.0 becomes "code: 7.0".
        QTest::newRow("non-text first element")
            << Peer::Fake << 422 << json << QJ("{'errors':{'code':[7.0]}}") << "code: 7.0";
        QTest::newRow("errors not an object")
            << Peer::Fake << 422 << json << QJ("{'errors':['x']}") << "failure.unexpected_error";
        QTest::newRow("message not text")
            << Peer::Fake << 400 << json << QJ("{'message':5}") << "failure.unexpected_error";
        QTest::newRow("html error page")
            << Peer::Fake << 400 << QByteArray("text/html") << QByteArray("<h1>Bad</h1>")
            << "failure.unexpected_error";
        QTest::newRow("503") << Peer::Fake << 503 << json << QJ("{'message':'down'}")
                             << "failure.dio.ops_error";
        QTest::newRow("200 without data")
            << Peer::Fake << 200 << json << QJ("{'message':'ok'}") << "failure.unexpected_error";
        QTest::newRow("refused connection")
            << Peer::Refused << 0 << json << QByteArray() << "failure.dio.connection_error";
        QTest::newRow("untrusted certificate")
            << Peer::Untrusted << 0 << json << QByteArray() << "failure.dio.connection_error";
    }
    void failures() {
        QFETCH(Peer, peer);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // Only the Untrusted row gets the untrusted certificate; Fake and Refused both use a
        // trusted one.
        FakeService fake(peer == Peer::Untrusted ? FakeService::Certificate::Untrusted
                                                 : FakeService::Certificate::Trusted);
        QUrl base = fake.baseUrl();
        // The host stays the same but the port is swapped, so nothing is listening where the
        // client connects.
        if (peer == Peer::Refused) {
            base.setPort(FakeService::closedPort());
        }
        TestState::startClient(base, QJ("{'lang':'en'}"));
        // Rows with status 0 rely on the fake's own answer instead of a script.
        if (status != 0) {
            fake->script(QStringLiteral("login"), FakeService::answer(status, body, contentType));
        }
        AuthRepoImpel repo;
        const Outcome<UserModel> outcome =
            awaitTask(repo.signIn(param(FakeService::kUsername, QStringLiteral("wrong"))));
        QVERIFY(outcome.isFailure());
        // The client was started with lang "en", so keys starting with "failure." are resolved to
        // that language's text before comparing.
        const QString text = expected.startsWith(QLatin1String("failure."))
                                 ? Localization::text(expected)
                                 : expected;
        QCOMPARE(failureMessage(outcome), text);
        // No failure of any kind may leave a token behind.
        QVERIFY(!CacheHelper::get(QStringLiteral("token")));
        // With an untrusted certificate the connection is given up before any request reaches the
        // fake's log.
        if (peer == Peer::Untrusted) {
            QVERIFY(fake->seenRequests().isEmpty());
        }
    }

    // A failed sign-in leaves the store as it was: no token, no user fields, earlier values kept.
    void tokenKinds_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("storedToken");  // empty: none stored
        QTest::addColumn<QString>("name");         // the `name` key afterwards
        // A null token still counts as signed in: nothing is stored under token, and the user's
        // name replaces the earlier one.
        QTest::newRow("null token, still signed in")
            << QJ("{'data':{'token':null,'user':{'name':'N','id':7}}}") << true << ""
            << "N";
        // In the failing rows the name seeded at start, "Earlier", must survive the attempt.
        QTest::newRow("number token is not stored")
            << QJ("{'data':{'token':5,'user':{'name':'N','id':7}}}") << false << ""
            << "Earlier";
        QTest::newRow("user of the wrong kind: token and user fields taken back")
            << QJ("{'data':{'token':'t1','user':{'name':'N','id':'7'}}}") << false << ""
            << "Earlier";
        QTest::newRow("no user object: token taken back")
            << QJ("{'data':{'token':'t2'}}") << false << ""
            << "Earlier";
        QTest::newRow("user not an object: token taken back")
            << QJ("{'data':{'token':'t3','user':[1]}}") << false << ""
            << "Earlier";
    }
    void tokenKinds() {
        QFETCH(QByteArray, body);
        QFETCH(bool, succeeds);
        QFETCH(QString, storedToken);
        QFETCH(QString, name);
        FakeService fake;
        // Seeds a name so the test can see whether a failed sign-in overwrites or removes earlier
        // values.
        TestState::startClient(fake.baseUrl(), QJ("{'lang':'ar','name':'Earlier'}"));
        fake->script(QStringLiteral("login"), FakeService::answer(200, body));
        AuthRepoImpel repo;
        const Outcome<UserModel> outcome = awaitTask(repo.signIn(param("a", "b")));
        QCOMPARE(!outcome.isFailure(), succeeds);
        if (!succeeds) {
            QCOMPARE(failureMessage(outcome), Localization::text("failure.unexpected_error"));
            QVERIFY(!CacheHelper::get(QStringLiteral("id")));
        }
        // getText gives the token text, or an empty string when no text is stored.
        QCOMPARE(CacheHelper::getText(QStringLiteral("token")).value_or(QString()), storedToken);
        // has_value checks that nothing of any type sits under token, which catches a number
        // stored where text was expected.
        QCOMPARE(CacheHelper::get(QStringLiteral("token")).has_value(), !storedToken.isEmpty());
        QCOMPARE(CacheHelper::getText(QStringLiteral("name")), name);

        // The next start finds the same: a failed sign-in opens no home screen later.
        CacheHelper::resetForTests();
        // Dropping the in-memory cache and initialising it again means these checks read what was
        // persisted, not what was only held in memory.
        awaitTask(CacheHelper::init());
        QCOMPARE(CacheHelper::get(QStringLiteral("token")).has_value(), !storedToken.isEmpty());
        QCOMPARE(CacheHelper::getText(QStringLiteral("name")), name);
        // id survives a restart only when the sign-in succeeded, since the failing rows must have
        // taken the user fields back.
        QCOMPARE(CacheHelper::get(QStringLiteral("id")).has_value(), succeeds);
    }
};

// QTEST_MAIN creates the application and runs the private slots. The moc include is needed because
// the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(AuthRepoTest)
#include "auth_repo_test.moc"
