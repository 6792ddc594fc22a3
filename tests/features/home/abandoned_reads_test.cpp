#include "core/helper/app_navigator.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/shared/widgets/navigator.h"
#include "features/home/data/repo/home_repo_impl.h"
#include "features/home/presentation/controllers/home_cubit.h"
#include "features/home/presentation/screens/lessons_screen.h"
#include "features/home/presentation/screens/units_screen.h"
#include "features/home/presentation/screens/windows_video_screen.h"
#include "features/home/presentation/widgets/catalogue_grid.h"
#include "features/home/presentation/widgets/catalogue_list.h"
#include "support/await_task.h"
#include "support/fake_connectivity_monitor.h"
#include "support/fake_service.h"
#include "support/log_capture.h"
#include "support/test_state.h"
#include "support/test_window.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString kUnitsPath = QStringLiteral("/api/v1/units/course/11");
const QString kVideoPath = QStringLiteral("/api/v1/materials/lesson/video/1002");
const QString kRefused = QStringLiteral("Cannot emit new states after calling close");

std::unique_ptr<UnitsScreen> unitsScreen() {
    CourseModel course;
    course.id = JsonNumber(qint64(11));
    course.name = QStringLiteral("Algebra");
    return std::make_unique<UnitsScreen>(course);
}

std::unique_ptr<WindowsVideoScreen> videoScreen() {
    LessonModel lesson;
    lesson.id = JsonNumber(qint64(1002));
    lesson.name = QStringLiteral("Equations");
    return std::make_unique<WindowsVideoScreen>(lesson);
}

ScriptedReply neverAnswered() {
    ScriptedReply reply;
    reply.neverAnswer = true;
    return reply;
}

}  // namespace

// Reads whose screen was left end at once (the service sees their connections close, and nothing
// surfaces); writes that were sent run to their end. Real screens in a real navigator, against
// the fake service holding the reads open, with the client's full 30 s bounds.
class AbandonedReadsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    void init() {
        m_fake = std::make_unique<FakeService>();
        TestState::startClient(m_fake->baseUrl(),
                               "{\"lang\":\"en\",\"first_use\":false,"
                               "\"locale\":\"en_US\",\"name\":\"Layan\"}");
        awaitTask(CacheHelper::save(QStringLiteral("token"),
                                    m_fake->service().issueToken(FakeService::kUsername)));
        FakeConnectivityMonitor::install({ConnectionKind::Wired});
        m_window = std::make_unique<TestWindow>();
        m_navigator = m_window->navigator();
        AppNavigator::remove(std::make_unique<QWidget>());
    }
    void cleanup() {
        m_window.reset();
        m_fake->service().clearScripts();
        QTest::qWait(100);
        FakeConnectivityMonitor::uninstall();
        m_fake.reset();
        TestState::reset();
    }

    // Qt opens at most six connections to one host. Six lists left while the service held them
    // used to keep all six until their bound, and the next list waited for it.
    void sixQuickBackOutsLeaveTheNextListFree() {
        LogCapture log;
        m_fake->service().script(QStringLiteral("units/course"), neverAnswered());
        for (int backOut = 1; backOut <= 6; ++backOut) {
            QWidget* shown = push(unitsScreen());
            QVERIFY(shown);
            QTRY_COMPARE(m_fake->requestsTo(kUnitsPath).size(), backOut);
            AppNavigator::pop();
            QTRY_VERIFY(m_navigator->currentScreen() != shown);
        }
        // Each abandoned request closed its connection.
        QTRY_COMPARE_WITH_TIMEOUT(m_fake->service().heldOpen(), 0, 3000);

        m_fake->service().unscript(QStringLiteral("units/course"));
        QElapsedTimer clock;
        clock.start();
        QWidget* shown = push(unitsScreen());
        QVERIFY(shown);
        auto* list = qobject_cast<CatalogueList*>(qobject_cast<CustomScaffold*>(shown)->content());
        QVERIFY(list);
        QTRY_COMPARE_WITH_TIMEOUT(list->panel(), CatalogueList::Panel::List, 5000);
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(list->cubit()->units().size(), 3);
        QVERIFY(m_window->notices().isEmpty());
        QVERIFY(!log.mentions(kRefused));
    }

    // However the holder closes, its read is aborted, and nothing of it shows: no state, no
    // toast, no refused emission in the log. The holder goes at once, not at the bound.
    void aClosedHoldersReadEndsQuietly_data() {
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("offline");
        QTest::newRow("units list, screen left") << false << false;
        QTest::newRow("units list, no-internet notice") << false << true;
        QTest::newRow("video record, screen left") << true << false;
    }
    void aClosedHoldersReadEndsQuietly() {
        QFETCH(bool, video);
        QFETCH(bool, offline);
        LogCapture log;
        m_fake->service().script(
            video ? QStringLiteral("materials/lesson/video") : QStringLiteral("units/course"),
            neverAnswered());
        QWidget* shown = video ? push(videoScreen()) : push(unitsScreen());
        QVERIFY(shown);
        QTRY_COMPARE(m_fake->requestsTo(video ? kVideoPath : kUnitsPath).size(), 1);
        QCOMPARE(m_fake->service().heldOpen(), 1);
        HomeCubit* cubit =
            video ? HomeCubit::get(shown)
                  : qobject_cast<CatalogueList*>(qobject_cast<CustomScaffold*>(shown)->content())
                        ->cubit();
        QVERIFY(cubit);
        QCOMPARE(cubit->state(), HomeState::SubjectLoading);
        QPointer<HomeCubit> holder = cubit;
        int emitted = 0;
        connect(cubit, &StateHolderBase::stateEmitted, this, [&emitted] { ++emitted; });

        if (offline) {
            FakeConnectivityMonitor::latest()->report({});
        } else {
            AppNavigator::pop();
        }
        QTRY_VERIFY_WITH_TIMEOUT(holder.isNull(), 3000);
        QTRY_COMPARE_WITH_TIMEOUT(m_fake->service().heldOpen(), 0, 3000);
        QTest::qWait(100);
        QCOMPARE(emitted, 0);
        QVERIFY(m_window->notices().isEmpty());
        QVERIFY(!log.mentions(kRefused));
        QCOMPARE(m_fake->requestsTo(video ? kVideoPath : kUnitsPath).size(), 1);
    }

    // The report goes out as the lesson opens; the student leaving both screens at once must not
    // take it back. The service answers late, and records it only if the client still listens.
    void aProgressReportOutlivesItsScreen() {
        ScriptedReply late;
        late.delay = 400ms;
        m_fake->service().script(QStringLiteral("lessons/progress"), late);
        UnitModel unit;
        unit.id = JsonNumber(qint64(101));
        QWidget* shown = push(std::make_unique<LessonsScreen>(unit));
        QVERIFY(shown);
        auto* list = qobject_cast<CatalogueList*>(qobject_cast<CustomScaffold*>(shown)->content());
        QVERIFY(list);
        QTRY_COMPARE(list->panel(), CatalogueList::Panel::List);
        QCOMPARE(list->cubit()->lessons().at(1).progress, std::optional<bool>(false));
        QTest::qWait(Navigator::kSlideMs + 50);

        CatalogueGrid* grid = list->grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cardRect(1).center());
        QTRY_VERIFY(qobject_cast<WindowsVideoScreen*>(m_navigator->currentScreen()));
        QPointer<HomeCubit> holder = list->cubit();
        // Both screens go before the service has answered.
        AppNavigator::remove(std::make_unique<QWidget>());
        QTRY_COMPARE(m_fake->requestsTo(QStringLiteral("/api/v1/lessons/progress/1002")).size(), 1);
        // The holder lives until the report's answer is in, then goes.
        QVERIFY(!holder.isNull());
        QTRY_VERIFY_WITH_TIMEOUT(holder.isNull(), 3000);

        m_fake->service().unscript(QStringLiteral("lessons/progress"));
        const auto lessons = awaitTask(HomeRepoImpl().getLessons(QStringLiteral("101")));
        QVERIFY(!lessons.isFailure());
        const QList<LessonModel> fresh = lessons.valueOr({});
        QCOMPARE(fresh.size(), 4);
        QCOMPARE(fresh.at(1).progress, std::optional<bool>(true));
    }

private:
    // Pushes `screen` over the first one and waits until it is on top and settled.
    template <typename Screen>
    QWidget* push(std::unique_ptr<Screen> screen) {
        QWidget* shown = screen.get();
        AppNavigator::push(std::move(screen));
        if (!QTest::qWaitFor([&] { return m_navigator->currentScreen() == shown; })) {
            return nullptr;
        }
        return shown;
    }

    std::unique_ptr<FakeService> m_fake;
    std::unique_ptr<TestWindow> m_window;
    Navigator* m_navigator = nullptr;
};

QTEST_MAIN(AbandonedReadsTest)
#include "abandoned_reads_test.moc"
