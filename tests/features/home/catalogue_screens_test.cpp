/*
 * Drives the home, courses, units and lessons list screens through a real navigator and toast
 * window against a fake HTTP service. It checks headings and layout direction, empty and error
 * panels, reload, lesson progress reports, offline handling, keyboard and assistive access, and
 * how many rows a long list paints. Each test calls start() to build a fresh fake service, client
 * settings, saved token, wired connectivity and window, then open() to push a screen made by
 * screenKind() and get its CatalogueList. Replies must be scripted with script() or
 * m_fake->service().script() before open(), because the screen's fetch goes out as soon as it is
 * pushed. Assertions read the list's panel, its cubit's emitted states and the requests the fake
 * service recorded.
 */
#include "core/helper/app_navigator.h"
#include "core/helper/localization.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/network/remote/apis/dio_helper.h"
#include "core/shared/widgets/custom_empty.h"
#include "core/shared/widgets/custom_error.h"
#include "core/shared/widgets/loading_widget.h"
#include "core/shared/widgets/navigator.h"
#include "core/shared/widgets/navigator_title_bar.h"
#include "core/shared/widgets/no_internet_screen.h"
#include "core/shared/widgets/toast_notice.h"
#include "features/home/presentation/controllers/home_cubit.h"
#include "features/home/presentation/screens/courses_screen.h"
#include "features/home/presentation/screens/home_screen.h"
#include "features/home/presentation/screens/lessons_screen.h"
#include "features/home/presentation/screens/profile_screen.h"
#include "features/home/presentation/screens/units_screen.h"
#include "features/home/presentation/screens/windows_video_screen.h"
#include "features/home/presentation/widgets/catalogue_card_delegate.h"
#include "features/home/presentation/widgets/catalogue_grid.h"
#include "features/home/presentation/widgets/catalogue_grid_model.h"
#include "features/home/presentation/widgets/catalogue_list.h"
#include "features/home/presentation/widgets/home_header.h"
#include "support/await_task.h"
#include "support/fake_connectivity_monitor.h"
#include "support/fake_service.h"
#include "support/test_state.h"
#include "support/test_window.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <functional>

// Every scripted body written with single quotes goes through TestState::json before it reaches
// the fake service as a reply body.
#define QJ(text) TestState::json(text)

using namespace std::chrono_literals;

namespace {

using Panel = CatalogueList::Panel;

// Each list screen as the tests open it: made over the demo data's first record of the parent
// kind, with the route its fetch goes to.
struct ScreenKind {
    // Builds a fresh screen on each call, so one ScreenKind can open the same kind of screen
    // again, as the duration test does once per locale.
    std::function<std::unique_ptr<CustomScaffold>()> make;
    QString route;  // scripted route name
    QString path;   // request path
};

// Any name other than home, courses or units falls through to the lessons screen over unit 101, so
// an unknown name opens lessons rather than failing.
ScreenKind screenKind(const QString& name) {
    // The home screen needs no parent record, so its maker takes no argument.
    if (name == QLatin1String("home")) {
        return {[] { return std::make_unique<HomeScreen>(); }, QStringLiteral("subjects/user"),
                QStringLiteral("/api/v1/subjects/user")};
    }
    if (name == QLatin1String("courses")) {
        return {[] {
                    SubjectModel subject;
                    subject.id = 1;
                    // This name is the title that offlineReplacesTheContentUnderTheTitleBar
                    // expects to see in the title bar.
                    subject.name = QStringLiteral("Maths");
                    return std::make_unique<CoursesScreen>(subject);
                },
                QStringLiteral("courses/user"), QStringLiteral("/api/v1/courses/user")};
    }
    if (name == QLatin1String("units")) {
        return {[] {
                    CourseModel course;
                    // Course 11 is what puts 11 at the end of the units path below; the id and the
                    // path must change together.
                    course.id = JsonNumber(qint64(11));
                    course.name = QStringLiteral("Algebra");
                    return std::make_unique<UnitsScreen>(course);
                },
                QStringLiteral("units/course"), QStringLiteral("/api/v1/units/course/11")};
    }
    return {[] {
                UnitModel unit;
                // Unit 101 likewise gives the lessons path, which
                // openingALessonReportsOnlyWhenProgressIsFalse counts requests to.
                unit.id = JsonNumber(qint64(101));
                unit.name = QStringLiteral("Equations");
                return std::make_unique<LessonsScreen>(unit);
            },
            QStringLiteral("lessons/unit"), QStringLiteral("/api/v1/lessons/unit/101")};
}

}  // namespace

// Registers ScriptedReply with the meta-type system so QFETCH can read it from a data row, as the
// reload test's failure column needs.
Q_DECLARE_METATYPE(ScriptedReply)

// The home, courses, units and lessons screens in a real navigator and toast host, against the
// fake service, with a fake connectivity monitor.
class CatalogueScreensTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once for the whole run; each test builds its own client and window in start().
    void initTestCase() { TestState::prepareApplication(); }
    // Runs after every test and is also called directly inside aDurationReadsInItsOwnDirection
    // between its two locales, so for that test it runs twice.
    void cleanup() {
        m_window.reset();
        // Requests that screens left in flight (a list opened last) come back before the service
        // and the client go, so their coroutines finish and free themselves.
        QTest::qWait(300);
        FakeConnectivityMonitor::uninstall();
        m_fake.reset();
        TestState::reset();
        // Undoes the direction start() set for a right-to-left locale, so the next test begins
        // left to right.
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // Each row pairs a locale with the heading the home list must show in it.
    void homeFillsRowsFromTheStartSide_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("heading");
        QTest::newRow("Arabic, right to left") << "ar_EG" << QString::fromUtf8("المواد");
        QTest::newRow("English, left to right") << "en_US"
                                                << "Subjects";
    }
    // Three subjects in a two-column grid: the cards sit on the start side in either direction,
    // the spare cell is inert, an unnamed subject has no accessible text and still opens.
    void homeFillsRowsFromTheStartSide() {
        QFETCH(QString, locale);
        QFETCH(QString, heading);
        start(locale);
        script(QStringLiteral("subjects/user"),
               QJ("{'data':[{'id':1,'name':'One'},{'id':2,'name':'Two'},{'id':3}]}"));
        CatalogueList* list = open(screenKind(QStringLiteral("home")));
        QVERIFY(list);
        QTRY_COMPARE(list->panel(), Panel::List);
        QCOMPARE(heading_of(list), heading);

        CatalogueGrid* grid = list->grid();
        // Three records over two columns need two rows, the second holding only record 2.
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(grid->model()->columnCount(), 2);
        // Half the viewport width splits the start side from the end side; in right to left the
        // start side is the right half.
        const int middle = grid->viewport()->width() / 2;
        const bool rightToLeft = locale.startsWith(QLatin1String("ar"));
        // The first record and the lone one of the last row sit on the start side.
        for (const qsizetype record : {0, 2}) {
            const QRect card = grid->cardRect(record);
            QVERIFY2(rightToLeft ? card.left() > middle : card.right() < middle,
                     qPrintable(QStringLiteral("card %1 at %2").arg(record).arg(card.left())));
        }
        // Record 2 wraps onto the second row, below record 0.
        QVERIFY(grid->cardRect(2).top() > grid->cardRect(0).bottom());
        // Row 1, column 1 would be record 3 of 3, which does not exist, so the cell carries no
        // flags and cannot be selected or clicked.
        QCOMPARE(grid->model()->flags(grid->model()->index(1, 1)), Qt::NoItemFlags);
        // Names for assistive technology; a subject without a name is a blank card.
        QCOMPARE(grid->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("One"));
        // Row 1, column 0 is record 2, the subject scripted without a name.
        QCOMPARE(grid->model()->index(1, 0).data(Qt::AccessibleTextRole).toString(), QString());

        // A blank card still opens its subject's courses.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cardRect(2).center());
        // The opened courses screen is for the subject with id 3, the one without a name.
        QTRY_VERIFY(qobject_cast<CoursesScreen*>(m_navigator->currentScreen()));
        QCOMPARE(qobject_cast<CoursesScreen*>(m_navigator->currentScreen())->subject().id,
                 std::optional<qint64>(3));
    }

    // Each row names a screen, a locale and the heading that screen must show in it.
    void headingFollowsTheLanguage_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("heading");
        QTest::newRow("courses ar") << "courses"
                                    << "ar_EG" << QString::fromUtf8("الدورات");
        QTest::newRow("courses en") << "courses"
                                    << "en_US"
                                    << "Courses";
        QTest::newRow("units ar") << "units"
                                  << "ar_EG" << QString::fromUtf8("الوحدات");
        QTest::newRow("units en") << "units"
                                  << "en_US"
                                  << "Units";
        QTest::newRow("lessons ar") << "lessons"
                                    << "ar_EG" << QString::fromUtf8("الدروس");
        QTest::newRow("lessons en") << "lessons"
                                    << "en_US"
                                    << "Lessons";
    }
    // Nothing is scripted, so the service's default data answers; a non-empty grid shows the fetch
    // came back.
    void headingFollowsTheLanguage() {
        QFETCH(QString, screen);
        QFETCH(QString, locale);
        QFETCH(QString, heading);
        start(locale);
        CatalogueList* list = open(screenKind(screen));
        QVERIFY(list);
        QTRY_COMPARE(list->panel(), Panel::List);
        QCOMPARE(heading_of(list), heading);
        QVERIFY(list->grid()->gridModel()->recordCount() > 0);
    }

    // A duration the service writes in Arabic ("9 دقائق") reads right to left, its number first,
    // in both display languages: the card looks the same in both. Its spoken name joins the name
    // and the duration with the display language's comma.
    void aDurationReadsInItsOwnDirection() {
        // One grab of the first card per locale, compared at the end to show the card renders the
        // same in both.
        QMap<QString, QImage> cards;
        for (const QString& locale : {QStringLiteral("ar_EG"), QStringLiteral("en_US")}) {
            start(locale);
            script(QStringLiteral("lessons/unit"),
                   QJ("{'data':[{'id':1,'name':'مقدمة','formatted_period':'9 دقائق',"
                      "'progress':true}]}"));
            CatalogueList* list = open(screenKind(QStringLiteral("lessons")));
            QVERIFY(list);
            QTRY_COMPARE(list->panel(), Panel::List);
            CatalogueGrid* grid = list->grid();
            // The display language picks the separator in the spoken name: the Arabic comma for
            // ar_EG, the ASCII comma otherwise, so in en_US the expected text is the name, ",",
            // then " 9 دقائق".
            const QString comma = locale.startsWith(QLatin1String("ar")) ? QString::fromUtf8("،")
                                                                         : QStringLiteral(",");
            QCOMPARE(grid->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
                     QString::fromUtf8("مقدمة") + comma + QString::fromUtf8(" 9 دقائق"));
            // The grab must be taken before cleanup() destroys the window.
            cards.insert(locale, grid->viewport()->grab(grid->cardRect(0)).toImage());
            // Tears down this locale's service, client and window so the next pass's start()
            // begins fresh.
            cleanup();
        }
        QVERIFY(!cards.first().isNull());
        // Equal images in both locales show the duration's direction does not follow the display
        // language.
        QCOMPARE(cards.value(QStringLiteral("ar_EG")), cards.value(QStringLiteral("en_US")));
    }

    // Only courses swaps its body for the empty panel; the other three keep their heading and an
    // empty grid.
    void emptyListShowsThePanelOnlyOnCourses_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("emptyPanel");
        QTest::newRow("home: heading and empty grid") << "home" << false;
        QTest::newRow("courses: empty panel alone") << "courses" << true;
        QTest::newRow("units: heading and empty grid") << "units" << false;
        QTest::newRow("lessons: heading and empty grid") << "lessons" << false;
    }
    void emptyListShowsThePanelOnlyOnCourses() {
        QFETCH(QString, screen);
        QFETCH(bool, emptyPanel);
        start();
        const ScreenKind kind = screenKind(screen);
        script(kind.route, QJ("{'data':[]}"));
        CatalogueList* list = open(kind);
        QVERIFY(list);
        // Waits for either end panel, so the next compare reports which one was chosen instead of
        // timing out.
        QTRY_VERIFY(list->panel() == Panel::List || list->panel() == Panel::Empty);
        QCOMPARE(list->panel(), emptyPanel ? Panel::Empty : Panel::List);
        // The body is the empty panel exactly when the row expects it.
        QCOMPARE(qobject_cast<CustomEmpty*>(list->body()) != nullptr, emptyPanel);
        QCOMPARE(list->findChild<QLabel*>(QStringLiteral("catalogueHeading")) != nullptr,
                 !emptyPanel);
        if (!emptyPanel) {
            // With no records the grid has zero rows, not one blank row.
            QCOMPARE(list->grid()->model()->rowCount(), 0);
        }
    }

    // A failed list (refused, or a service that stalls until the client's bound ends the wait)
    // shows the error panel and one toast with its message; a tap on the panel, once the service
    // answers, shows loading and then the list.
    void reloadFromTheErrorPanelShowsLoadingThenTheList_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<ScriptedReply>("failure");
        QTest::addColumn<QString>("message");  // a localisation key, or the service's own text
        // Records the default data gives after the retry: 3 units for course 11 and 4 home
        // subjects.
        QTest::addColumn<int>("records");
        QTest::newRow("units: 404")
            << "units" << FakeService::answer(404, QJ("{'message':'gone'}")) << "gone" << 3;
        // The service accepts the request and never replies, so only the client's receive bound
        // ends it.
        ScriptedReply unanswered;
        unanswered.neverAnswer = true;
        QTest::newRow("home: accepted and never answered")
            << "home" << unanswered << "failure.dio.receive_timeout" << 4;
        ScriptedReply stalled;  // the real list's headers, then nothing
        stalled.stallAfterHeaders = true;
        QTest::newRow("home: headers sent, body stalled")
            << "home" << stalled << "failure.dio.receive_timeout" << 4;
    }
    void reloadFromTheErrorPanelShowsLoadingThenTheList() {
        QFETCH(QString, screen);
        QFETCH(ScriptedReply, failure);
        QFETCH(QString, message);
        QFETCH(int, records);
        start();
        // Shortens both client bounds to 1500 ms so the two stalled rows reach their failure well
        // inside the 10000 ms wait below.
        DioHelper::setBoundsForTests(1500ms, 1500ms);
        const ScreenKind kind = screenKind(screen);
        m_fake->service().script(kind.route, failure);
        CatalogueList* list = open(kind);
        QVERIFY(list);
        QTRY_COMPARE_WITH_TIMEOUT(list->panel(), Panel::Error, 10000);
        QVERIFY(qobject_cast<CustomError*>(list->body()));
        QCOMPARE(m_window->notices().size(), 1);
        // A message with a dot is taken as a localisation key and translated; "gone" has none and
        // is compared as the service's own text.
        QCOMPARE(m_window->notices().first()->message(),
                 message.contains(QLatin1Char('.')) ? Localization::text(message) : message);

        // Dropping the failure script lets the retry reach the default answer.
        m_fake->service().clearScripts();
        QList<Panel> panels;
        // Connected only after the error panel is up, so only the retry's states are recorded,
        // with the panel shown at each.
        connect(list->cubit(), &StateHolderBase::stateEmitted, this,
                [&panels, list] { panels << list->panel(); });
        QTest::mouseClick(list->body(), Qt::LeftButton);
        // The loading panel shows at once, before the answer.
        QCOMPARE(list->panel(), Panel::Loading);
        QVERIFY(qobject_cast<LoadingWidget*>(list->body()));
        QTRY_COMPARE(list->panel(), Panel::List);
        // Exactly two emissions: loading, then the list, with no second error in between.
        QCOMPARE(panels, (QList<Panel>{Panel::Loading, Panel::List}));
        // Two requests: the failed first fetch and the retry.
        QCOMPARE(m_fake->requestsTo(kind.path).size(), 2);
        QCOMPARE(list->grid()->gridModel()->recordCount(), records);
    }

    // The record column indexes the scripted list: 0 is id 7 with false, 1 is id 9 with true, 2 is
    // id 10 with no progress, 3 is id 8.0 with false; an empty path means no report is expected.
    void openingALessonReportsOnlyWhenProgressIsFalse_data() {
        QTest::addColumn<int>("record");
        QTest::addColumn<QString>("reportPath");
        QTest::newRow("false: one report") << 0 << "/api/v1/lessons/progress/7";
        QTest::newRow("true: none") << 1 << "";
        QTest::newRow("absent: none") << 2 << "";
        // The id written as 8.0 in the JSON keeps its fraction in the request path.
        QTest::newRow("false with a real id: its fraction is kept")
            << 3 << "/api/v1/lessons/progress/8.0";
    }
    void openingALessonReportsOnlyWhenProgressIsFalse() {
        QFETCH(int, record);
        QFETCH(QString, reportPath);
        start();
        script(QStringLiteral("lessons/unit"),
               QJ("{'data':[{'id':7,'name':'Seven','progress':false},"
                  "{'id':9,'name':'Nine','progress':true},{'id':10,'name':'Ten'},"
                  "{'id':8.0,'name':'Eight','progress':false}]}"));
        // Every progress report gets a 200 answer carrying a message.
        script(QStringLiteral("lessons/progress"), QJ("{'message':'ok'}"));
        CatalogueList* list = open(screenKind(QStringLiteral("lessons")));
        QVERIFY(list);
        QTRY_COMPARE(list->panel(), Panel::List);
        QList<HomeState> states;
        QList<Panel> panels;
        // Connected after the list has loaded, so only states caused by the tap are recorded;
        // states and panels are captured by reference.
        connect(list->cubit(), &StateHolderBase::stateEmitted, this, [&, list] {
            states << list->cubit()->state();
            panels << list->panel();
        });

        tapCard(list->grid(), record);
        auto* video = qobject_cast<WindowsVideoScreen*>(m_navigator->currentScreen());
        QVERIFY(video);
        QCOMPARE(video->lesson().name, list->cubit()->lessons().at(record).name);
        // For a true or absent flag, waits 200 ms, then checks no report went out and the cubit
        // emitted nothing.
        if (reportPath.isEmpty()) {
            QTest::qWait(200);
            QCOMPARE(progressReports(), 0);
            QVERIFY(states.isEmpty());
            return;
        }
        // A report emits LessonProgressLoading and then SubjectSuccess, in that order.
        QTRY_COMPARE(states, (QList<HomeState>{HomeState::LessonProgressLoading,
                                               HomeState::SubjectSuccess}));
        QCOMPARE(m_fake->requestsTo(reportPath).size(), 1);
        QCOMPARE(progressReports(), 1);
        // The list stays under the video screen through every state of the report.
        QCOMPARE(panels, (QList<Panel>{Panel::List, Panel::List}));

        // Back and open it again: the flag in the list is still false, so it is reported again.
        AppNavigator::pop();
        // The list's parent widget is the units screen's scaffold, which comes back on top once
        // the video screen is popped.
        QTRY_COMPARE(m_navigator->currentScreen(), list->parentWidget());
        tapCard(list->grid(), record);
        QTRY_COMPARE(m_fake->requestsTo(reportPath).size(), 2);
        // Coming back did not fetch the unit's lessons again, which is why the flag is still the
        // one first loaded.
        QCOMPARE(m_fake->requestsTo(QStringLiteral("/api/v1/lessons/unit/101")).size(), 1);
    }

    // A 422 on the report ends in LessonProgressError with a toast carrying the service's message,
    // while the list keeps its panel and the video screen stays on top.
    void aRejectedReportLeavesTheListAndTheVideo() {
        start();
        script(QStringLiteral("lessons/unit"),
               QJ("{'data':[{'id':7,'name':'Seven','progress':false}]}"));
        m_fake->service().script(QStringLiteral("lessons/progress"),
                                 FakeService::answer(422, QJ("{'message':'not now'}")));
        CatalogueList* list = open(screenKind(QStringLiteral("lessons")));
        QVERIFY(list);
        QTRY_COMPARE(list->panel(), Panel::List);
        tapCard(list->grid(), 0);
        QTRY_COMPARE(list->cubit()->state(), HomeState::LessonProgressError);
        // Only the report's own notice: the video screen's fetch has notices of its own.
        int reportNotices = 0;
        // Counts only toasts whose text is the report's message.
        for (ToastNotice* notice : m_window->notices()) {
            reportNotices += notice->message() == QStringLiteral("not now") ? 1 : 0;
        }
        QCOMPARE(reportNotices, 1);
        QCOMPARE(list->panel(), Panel::List);
        QVERIFY(qobject_cast<WindowsVideoScreen*>(m_navigator->currentScreen()));
    }

    // Going offline destroys the list and its cubit and shows the no-internet screen under the
    // still-visible title bar; coming back online builds a new list that fetches again.
    void offlineReplacesTheContentUnderTheTitleBar() {
        start();
        CatalogueList* list = open(screenKind(QStringLiteral("courses")));
        QVERIFY(list);
        QTRY_COMPARE(list->panel(), Panel::List);
        auto* screen = qobject_cast<CoursesScreen*>(m_navigator->currentScreen());
        const QString coursesPath = QStringLiteral("/api/v1/courses/user");
        QCOMPARE(m_fake->requestsTo(coursesPath).size(), 1);
        QPointer<CatalogueList> before = list;
        QPointer<HomeCubit> holder = list->cubit();

        // An empty report means no connection; the list is gone synchronously, which the next line
        // checks without waiting.
        FakeConnectivityMonitor::latest()->report({});
        QVERIFY(before.isNull());
        QTRY_VERIFY(holder.isNull());  // closed and let go
        QVERIFY(screen->noInternetScreen());
        QVERIFY(screen->noInternetScreen()->isVisible());
        auto* bar = screen->parentWidget()->findChild<NavigatorTitleBar*>();
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("navigatorTitle"))->text(),
                 QStringLiteral("Maths"));

        // A report holding Wireless counts as online even though None is listed with it.
        FakeConnectivityMonitor::latest()->report({ConnectionKind::Wireless, ConnectionKind::None});
        auto* again = qobject_cast<CatalogueList*>(screen->content());
        QVERIFY(again);
        // The new list is in Loading at once, and its fetch makes two courses requests in all.
        QCOMPARE(again->panel(), Panel::Loading);
        QVERIFY(!screen->noInternetScreen());
        QTRY_COMPARE(again->panel(), Panel::List);
        QCOMPARE(m_fake->requestsTo(coursesPath).size(), 2);
    }

    void aResultArrivingOfflineIsDropped() {
        start();
        ScriptedReply slow;
        // The one-second delay keeps the units fetch in flight when connectivity drops.
        slow.delay = std::chrono::milliseconds(1000);
        m_fake->service().script(QStringLiteral("units/course"), slow);
        CatalogueList* list = open(screenKind(QStringLiteral("units")));
        QVERIFY(list);
        // Checked without waiting, since the scripted delay still holds the answer back.
        QCOMPARE(list->panel(), Panel::Loading);
        QPointer<HomeCubit> holder = list->cubit();
        FakeConnectivityMonitor::latest()->report({ConnectionKind::None});
        QTRY_VERIFY(holder.isNull());  // its read aborted, it goes at once
        // No toast: the aborted read surfaces no failure.
        QVERIFY(m_window->notices().isEmpty());
        QVERIFY(qobject_cast<UnitsScreen*>(m_navigator->currentScreen())->noInternetScreen());
    }

    void homeHeaderGreetsAndOpensTheProfile() {
        // "Layan Ahmad" gives the initials LA, the first letters of its two words.
        start(QStringLiteral("en_US"), QStringLiteral("Layan Ahmad"));
        ScriptedReply slow;
        slow.delay = std::chrono::milliseconds(1000);
        // The delay keeps the list loading long enough to check the header is already built.
        m_fake->service().script(QStringLiteral("subjects/user"), slow);
        CatalogueList* list = open(screenKind(QStringLiteral("home")));
        QVERIFY(list);
        auto* header = qobject_cast<HomeHeader*>(list->header());
        QVERIFY(header);
        QCOMPARE(header->initials(), QStringLiteral("LA"));
        // The greeting breaks the line after the comma.
        QCOMPARE(header->greeting(), QStringLiteral("Welcome, \nLayan Ahmad"));
        // Shown in the loading state already, and kept below by the list.
        QCOMPARE(list->panel(), Panel::Loading);
        QTRY_COMPARE(list->panel(), Panel::List);
        QVERIFY(header->isVisible());

        // The profile opens three ways: a click, Space with the header focused, and the accessible
        // press action.
        QTest::mouseClick(header, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<ProfileScreen*>(m_navigator->currentScreen()));
        AppNavigator::pop();
        QTRY_COMPARE(m_navigator->currentScreen(), list->parentWidget());
        // From the keyboard too.
        header->setFocus();
        QTest::keyClick(header, Qt::Key_Space);
        QTRY_VERIFY(qobject_cast<ProfileScreen*>(m_navigator->currentScreen()));
        AppNavigator::pop();
        QTRY_COMPARE(m_navigator->currentScreen(), list->parentWidget());
        // And for assistive technology: a button named by what it opens and the greeting, whose
        // press opens it.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(header);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::Button);
        // The accessible name joins "Open profile" with the greeting, without the line break.
        QCOMPARE(face->text(QAccessible::Name),
                 QStringLiteral("Open profile, Welcome, Layan Ahmad"));
        QVERIFY(face->actionInterface());
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(qobject_cast<ProfileScreen*>(m_navigator->currentScreen()));
        // Three trips to the profile and back never fetch the subjects again.
        QCOMPARE(m_fake->requestsTo(QStringLiteral("/api/v1/subjects/user")).size(), 1);
    }

    void cardsOpenFromTheKeyboard_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    // The units list uses the default data, so record 1 exists to move to.
    void cardsOpenFromTheKeyboard() {
        QFETCH(int, key);
        start();
        CatalogueList* list = open(screenKind(QStringLiteral("units")));
        QVERIFY(list);
        QTRY_COMPARE(list->panel(), Panel::List);
        CatalogueGrid* grid = list->grid();
        // The pushed screen's focus reaches the grid once the list is there.
        QTRY_VERIFY(grid->hasFocus());
        // Tab never rests on something that shows no focus: the grid is the screen's only
        // control, so Tab goes to the title bar's back control and from there back to the grid.
        QTest::keyClick(grid, Qt::Key_Tab);
        auto* back = qobject_cast<QToolButton*>(QApplication::focusWidget());
        QVERIFY(back != nullptr && back->objectName() == QLatin1String("navigatorBack"));
        QTest::keyClick(back, Qt::Key_Tab);
        QVERIFY(grid->hasFocus());
        // Start side first, then the next card in reading order.
        QTest::keyClick(grid, Qt::Key_Right);
        // In en_US, Right from the first card moves to record 1.
        QCOMPARE(grid->gridModel()->recordAt(grid->currentIndex()), 1);
        // The key column is stored as an int and turned back into a Qt::Key here.
        QTest::keyClick(grid, Qt::Key(key));
        QTRY_VERIFY(qobject_cast<LessonsScreen*>(m_navigator->currentScreen()));
        QCOMPARE(qobject_cast<LessonsScreen*>(m_navigator->currentScreen())->unit().name,
                 list->cubit()->units().at(1).name);
    }

    // towardsNext is the arrow that moves to the next card in each direction: Left in right to
    // left, Right in left to right.
    void altWithAnArrowLeavesTheCurrentCard_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("towardsNext");
        QTest::newRow("Arabic, right to left") << "ar_EG" << int(Qt::Key_Left);
        QTest::newRow("English, left to right") << "en_US" << int(Qt::Key_Right);
    }
    void altWithAnArrowLeavesTheCurrentCard() {
        QFETCH(QString, locale);
        QFETCH(int, towardsNext);
        start(locale);
        script(QStringLiteral("subjects/user"),
               QJ("{'data':[{'id':1,'name':'One'},{'id':2,'name':'Two'},{'id':3,'name':'Three'},"
                  "{'id':4,'name':'Four'}]}"));
        // The first screen: nothing to go back to, so the keys reach the grid.
        auto home = std::make_unique<HomeScreen>();
        HomeScreen* shown = home.get();
        // Making the home screen the only route leaves no back target, which routeCount() of 1
        // later confirms.
        AppNavigator::remove(std::move(home));
        QTRY_COMPARE(m_navigator->currentScreen(), shown);
        auto* list = qobject_cast<CatalogueList*>(shown->content());
        QVERIFY(list);
        QTRY_COMPARE(list->panel(), Panel::List);
        CatalogueGrid* grid = list->grid();
        grid->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(grid->hasFocus());
        QTest::keyClick(grid, Qt::Key(towardsNext));
        QCOMPARE(grid->gridModel()->recordAt(grid->currentIndex()), 1);
        // Alt with any of the four arrows leaves the current card on record 1 and does not
        // navigate back.
        for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
            QTest::keyClick(grid, key, Qt::AltModifier);
            QCOMPARE(grid->gridModel()->recordAt(grid->currentIndex()), 1);
        }
        QCOMPARE(m_navigator->currentScreen(), shown);
        QCOMPARE(m_navigator->routeCount(), 1);
        // A plain arrow still moves.
        QTest::keyClick(grid, Qt::Key_Down);
        // With two columns, Down from record 1 lands on record 3.
        QCOMPARE(grid->gridModel()->recordAt(grid->currentIndex()), 3);
    }

    // Loads 10000 lessons and checks the card delegate paints only about a viewport's worth of
    // rows, before and after a jump to the end.
    void onlyTheRowsInViewArePainted() {
        start();
        QByteArray body = "{\"data\":[";
        const int count = 10000;
        for (int i = 0; i < count; ++i) {
            body += QStringLiteral("%1{\"id\":%2,\"name\":\"Lesson %2\",\"progress\":true}")
                        .arg(i == 0 ? "" : ",")
                        .arg(i)
                        .toUtf8();
        }
        body += "]}";
        script(QStringLiteral("lessons/unit"), body);
        CatalogueList* list = open(screenKind(QStringLiteral("lessons")));
        QVERIFY(list);
        QTRY_COMPARE(list->panel(), Panel::List);
        CatalogueGrid* grid = list->grid();
        QCOMPARE(grid->model()->rowCount(), count);
        QTRY_VERIFY(!grid->cardDelegate()->paintedRecords().isEmpty());
        // Held by reference, so the check after the scroll reads the delegate's set as it is then.
        const auto& painted = grid->cardDelegate()->paintedRecords();
        // Rows that fit in the viewport, plus two for rows cut off at the top and bottom.
        const int visible = grid->viewport()->height() / grid->rowHeight(0) + 2;
        QVERIFY2(painted.size() <= visible, qPrintable(QString::number(painted.size())));

        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        QTRY_VERIFY(grid->cardDelegate()->paintedRecords().contains(count - 1));
        // Even after crossing all 10000 rows, the painted set stays within twice the visible
        // count, so the rows scrolled past were not painted.
        QVERIFY2(painted.size() <= 2 * visible, qPrintable(QString::number(painted.size())));
    }

private:
    // The locale's first two letters become the language setting, and the name feeds the home
    // header.
    void start(const QString& locale = QStringLiteral("en_US"),
               const QString& name = QStringLiteral("Layan")) {
        m_fake = std::make_unique<FakeService>();
        const QByteArray settings =
            QStringLiteral(
                "{\"lang\":\"%1\",\"first_use\":false,\"locale\":\"%2\",\"name\":\"%3\"}")
                .arg(locale.left(2), locale, name)
                .toUtf8();
        TestState::startClient(m_fake->baseUrl(), settings);
        // The saved token is one the fake service issued for its own username, so the client's
        // requests carry it.
        awaitTask(CacheHelper::save(QStringLiteral("token"),
                                    m_fake->service().issueToken(FakeService::kUsername)));
        // The direction follows the localisation loaded from these settings, so Arabic lays out
        // right to left.
        QGuiApplication::setLayoutDirection(Localization::isRightToLeft() ? Qt::RightToLeft
                                                                          : Qt::LeftToRight);
        // Starts online with a wired connection, so screens fetch as soon as they open.
        FakeConnectivityMonitor::install({ConnectionKind::Wired});
        m_window = std::make_unique<TestWindow>();
        m_navigator = m_window->navigator();
    }

    // Answers the route with a 200 and the given body.
    void script(const QString& route, const QByteArray& body) {
        m_fake->service().script(route, FakeService::answer(200, body));
    }

    // Opens the screen over a plain first screen, so it has its title bar, and gives its list.
    CatalogueList* open(const ScreenKind& kind) {
        // Pushes a plain first route only when the navigator is empty, so the opened screen always
        // has something to go back to.
        if (m_navigator->routeCount() == 0) {
            AppNavigator::remove(std::make_unique<QWidget>());
        }
        std::unique_ptr<CustomScaffold> screen = kind.make();
        CustomScaffold* shown = screen.get();
        AppNavigator::push(std::move(screen));
        // Returns null if the screen never reaches the top; every caller checks that with QVERIFY.
        if (!QTest::qWaitFor([&] { return m_navigator->currentScreen() == shown; })) {
            return nullptr;
        }
        QTest::qWait(Navigator::kSlideMs + 50);  // settled, so taps land where the cards are
        // Null if the content is not a CatalogueList.
        return qobject_cast<CatalogueList*>(shown->content());
    }

    // Returns an empty string when there is no heading label, as when courses shows the empty
    // panel.
    static QString heading_of(CatalogueList* list) {
        auto* label = list->findChild<QLabel*>(QStringLiteral("catalogueHeading"));
        return label != nullptr ? label->text() : QString();
    }

    // QVERIFY in this void helper returns only from the helper, so callers check the current
    // screen again themselves.
    void tapCard(CatalogueGrid* grid, qsizetype record) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cardRect(record).center());
        QVERIFY(QTest::qWaitFor(
            [&] { return qobject_cast<WindowsVideoScreen*>(m_navigator->currentScreen()); }));
    }

    // Counts every progress report, whatever its lesson id.
    int progressReports() const {
        int reports = 0;
        for (const SeenRequest& request : m_fake->service().seenRequests()) {
            // The bool adds 0 or 1.
            reports += request.path.startsWith(QLatin1String("/api/v1/lessons/progress/"));
        }
        return reports;
    }

    // Made in start(), and reset in cleanup() only after the window and the wait for requests
    // still in flight.
    std::unique_ptr<FakeService> m_fake;
    std::unique_ptr<TestWindow> m_window;
    Navigator* m_navigator = nullptr;
};

// Builds the application and runs each private slot in turn; the moc include is needed because the
// Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(CatalogueScreensTest)
#include "catalogue_screens_test.moc"
