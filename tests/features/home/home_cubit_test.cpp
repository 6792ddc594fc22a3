/*
 * Drives HomeCubit against a ScriptedHomeRepo and checks, for each call, the exact sequence of
 * states it emits, the lists it keeps and how many toasts appear; for logout it also checks what
 * is left in the cache store and on the navigator. Each test starts from a fresh store holding a
 * settings file and a token, a shown ToastHost whose frame is the app navigator with one
 * placeholder screen, and a new cubit whose every emission is appended to m_seen. Tests that need
 * a failing repository set its failing flag before the call.
 */
#include "features/home/presentation/controllers/home_cubit.h"
#include "app_routes.h"
#include "core/helper/app_navigator.h"
#include "core/helper/app_toast.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/shared/widgets/navigator.h"
#include "core/shared/widgets/toast_host.h"
#include "features/intro/presentation/splash/screens/splash_screen.h"
#include "support/await_task.h"
#include "support/scripted_home_repo.h"
#include "support/test_state.h"

#include <QTest>
#include <boost/json/parse.hpp>

#define QJ(text) TestState::json(text)

class HomeCubitTest : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<ScriptedHomeRepo> m_repo;
    std::shared_ptr<HomeCubit> m_cubit;
    // Every state the cubit emits, in order, filled by the connection made in init; tests compare
    // it as a whole, so a missing or extra emission fails them.
    QList<HomeState> m_seen;
    std::unique_ptr<ToastHost> m_host;

    // AppToast is attached to this host in init, so each toast the cubit raises is counted here.
    int toasts() const { return static_cast<int>(m_host->notices().size()); }

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    void init() {
        TestState::reset();
        // Written before CacheHelper::init so the store starts with these values; the token saved
        // next gives the store a key that a successful logout must clear.
        TestState::writeSettingsFile(QJ("{'lang':'ar','theme':'light','name':'Sara','id':3}"));
        awaitTask(CacheHelper::init());
        awaitTask(CacheHelper::save(QStringLiteral("token"), QStringLiteral("t-1")));
        m_host = std::make_unique<ToastHost>();
        m_host->resize(400, 800);
        m_host->show();
        auto navigator = std::make_unique<Navigator>();
        AppNavigator::attach(navigator.get());
        // Logging out starts over at the splash screen, through the application's route table.
        AppRoutes::install();
        // The navigator is attached by raw pointer first and then handed to the host as its frame,
        // so the host owns it and it lives until m_host is reset in cleanup.
        m_host->setFrame(std::move(navigator));
        AppToast::attach(m_host.get());
        // The placeholder gives the navigator one route, which a failed logout must leave in place
        // and a successful one must replace with the splash screen.
        AppNavigator::push(std::make_unique<QWidget>());
        m_repo = std::make_shared<ScriptedHomeRepo>();
        m_cubit = makeHolder<HomeCubit>(m_repo);
        m_seen.clear();
        connect(m_cubit.get(), &StateHolderBase::stateEmitted, this,
                [this] { m_seen << m_cubit->state(); });
    }
    void cleanup() {
        // Closing first makes the cubit drop any late result instead of emitting it into m_seen or
        // raising a toast.
        m_cubit->close();
        m_cubit.reset();
        QTest::qWait(50);  // lets suspended operations finish before the widgets go
        m_host.reset();
        TestState::reset();
    }

    void fetchEmitsLoadingAtOnceThenSuccess() {
        // The task is kept and not awaited here, to show that SubjectLoading is emitted
        // synchronously inside the call, before the repository answers.
        auto pending = m_cubit->getSubjects();
        QCOMPARE(m_seen, QList<HomeState>{HomeState::SubjectLoading});
        awaitTask(std::move(pending));
        QCOMPARE(m_seen, (QList<HomeState>{HomeState::SubjectLoading, HomeState::SubjectSuccess}));
        QCOMPARE(m_cubit->subjects().size(), 3);
        QCOMPARE(toasts(), 0);
    }

    void everyFailureShowsItsOwnToast() {
        m_repo->failing = true;
        // Two identical failing calls each emit their own loading and error pair and each show a
        // toast, so repeated errors are not merged.
        awaitTask(m_cubit->getUnits(QStringLiteral("4")));
        awaitTask(m_cubit->getUnits(QStringLiteral("4")));
        QCOMPARE(m_seen, (QList<HomeState>{HomeState::SubjectLoading, HomeState::SubjectError,
                                           HomeState::SubjectLoading, HomeState::SubjectError}));
        QCOMPARE(toasts(), 2);
    }

    void failedFetchKeepsTheEarlierList() {
        awaitTask(m_cubit->getCourses(QStringLiteral("1")));
        QCOMPARE(m_cubit->courses().size(), 1);
        m_repo->failing = true;
        awaitTask(m_cubit->getCourses(QStringLiteral("1")));
        QCOMPARE(m_cubit->state(), HomeState::SubjectError);
        QCOMPARE(m_cubit->courses().size(), 1);
    }

    void progressReportShowsNoToastAndChangesNoList() {
        awaitTask(m_cubit->getLessons(QStringLiteral("2")));
        m_seen.clear();
        awaitTask(m_cubit->setLessonProgress(QStringLiteral("9")));
        awaitTask(m_cubit->setLessonProgress(QStringLiteral("9")));
        QCOMPARE(m_seen,
                 (QList<HomeState>{HomeState::LessonProgressLoading, HomeState::SubjectSuccess,
                                   HomeState::LessonProgressLoading, HomeState::SubjectSuccess}));
        // Three repository calls: one getLessons and the two progress reports. The report does not
        // refetch lessons, so the list keeps its single entry, and only the failed report below
        // shows a toast.
        QCOMPARE(m_repo->calls, 3);
        QCOMPARE(m_cubit->lessons().size(), 1);
        QCOMPARE(toasts(), 0);

        m_repo->failing = true;
        awaitTask(m_cubit->setLessonProgress(QStringLiteral("9")));
        QCOMPARE(m_cubit->state(), HomeState::LessonProgressError);
        QCOMPARE(toasts(), 1);
    }

    // Only a lesson the service marks as not started is reported; an absent mark is not false.
    void openingALessonReportsOnlyOneNotStarted_data() {
        QTest::addColumn<QByteArray>("lesson");
        QTest::addColumn<QStringList>("reported");
        QTest::newRow("not started") << QJ("{'id':9,'progress':false}") << QStringList{"9"};
        QTest::newRow("started") << QJ("{'id':9,'progress':true}") << QStringList();
        QTest::newRow("no mark") << QJ("{'id':9}") << QStringList();
        QTest::newRow("null mark") << QJ("{'id':9,'progress':null}") << QStringList();
    }
    void openingALessonReportsOnlyOneNotStarted() {
        QFETCH(QByteArray, lesson);
        QFETCH(QStringList, reported);
        m_repo->askedIds.clear();
        const boost::json::value json = boost::json::parse(lesson.toStdString());
        awaitTask(m_cubit->lessonOpened(LessonModel::fromJson(json)));
        QCOMPARE(m_repo->askedIds, reported);
    }

    void logoutClearsTheStoreBeforeItsSuccessAndStartsOver() {
        int keysAtSuccess = -1;
        // Connected after the m_seen recorder, this handler samples the store at the moment
        // LogoutSuccess is emitted; 0 keys there means clearing finishes before success is
        // announced.
        connect(m_cubit.get(), &StateHolderBase::stateEmitted, this, [&] {
            if (m_cubit->state() == HomeState::LogoutSuccess) {
                keysAtSuccess = static_cast<int>(CacheHelper::sharedPreferences()->keys().size());
            }
        });
        awaitTask(m_cubit->logout());
        QCOMPARE(m_seen, (QList<HomeState>{HomeState::LogoutLoading, HomeState::LogoutSuccess}));
        QCOMPARE(keysAtSuccess, 0);
        QCOMPARE(toasts(), 1);
        // The placeholder route was replaced, not stacked on: one route remains and it is the
        // splash screen, after one toast.
        QCOMPARE(AppNavigator::context()->routeCount(), 1);
        QVERIFY(qobject_cast<SplashScreen*>(AppNavigator::context()->currentScreen()) != nullptr);
    }

    void failedLogoutKeepsEverything() {
        const QStringList before = CacheHelper::sharedPreferences()->keys();
        m_repo->failing = true;
        awaitTask(m_cubit->logout());
        QCOMPARE(m_seen, (QList<HomeState>{HomeState::LogoutLoading, HomeState::LogoutError}));
        QCOMPARE(CacheHelper::sharedPreferences()->keys(), before);
        QCOMPARE(toasts(), 1);
        QCOMPARE(AppNavigator::context()->routeCount(), 1);
        QVERIFY(qobject_cast<SplashScreen*>(AppNavigator::context()->currentScreen()) == nullptr);
    }

    void closedHolderDropsALateResult() {
        m_repo->failing = true;
        // Started but never awaited; the holder is closed before the failure arrives, so neither
        // the error state nor its toast may appear within the 60 ms wait.
        m_cubit->getSubjects();
        m_cubit->close();
        QTest::qWait(60);
        QCOMPARE(m_seen, QList<HomeState>{HomeState::SubjectLoading});
        QCOMPARE(toasts(), 0);
    }

    // Closing the logout dialog mid-request does not leave the student half signed in.
    void logoutConfirmedAfterTheDialogClosedStillStartsOver() {
        // Unlike a fetch, logout keeps going after close: the QTRY checks wait until the store is
        // empty and the splash screen is shown, while m_seen shows that no success state was
        // emitted.
        m_cubit->logout();
        m_cubit->close();
        QTRY_VERIFY(CacheHelper::sharedPreferences()->keys().isEmpty());
        QTRY_VERIFY(qobject_cast<SplashScreen*>(AppNavigator::context()->currentScreen()) !=
                    nullptr);
        QCOMPARE(m_seen, QList<HomeState>{HomeState::LogoutLoading});
    }
};

QTEST_MAIN(HomeCubitTest)
#include "home_cubit_test.moc"
