#include "core/helper/app_navigator.h"
#include "core/shared/widgets/navigator.h"
#include "core/shared/widgets/toast_notice.h"
#include "features/home/presentation/screens/courses_screen.h"
#include "features/home/presentation/screens/home_screen.h"
#include "features/home/presentation/screens/lessons_screen.h"
#include "features/home/presentation/screens/units_screen.h"
#include "features/home/presentation/widgets/catalogue_grid.h"
#include "features/home/presentation/widgets/catalogue_grid_model.h"
#include "features/home/presentation/widgets/catalogue_list.h"
#include "features/repositories.h"
#include "support/fake_connectivity_monitor.h"
#include "support/scripted_home_repo.h"
#include "support/test_state.h"
#include "support/test_window.h"

#include <QTest>

#define QJ(text) TestState::json(text)

namespace {

using Panel = CatalogueList::Panel;

// A catalogue screen over a parent record whose id differs from every list's own ids, so the
// test sees which id the screen asked for.
std::unique_ptr<CustomScaffold> makeScreen(const QString& kind) {
    if (kind == QLatin1String("courses")) {
        SubjectModel subject;
        subject.id = 5;
        return std::make_unique<CoursesScreen>(subject);
    }
    if (kind == QLatin1String("units")) {
        CourseModel course;
        course.id = JsonNumber(qint64(6));
        return std::make_unique<UnitsScreen>(course);
    }
    if (kind == QLatin1String("lessons")) {
        UnitModel unit;
        unit.id = JsonNumber(7.0);
        return std::make_unique<LessonsScreen>(unit);
    }
    return std::make_unique<HomeScreen>();
}

}  // namespace

// The catalogue screens over a scripted repository given through Repositories: what a screen
// shows and which record it asks for, with no service and no HTTP client behind it (a screen that
// made its own repository would reach for the client, which is not started here).
class ScriptedCatalogueTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    void init() {
        TestState::startLocal(QJ("{'lang':'en','first_use':false,'name':'Layan'}"));
        FakeConnectivityMonitor::install({ConnectionKind::Wired});
        m_repo = std::make_shared<ScriptedHomeRepo>();
        m_repo->subjects[0].name = QStringLiteral("Scripted subject");
        m_repo->courses[0].name = QStringLiteral("Scripted course");
        m_repo->units[0].name = QStringLiteral("Scripted unit");
        m_repo->lessons[0].name = QStringLiteral("Scripted lesson");
        Repositories::setHomeForTests([repo = m_repo] { return repo; });
        m_window = std::make_unique<TestWindow>();
    }
    void cleanup() {
        m_window.reset();
        QTest::qWait(50);  // scripted answers still on their way come back before the next case
        m_repo.reset();
        // Also gives the screens the service's repositories and the platform monitor again.
        TestState::reset();
    }

    void eachScreenShowsTheScriptedListOfTheRecordItOpened_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("title");
        QTest::newRow("home") << "home" << QStringList() << 3 << "Scripted subject";
        QTest::newRow("courses") << "courses" << QStringList{"5"} << 1 << "Scripted course";
        QTest::newRow("units") << "units" << QStringList{"6"} << 2 << "Scripted unit";
        QTest::newRow("lessons: a real id keeps its fraction")
            << "lessons" << QStringList{"7.0"} << 1 << "Scripted lesson";
    }
    void eachScreenShowsTheScriptedListOfTheRecordItOpened() {
        QFETCH(QString, kind);
        QFETCH(QStringList, asked);
        QFETCH(int, count);
        QFETCH(QString, title);
        CatalogueList* list = open(kind);
        QVERIFY(list);
        QTRY_COMPARE(list->panel(), Panel::List);
        QCOMPARE(m_repo->askedIds, asked);
        QCOMPARE(m_repo->calls, 1);
        QCOMPARE(list->grid()->gridModel()->recordCount(), count);
        QCOMPARE(list->grid()->gridModel()->cardAt(0).title, title);
        QVERIFY(m_window->notices().isEmpty());
    }

    void aScriptedFailureShowsItsMessageAndReloadFetchesAgain() {
        m_repo->failing = true;
        m_repo->failureMessage = QStringLiteral("The catalogue is resting");
        CatalogueList* list = open(QStringLiteral("home"));
        QVERIFY(list);
        QTRY_COMPARE(list->panel(), Panel::Error);
        QCOMPARE(m_window->notices().size(), 1);
        QCOMPARE(m_window->notices().first()->message(),
                 QStringLiteral("The catalogue is resting"));

        m_repo->failing = false;
        QTest::mouseClick(list->body(), Qt::LeftButton);
        QCOMPARE(list->panel(), Panel::Loading);
        QTRY_COMPARE(list->panel(), Panel::List);
        QCOMPARE(m_repo->calls, 2);
        QCOMPARE(list->grid()->gridModel()->cardAt(0).title, QStringLiteral("Scripted subject"));
    }

private:
    CatalogueList* open(const QString& kind) {
        Navigator* navigator = m_window->navigator();
        AppNavigator::remove(std::make_unique<QWidget>());
        std::unique_ptr<CustomScaffold> screen = makeScreen(kind);
        CustomScaffold* shown = screen.get();
        AppNavigator::push(std::move(screen));
        if (!QTest::qWaitFor([&] { return navigator->currentScreen() == shown; })) {
            return nullptr;
        }
        QTest::qWait(Navigator::kSlideMs + 50);  // settled, so a tap lands on the panel
        return qobject_cast<CatalogueList*>(shown->content());
    }

    std::shared_ptr<ScriptedHomeRepo> m_repo;
    std::unique_ptr<TestWindow> m_window;
};

QTEST_MAIN(ScriptedCatalogueTest)
#include "scripted_catalogue_test.moc"
