#include "features/home/data/repo/progress_outbox.h"
#include "core/helper/localization.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/network/local/cache/user_data_folder.h"
#include "core/network/remote/apis/dio_helper.h"
#include "core/shared/widgets/toast_notice.h"
#include "features/home/data/repo/home_repo_impl.h"
#include "features/home/presentation/controllers/home_cubit.h"
#include "features/repositories.h"
#include "support/await_task.h"
#include "support/fake_connectivity_monitor.h"
#include "support/fake_service.h"
#include "support/test_state.h"
#include "support/test_window.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <boost/json/value.hpp>
#include <chrono>

#define QJ(text) TestState::json(text)

using namespace std::chrono_literals;

namespace {

enum class Fault { Stalled, Cut, Refused, Down, ServerError };
enum class Trigger { Online, Answer };

const QString kKept =
    QStringLiteral("No connection: your progress will be sent when you are back online");

QString progressPath(const QString& lessonId) {
    return QStringLiteral("/api/v1/lessons/progress/") + lessonId;
}

}  // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Trigger)

// Progress reports that fail for a network reason, against the fake service over loopback TLS,
// with the waiting reports in the real data folder and a connectivity monitor the test drives.
// Every count below is read from the service's own request log.
class ProgressOutboxTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeService> m_fake;
    std::unique_ptr<TestWindow> m_window;

    int sentTo(const QString& lessonId) const {
        return static_cast<int>(m_fake->requestsTo(progressPath(lessonId)).size());
    }
    QStringList progressSent() const {
        QStringList paths;
        for (const SeenRequest& request : m_fake->service().seenRequests()) {
            if (request.path.startsWith(QLatin1String("/api/v1/lessons/progress/"))) {
                paths << request.path.section(QLatin1Char('/'), -1);
            }
        }
        return paths;
    }
    QStringList notices() const {
        QStringList messages;
        for (ToastNotice* notice : m_window->notices()) {
            messages << notice->message();
        }
        return messages;
    }

    // A report made from a lessons screen whose holder is closed as soon as it has run.
    HomeState report(const QString& lessonId) {
        auto cubit = makeHolder<HomeCubit>(Repositories::home());
        awaitTask(cubit->setLessonProgress(lessonId));
        const HomeState last = cubit->state();
        cubit->close();
        return last;
    }

    // The program quits and starts again: the settings and the outbox come back from disk only.
    void restart() {
        ProgressOutbox::resetForTests();
        CacheHelper::resetForTests();
        awaitTask(CacheHelper::init());
        ProgressOutbox::start();
    }

    // The service refuses connections for a while, as a machine with no network sees it.
    void serviceDown(std::chrono::milliseconds duration) {
        m_fake->service().refuseConnections(duration);
    }
    // Waits out a refusal without asking the service anything (an answer sends what waits).
    static void waitOut(std::chrono::milliseconds duration) {
        QTest::qWait(int(duration.count()) + 300);
    }

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    void init() {
        m_fake = std::make_unique<FakeService>();
        TestState::startClient(m_fake->baseUrl(),
                               QJ("{'lang':'en','locale':'en_US','first_use':false,"
                                  "'id':1024,'username':'student','name':'Sara'}"));
        awaitTask(CacheHelper::save(QStringLiteral("token"),
                                    m_fake->service().issueToken(FakeService::kUsername)));
        DioHelper::setBoundsForTests(3000ms, 400ms);
        FakeConnectivityMonitor::install({ConnectionKind::Wired});
        ProgressOutbox::start();
        m_window = std::make_unique<TestWindow>();
    }
    void cleanup() {
        m_window.reset();
        QTest::qWait(50);
        m_fake.reset();
        TestState::reset();
    }

    void aFailedReportReachesTheServiceAsOftenAsTheRuleSays_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<Trigger>("trigger");
        QTest::addColumn<int>("firstTry");  // requests the service saw of the first try
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("notice");
        // Taken, but its answer came after the client gave up: sent again, and the service,
        // which records progress without counting repeats, sees it twice.
        QTest::newRow("stalled, then online")
            << Fault::Stalled << Trigger::Online << 1 << true << kKept;
        QTest::newRow("cut off in the answer, then online")
            << Fault::Cut << Trigger::Online << 1 << true << kKept;
        QTest::newRow("server error, then an answer")
            << Fault::ServerError << Trigger::Answer << 1 << true << kKept;
        QTest::newRow("service down, then online")
            << Fault::Down << Trigger::Online << 0 << true << kKept;
        QTest::newRow("service down, then an answer")
            << Fault::Down << Trigger::Answer << 0 << true << kKept;
        // Refused by the service: not kept, never repeated, the service's words shown.
        QTest::newRow("refused with 422")
            << Fault::Refused << Trigger::Online << 1 << false << QStringLiteral("not now");
    }
    void aFailedReportReachesTheServiceAsOftenAsTheRuleSays() {
        QFETCH(Fault, fault);
        QFETCH(Trigger, trigger);
        QFETCH(int, firstTry);
        QFETCH(bool, kept);
        QFETCH(QString, notice);
        const QString lesson = QStringLiteral("1001");
        ScriptedReply reply;
        switch (fault) {
            case Fault::Stalled:
                reply.delay = 1500ms;
                m_fake->service().script(QStringLiteral("lessons/progress"), reply);
                break;
            case Fault::Cut:
                reply.closeAfterBodyBytes = 2;
                m_fake->service().script(QStringLiteral("lessons/progress"), reply);
                break;
            case Fault::Refused:
                m_fake->service().script(QStringLiteral("lessons/progress"),
                                         FakeService::answer(422, QJ("{'message':'not now'}")));
                break;
            case Fault::ServerError:
                m_fake->service().script(QStringLiteral("lessons/progress"),
                                         FakeService::answer(503, QJ("{'message':'busy'}")));
                break;
            case Fault::Down:
                serviceDown(1500ms);
                break;
        }

        QCOMPARE(report(lesson), HomeState::LessonProgressError);
        QCOMPARE(sentTo(lesson), firstTry);
        QTRY_COMPARE(notices(), QStringList{notice});
        QCOMPARE(ProgressOutbox::waiting(), kept ? QStringList{lesson} : QStringList());
        if (kept) {
            const QFile::Permissions others =
                QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
            QCOMPARE(QFile::permissions(ProgressOutbox::filePath()) & others, QFile::Permissions());
        }

        // The program is closed and opened again before the service can be reached.
        restart();
        m_fake->service().clearScripts();
        // The refusal ends, or a stalled answer still due arrives at a client that has left.
        waitOut(1500ms);
        m_fake->service().clearSeenRequests();
        if (trigger == Trigger::Online) {
            FakeConnectivityMonitor::latest()->report({ConnectionKind::Wireless});
        } else {
            QVERIFY(!awaitTask(std::make_shared<HomeRepoImpl>()->getSubjects()).isFailure());
        }
        const int resent = kept ? 1 : 0;
        QTRY_COMPARE(sentTo(lesson), resent);
        QTRY_COMPARE(ProgressOutbox::waiting(), QStringList());
        QVERIFY(!QFile::exists(ProgressOutbox::filePath()));

        // Once answered it is gone: neither coming online again nor more answers send it.
        FakeConnectivityMonitor::latest()->report({ConnectionKind::Wired});
        QVERIFY(!awaitTask(std::make_shared<HomeRepoImpl>()->getSubjects()).isFailure());
        QTest::qWait(200);
        QCOMPARE(sentTo(lesson), resent);
    }

    // A write runs to its end: the lessons screen was left while its report was under way, and
    // the report still waits to be sent, with no notice over whatever is on screen now.
    void aReportWhoseScreenWasLeftIsStillKept() {
        ScriptedReply stalled;
        stalled.neverAnswer = true;
        m_fake->service().script(QStringLiteral("lessons/progress"), stalled);
        auto cubit = makeHolder<HomeCubit>(Repositories::home());
        (void)cubit->setLessonProgress(QStringLiteral("42"));
        QTRY_COMPARE(sentTo(QStringLiteral("42")), 1);
        cubit->close();
        cubit.reset();
        QTRY_COMPARE(ProgressOutbox::waiting(), QStringList{QStringLiteral("42")});
        QTest::qWait(100);
        QCOMPARE(notices(), QStringList());
    }

    // Going offline sends nothing; the kinds that mean offline are only none and an empty list.
    void noConnectionSendsNothing() {
        serviceDown(800ms);
        QCOMPARE(report(QStringLiteral("7")), HomeState::LessonProgressError);
        waitOut(800ms);
        FakeConnectivityMonitor::latest()->report({});
        FakeConnectivityMonitor::latest()->report({ConnectionKind::None, ConnectionKind::Wired});
        QTest::qWait(200);
        QCOMPARE(sentTo(QStringLiteral("7")), 0);
        QCOMPARE(ProgressOutbox::waiting(), QStringList{QStringLiteral("7")});
    }

    void waitingReportsGoOnceInOrderAndStopAtTheFirstThatCannotGo() {
        serviceDown(1500ms);
        const QStringList lessons = {QStringLiteral("1001"), QStringLiteral("1002"),
                                     QStringLiteral("8.0")};
        for (const QString& lesson : lessons) {
            QCOMPARE(report(lesson), HomeState::LessonProgressError);
        }
        // Opened again while waiting: it keeps its place and goes once.
        QCOMPARE(report(lessons.first()), HomeState::LessonProgressError);
        QCOMPARE(ProgressOutbox::waiting(), lessons);
        waitOut(1500ms);
        m_fake->service().clearSeenRequests();

        // The first cannot go: the rest wait behind it, in their order.
        m_fake->service().script(QStringLiteral("lessons/progress"),
                                 FakeService::answer(502, QJ("{'message':'busy'}")));
        awaitTask(ProgressOutbox::sendWaiting());
        QCOMPARE(progressSent(), QStringList{lessons.first()});
        QCOMPARE(ProgressOutbox::waiting(), lessons);

        m_fake->service().clearScripts();
        m_fake->service().clearSeenRequests();
        FakeConnectivityMonitor::latest()->report({ConnectionKind::Wired});
        QTRY_COMPARE(ProgressOutbox::waiting(), QStringList());
        QCOMPARE(progressSent(), lessons);
    }

    void eachStudentHasTheirOwnWaitingReports() {
        QVERIFY(ProgressOutbox::keep(QStringLiteral("5")));
        const QString saraFile = ProgressOutbox::filePath();
        awaitTask(CacheHelper::save(QStringLiteral("id"), boost::json::value(2048)));
        QVERIFY(ProgressOutbox::filePath() != saraFile);
        QCOMPARE(ProgressOutbox::waiting(), QStringList());
        awaitTask(CacheHelper::save(QStringLiteral("id"), boost::json::value(1024)));
        QCOMPARE(ProgressOutbox::waiting(), QStringList{QStringLiteral("5")});
        // Nobody signed in: nothing is kept, and nothing is written anywhere.
        awaitTask(CacheHelper::removeAll());
        QVERIFY(ProgressOutbox::filePath().isEmpty());
        QVERIFY(!ProgressOutbox::keep(QStringLiteral("6")));
    }

    // The file is read back as data: an identifier that is not a decimal number never becomes
    // part of a request path, and a file that is not the outbox's is dropped, not obeyed.
    void aChangedFileCannotSteerARequest_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("waiting");
        QTest::newRow("a path in place of an identifier")
            << QJ("{'reports':[{'lesson_id':'../../logout'},{'lesson_id':'7'}]}")
            << QStringList{QStringLiteral("7")};
        QTest::newRow("a number in place of the text")
            << QJ("{'reports':[{'lesson_id':7},{'lesson_id':'9'}]}")
            << QStringList{QStringLiteral("9")};
        QTest::newRow("not JSON") << QByteArray("{'reports':") << QStringList();
        QTest::newRow("not an object") << QJ("['7']") << QStringList();
    }
    void aChangedFileCannotSteerARequest() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, waiting);
        QVERIFY(ProgressOutbox::keep(QStringLiteral("1")));
        QFile written(ProgressOutbox::filePath());
        QVERIFY(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
        written.write(file);
        written.close();
        QCOMPARE(ProgressOutbox::waiting(), waiting);
        QVERIFY(!ProgressOutbox::keep(QStringLiteral("../logout")));
        awaitTask(ProgressOutbox::sendWaiting());
        QCOMPARE(m_fake->requestsTo(QStringLiteral("/api/v1/logout")).size(), 0);
        QCOMPARE(progressSent(), waiting);
    }
};

QTEST_MAIN(ProgressOutboxTest)
#include "progress_outbox_test.moc"
