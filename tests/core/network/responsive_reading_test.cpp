#include "features/home/data/repo/home_repo_impl.h"
#include "support/await_task.h"
#include "support/long_list.h"
#include "support/test_state.h"
#include "support/threaded_answer_server.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <ctime>

#define QJ(text) TestState::json(text)

using namespace std::chrono_literals;

namespace {

// The CPU time this thread has used.
qint64 threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Watches the event loop with a 10 ms timer: the longest the loop was held between two turns,
// counted in this thread's CPU time (what the program itself spends; on a busy shared machine the
// wall-clock gaps also include time the thread merely waited for a core), and in wall-clock time.
class LoopWatch : public QObject {
public:
    LoopWatch() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 cpu = threadCpuMs();
            m_longestBusy = std::max(m_longestBusy, cpu - m_cpu);
            m_cpu = cpu;
            m_longestWall = std::max(m_longestWall, m_since.restart());
            ++m_turns;
        });
        // What earlier tests left for the event loop (objects awaiting deletion) is not the
        // watched work.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        m_cpu = threadCpuMs();
        m_startCpu = m_cpu;
        m_since.start();
        m_timer.start();
    }
    // This thread's CPU time since the watch started.
    qint64 totalBusyMs() const { return threadCpuMs() - m_startCpu; }
    // Whether the thread's work came in small pieces with turns of the loop between them: no
    // stretch over 50 ms, or none over a quarter of all the work (a parse or copy done in one go
    // on this thread takes most of it). The share is what decides for large work: a slower build
    // or a busy machine stretches every piece alike and changes nothing; how long the pieces
    // take is the benchmarks' business.
    bool heldInPieces() const { return m_longestBusy <= 50 || m_longestBusy * 4 <= totalBusyMs(); }
    int turns() const { return m_turns; }
    QString report() const {
        return QStringLiteral(
                   "the event loop was held for %1 ms of CPU time of %4 ms in all (longest "
                   "wall-clock gap %2 ms, %3 turns)")
            .arg(m_longestBusy)
            .arg(m_longestWall)
            .arg(m_turns)
            .arg(totalBusyMs());
    }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_cpu = 0;
    qint64 m_startCpu = 0;
    qint64 m_longestBusy = 0;
    qint64 m_longestWall = 0;
    int m_turns = 0;
};

}  // namespace

// The window keeps drawing while the client reads a large or slow answer. A process of its own:
// under AddressSanitizer, what other tests freed fills the sanitizer's quarantine, and a full
// quarantine is emptied in batches of a few hundred milliseconds on whichever thread frees next,
// which would be counted here as the window's thread held still.
class ResponsiveReadingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    void cleanup() { TestState::reset(); }

    // The window keeps drawing while a large answer is read, parsed and converted. (The answer
    // comes from a server on its own thread: only the client's work counts.)
    void eventLoopTurnsDuringALargeAnswer_data() {
        QTest::addColumn<qsizetype>("bytes");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("15 MB list, read and parsed") << qsizetype(15) * 1024 * 1024 << true;
        QTest::newRow("50 MB list, refused") << qsizetype(50) * 1024 * 1024 << false;
    }
    void eventLoopTurnsDuringALargeAnswer() {
        QFETCH(qsizetype, bytes);
        QFETCH(bool, accepted);
        ThreadedAnswerServer server(ThreadedAnswerServer::jsonAnswer(200, longList(bytes)));
        TestState::startClient(server.baseUrl(), QJ("{'lang':'ar'}"));
        HomeRepoImpl repo;
        LoopWatch watch;
        const auto outcome = awaitTask(repo.getSubjects());
        const qsizetype count =
            outcome.fold([](const Failure&) { return qsizetype(-1); },
                         [](const QList<SubjectModel>& list) { return list.size(); });
        QCOMPARE(count > 0, accepted);
        qInfo().noquote() << watch.report();
        QVERIFY2(watch.heldInPieces(), qPrintable(watch.report()));
    }

    // ... and while a slow service sends its answer a byte at a time.
    void eventLoopTurnsWhileBytesTrickle() {
        const QByteArray body = QJ("{'data':[{'id':1,'name':'Mathematics'}]}");
        ThreadedAnswerServer server(ThreadedAnswerServer::jsonAnswer(200, body), 10ms);
        TestState::startClient(server.baseUrl(), QJ("{'lang':'ar'}"));
        HomeRepoImpl repo;
        LoopWatch watch;
        const auto outcome = awaitTask(repo.getSubjects());
        QVERIFY(!outcome.isFailure());
        QVERIFY(watch.turns() > 20);
        qInfo().noquote() << watch.report();
        QVERIFY2(watch.heldInPieces(), qPrintable(watch.report()));
    }
};

QTEST_MAIN(ResponsiveReadingTest)
#include "responsive_reading_test.moc"
