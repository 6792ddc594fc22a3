/*
 * Runs HomeRepoImpl against a FakeService reached over loopback, signed in with a token that
 * service issued. It first checks the path, query, method, body and header of each request, then
 * how each kind of reply becomes an Outcome. Each test gets a new fake service and client, and
 * replies are changed per route through the service's script call. Failures are compared by
 * message, with translation keys resolved through Localization so the data rows need not hold
 * translated text.
 */
#include "core/helper/localization.h"
#include "core/network/local/cache/cache_helper.h"
#include "features/home/data/repo/home_repo_impl.h"
#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/test_state.h"

#include <QTest>

#define QJ(text) TestState::json(text)

namespace {

// Reduces an Outcome to one string, the failure's message or the marker <success>, so a single
// data column can state either result.
template <typename T>
QString failureOf(const Outcome<T>& outcome) {
    return outcome.fold([](const Failure& failure) { return failure.message(); },
                        [](const T&) { return QStringLiteral("<success>"); });
}

}  // namespace

// The catalogue repository against the service over loopback TLS, signed in as the demo student.
class HomeRepoTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeService> m_fake;

    void signIn() {
        // The token comes from the fake service itself, so the service accepts it; saving it under
        // "token" is what the Bearer header checked below depends on.
        QString token = m_fake->service().issueToken(FakeService::kUsername);
        awaitTask(CacheHelper::save(QStringLiteral("token"), std::move(token)));
    }

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    void init() {
        m_fake = std::make_unique<FakeService>();
        TestState::startClient(m_fake->baseUrl(), QJ("{'lang':'ar'}"));
        signIn();
    }
    void cleanup() {
        TestState::reset();
        m_fake.reset();
    }

    void requestsGoToTheirPathsWithIdentifiersUnchanged() {
        HomeRepoImpl repo;
        QVERIFY(!awaitTask(repo.getSubjects()).isFailure());
        awaitTask(repo.getCourses(QStringLiteral("5")));
        awaitTask(repo.getUnits(QStringLiteral("5")));
        // "7.0" checks that the identifier goes into the path exactly as given, not parsed as a
        // number and reformatted.
        awaitTask(repo.getLessons(QStringLiteral("7.0")));
        awaitTask(repo.getVideo(QStringLiteral("5")));
        awaitTask(repo.setLessonProgress(QStringLiteral("5")));

        const QList<SeenRequest> courses =
            m_fake->requestsTo(QStringLiteral("/api/v1/courses/user"));
        QCOMPARE(courses.size(), 1);
        // The course identifier is the only one that travels as a query item, subject_id; the
        // subjects request carries no query at all.
        QCOMPARE(courses.first().query, (QList<QPair<QString, QString>>{{"subject_id", "5"}}));
        QCOMPARE(m_fake->requestsTo(QStringLiteral("/api/v1/subjects/user")).first().query.size(),
                 0);
        QCOMPARE(m_fake->requestsTo(QStringLiteral("/api/v1/units/course/5")).size(), 1);
        QCOMPARE(m_fake->requestsTo(QStringLiteral("/api/v1/lessons/unit/7.0")).size(), 1);
        QCOMPARE(m_fake->requestsTo(QStringLiteral("/api/v1/materials/lesson/video/5")).size(), 1);
        const auto progress = m_fake->requestsTo(QStringLiteral("/api/v1/lessons/progress/5"));
        QCOMPARE(progress.size(), 1);
        // Progress is reported with a POST whose body is empty; the identifier is only in the
        // path.
        QCOMPARE(progress.first().method, QByteArray("POST"));
        QVERIFY(progress.first().body.isEmpty());
        QVERIFY(progress.first().header("Authorization").startsWith("Bearer "));

        awaitTask(repo.logout());
        const auto logout = m_fake->requestsTo(QStringLiteral("/api/v1/logout"));
        QCOMPARE(logout.size(), 1);
        QVERIFY(logout.first().body.isEmpty());
    }

    void demoCatalogueConvertsToRecords() {
        HomeRepoImpl repo;
        const auto subjects = awaitTask(repo.getSubjects());
        // A failure folds to -1, so count > 0 requires both success and a non-empty demo list.
        const int count = subjects.fold(
            [](const Failure&) { return -1; },
            [](const QList<SubjectModel>& list) { return static_cast<int>(list.size()); });
        QVERIFY(count > 0);
    }

    // What each kind of answer gives: the value, the service's own message, or a translated text.
    void answersBecomeOutcomes_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        const QString unexpected = QStringLiteral("failure.unexpected_error");
        // An empty data array is still a success. Each structural mismatch below ends as the same
        // unexpected-error text: data missing or null, an object where a list is expected, one
        // element with a string id, an array where the video expects an object, or a message that
        // is not a string.
        QTest::newRow("empty list") << "subjects/user" << 200 << QJ("{'data':[]}") << "<success>";
        QTest::newRow("data missing") << "subjects/user" << 200 << QJ("{'items':[]}") << unexpected;
        QTest::newRow("data null") << "units/course" << 200 << QJ("{'data':null}") << unexpected;
        QTest::newRow("data an object") << "lessons/unit" << 200 << QJ("{'data':{}}") << unexpected;
        QTest::newRow("one bad element")
            << "courses/user" << 200 << QJ("{'data':[{'id':1},{'id':'2'}]}") << unexpected;
        QTest::newRow("video data an array")
            << "materials/lesson/video" << 200 << QJ("{'data':[]}") << unexpected;
        QTest::newRow("logout without message")
            << "logout" << 200 << QJ("{'data':{}}") << unexpected;
        QTest::newRow("progress message a number")
            << "lessons/progress" << 200 << QJ("{'message':5}") << unexpected;
        // With an error status, a message in the body is passed through as it stands. Without one,
        // the text comes from the status code key, and a non-JSON body on 503 gives the connection
        // error text.
        QTest::newRow("404 with message")
            << "subjects/user" << 404 << QJ("{'message':'لا توجد مواد'}") << "لا توجد مواد";
        QTest::newRow("403 empty errors")
            << "units/course" << 403 << QJ("{'errors':{}}") << "failure.code.403";
        QTest::newRow("503") << "lessons/unit" << 503 << QByteArray("<html>down</html>")
                             << "failure.dio.ops_error";
    }
    void answersBecomeOutcomes() {
        QFETCH(QString, route);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        m_fake->service().script(route, FakeService::answer(status, body));
        HomeRepoImpl repo;
        QString got;
        if (route == QLatin1String("subjects/user")) {
            got = failureOf(awaitTask(repo.getSubjects()));
        } else if (route == QLatin1String("courses/user")) {
            got = failureOf(awaitTask(repo.getCourses(QStringLiteral("1"))));
        } else if (route == QLatin1String("units/course")) {
            got = failureOf(awaitTask(repo.getUnits(QStringLiteral("1"))));
        } else if (route == QLatin1String("lessons/unit")) {
            got = failureOf(awaitTask(repo.getLessons(QStringLiteral("1"))));
        } else if (route == QLatin1String("materials/lesson/video")) {
            got = failureOf(awaitTask(repo.getVideo(QStringLiteral("1"))));
        } else if (route == QLatin1String("lessons/progress")) {
            got = failureOf(awaitTask(repo.setLessonProgress(QStringLiteral("1"))));
        } else {
            got = failureOf(awaitTask(repo.logout()));
        }
        // A message with a dot and no space is taken as a translation key, so "failure.code.403"
        // is compared with Localization::text of that key. "<success>" and the service's Arabic
        // message, which contains a space, are compared as written.
        const QString expected = message.contains(QLatin1Char('.')) && !message.contains(u' ')
                                     ? Localization::text(message)
                                     : message;
        QCOMPARE(got, expected);
    }

    void droppedConnectionIsAFailureNotACrash() {
        ScriptedReply reply;
        reply.dropConnection = true;
        m_fake->service().script(QStringLiteral("subjects/user"), reply);
        HomeRepoImpl repo;
        QVERIFY(awaitTask(repo.getSubjects()).isFailure());
    }
};

QTEST_MAIN(HomeRepoTest)
#include "home_repo_test.moc"
