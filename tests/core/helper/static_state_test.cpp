/*
 * Checks that StaticState::resetAll() returns each registered piece of program-wide state to how a
 * fresh program has it. Each StaticCase in the table pairs an action that changes one piece of
 * state with a check that it is unchanged. One test requires the table's names to match
 * StaticState::names() exactly. A data-driven test then runs, for each name, reset, check clean,
 * dirty, check changed, reset, check clean again. Widgets the dirty actions hand to services live
 * in kept() until cleanup() clears it, which happens after TestState::reset(), so no service is
 * left pointing at a destroyed widget during a check.
 */
#include "core/helper/static_state.h"
#include "app_routes.h"
#include "core/helper/app_locales.h"
#include "core/helper/app_navigator.h"
#include "core/helper/app_toast.h"
#include "core/helper/connectivity_monitor.h"
#include "core/helper/keyboard_use.h"
#include "core/helper/localization.h"
#include "core/media/lesson_playback.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/network/local/database/hive_service.h"
#include "core/network/remote/apis/dio_helper.h"
#include "core/network/remote/apis/service_contact.h"
#include "core/network/remote/apis/session_notice.h"
#include "core/shared/widgets/image_cache.h"
#include "core/shared/widgets/loading_widget.h"
#include "core/shared/widgets/navigator.h"
#include "core/shared/widgets/skeleton.h"
#include "core/shared/widgets/toast_host.h"
#include "core/style/app_size.h"
#include "features/home/data/repo/lesson_downloads.h"
#include "features/home/data/repo/progress_outbox.h"
#include "features/home/presentation/controllers/resume_offer.h"
#include "features/repositories.h"
#include "support/await_task.h"
#include "support/fake_connectivity_monitor.h"
#include "support/scripted_home_repo.h"
#include "support/test_state.h"

#include <QAbstractNetworkCache>
#include <QNetworkAccessManager>
#include <QNetworkCacheMetaData>
#include <QTest>
#include <functional>
#include <stdexcept>
#include <vector>

// Shorthand so the JSON text in the table rows stays on one line.
#define QJ(text) TestState::json(text)

namespace {

// Used only as a cache key: the ImageCache case inserts an entry under it and its check looks the
// entry up, so nothing is ever fetched from this address.
const QUrl kPicture(QStringLiteral("https://127.0.0.1:1/storage/picture.png"));

// Widgets a dirtied service points at; they outlive the check that follows.
std::vector<std::unique_ptr<QWidget>>& kept() {
    // Built on first use. cleanup() empties it after each test function, so widgets never carry
    // over from one row to the next.
    static std::vector<std::unique_ptr<QWidget>> widgets;
    return widgets;
}

// Moves ownership into kept() and returns the raw pointer for attach-style calls. The pointer
// stays valid until cleanup() clears the vector.
template <typename T>
T* keep(std::unique_ptr<T> widget) {
    T* raw = widget.get();
    kept().push_back(std::move(widget));
    return raw;
}

// Whether the session-expired notice reaches a receiver connected by `dirty`.
bool& noticeHeard() {
    // Shared by the SessionNotice and ServiceContact cases. Each check sets it to false before
    // raising its signal, so a true value left over from an earlier check cannot mislead it.
    static bool heard = false;
    return heard;
}

// True only if raising the expired notice leaves the flag false, that is, resetAll() removed the
// receiver that the dirty action connected.
bool noticeReachesNobody() {
    noticeHeard() = false;
    SessionNotice::instance().raiseExpired();
    return !noticeHeard();
}

// Whether the expired notice asks for a route, with a navigator attached for the check alone.
bool noticeLeadsNowhere() {
    // A stack navigator and a recording route table: if the expired notice leads to any route, the
    // table runs and sets asked.
    Navigator navigator;
    bool asked = false;
    AppNavigator::attach(&navigator);
    AppNavigator::setRouteTable([&asked](const AppRoute&) {
        asked = true;
        return std::unique_ptr<QWidget>();
    });
    SessionNotice::instance().raiseExpired();
    // Must run before navigator goes out of scope, or AppNavigator would keep a pointer to the
    // destroyed local.
    AppNavigator::resetForTests();
    return !asked;
}

// The clean state is the one in which context() throws std::logic_error. Any navigator left
// attached makes it return normally.
bool noNavigator() {
    try {
        AppNavigator::context();
        return false;
    } catch (const std::logic_error&) {
        return true;
    }
}

// One piece of program-wide state: how a test or a run leaves it changed, and how it looks
// unstarted.
struct StaticCase {
    // Must match the registered name exactly, because everyRegisteredStateHasACase compares the
    // two lists entry by entry after sorting.
    QString name;  // as registered with StaticState
    // Must make clean() false. If it does not, the row fails with "the case did not change it"
    // before resetAll() is ever tested.
    std::function<void()> dirty;
    // Runs several times per row, so it has to be repeatable and must not change the state it
    // inspects.
    std::function<bool()> clean;
};

const std::vector<StaticCase>& cases() {
    // Built once. Entry order does not matter, since the name lists are sorted before they are
    // compared.
    static const std::vector<StaticCase> table = {
        {"AppLocales", [] { TestState::startLocal(QJ("{'lang':'en'}")); },
         [] { return !AppLocales::currentIndex().has_value(); }},
        {"AppNavigator", [] { AppNavigator::attach(keep(std::make_unique<Navigator>())); },
         noNavigator},
        {"AppRoutes", [] { AppRoutes::install(); }, noticeLeadsNowhere},
        {"AppSize", [] { AppSize::setWindowSizeForTests(QSizeF(1280, 720)); },
         // Nothing is shown, so an unset size falls back to the design frame: scale 1:1.
         [] { return AppSize::getWidth(100) == 100 && AppSize::getHeight(100) == 100; }},
        {"AppToast", [] { AppToast::attach(keep(std::make_unique<ToastHost>())); },
         [] { return AppToast::host() == nullptr; }},
        {"CacheHelper", [] { TestState::startLocal(); },
         [] { return CacheHelper::sharedPreferences() == nullptr; }},
        {"ConnectivityMonitor", [] { FakeConnectivityMonitor::install({ConnectionKind::Wired}); },
         [] {
             // Clean when create() stops returning the fake that the dirty action installed.
             const std::unique_ptr<ConnectivityMonitor> monitor = ConnectivityMonitor::create();
             return dynamic_cast<FakeConnectivityMonitor*>(monitor.get()) == nullptr;
         }},
        {"DioHelper",
         [] {
             DioHelper::setBaseUrlForTests(QUrl(QStringLiteral("https://127.0.0.1:1/api/v1/")));
             DioHelper::init();
         },
         [] { return DioHelper::baseUrl().isEmpty(); }},
        {"LessonDownloads",
         [] {
             TestState::startLocal(QJ("{'id':7}"));
             // The call to current() is what opens the store. startLocal alone is not counted on
             // to do so.
             LessonDownloads::current();
         },
         [] { return !LessonDownloads::isOpen(); }},
        {"LessonPlayback",
         [] {
             // Only firstPause changes. Any value other than the default makes the check fail
             // until a reset.
             LessonPlayback::Schedule quick;
             quick.firstPause = std::chrono::milliseconds(5);
             LessonPlayback::setScheduleForTests(quick);
         },
         [] {
             // Compares against a default-constructed Schedule, so the default's actual value
             // never appears in the test.
             return LessonPlayback::schedule().firstPause == LessonPlayback::Schedule{}.firstPause;
         }},
        {"HiveService", [] { HiveService::init(); },
         [] { return HiveService::folder().isEmpty(); }},
        {"ImageCache",
         [] {
             // prepare() hands back a device to fill and insert() commits it, so the entry exists
             // only after both calls.
             QAbstractNetworkCache* cache = ImageCache::manager()->cache();
             QNetworkCacheMetaData meta;
             meta.setUrl(kPicture);
             meta.setSaveToDisk(true);
             QIODevice* data = cache->prepare(meta);
             data->write("picture");
             cache->insert(data);
         },
         [] { return !ImageCache::manager()->cache()->metaData(kPicture).isValid(); }},
        {"KeyboardUse",
         [] {
             KeyboardUse::install();
             // A Tab press on a kept widget, after install(), is what makes active() true.
             QTest::keyClick(keep(std::make_unique<QWidget>()), Qt::Key_Tab);
         },
         [] { return !KeyboardUse::active(); }},
        {"Localization",
         [] {
             TestState::startLocal();
             Localization::ready(QStringLiteral("ar_EG"));
         },
         [] { return Localization::systemLocaleName() == QLatin1String("en_US"); }},
        {"ProgressOutbox", [] { ProgressOutbox::start(); },
         [] { return !ProgressOutbox::listening(); }},
        {"ResumeOffer", [] { ResumeOffer::setShowForForTests(std::chrono::milliseconds(5)); },
         [] { return ResumeOffer::showFor() == std::chrono::seconds(10); }},
        {"Repositories",
         [] {
             // The auth factory returning nullptr is the change. The check requires home() to be
             // something other than ScriptedHomeRepo and auth() to be non-null again.
             Repositories::setHomeForTests([] { return std::make_shared<ScriptedHomeRepo>(); });
             Repositories::setAuthForTests([] { return nullptr; });
         },
         [] {
             return dynamic_cast<ScriptedHomeRepo*>(Repositories::home().get()) == nullptr &&
                    Repositories::auth() != nullptr;
         }},
        {"SessionNotice",
         [] {
             // Connected without a context object, so nothing in this test ever breaks the
             // connection. Only resetAll() can make noticeReachesNobody true again.
             QObject::connect(&SessionNotice::instance(), &SessionNotice::expired,
                              [] { noticeHeard() = true; });
         },
         noticeReachesNobody},
        {"ServiceContact",
         [] {
             // Reuses the noticeHeard flag, which its own check resets to false before raising
             // answered.
             QObject::connect(&ServiceContact::instance(), &ServiceContact::answered,
                              [] { noticeHeard() = true; });
         },
         [] {
             noticeHeard() = false;
             ServiceContact::instance().raiseAnswered();
             return !noticeHeard();
         }},
        {"Skeleton",
         [] {
             // Shown and exposed so the shimmer is actually watched. A QVERIFY failure inside this
             // void lambda returns from the lambda and fails the row.
             auto* placeholder = keep(std::make_unique<LoadingWidget>());
             placeholder->resize(100, 100);
             placeholder->show();
             QVERIFY(QTest::qWaitForWindowExposed(placeholder));
         },
         // A placeholder left on screen keeps the shimmer's clock running only while watched.
         [] { return !Skeleton::instance().running(); }},
    };
    return table;
}

// Linear search by name. It returns nullptr for an unknown name, which QVERIFY(entry) then
// reports.
const StaticCase* findCase(const QString& name) {
    for (const StaticCase& entry : cases()) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

// StaticState::resetAll() puts every piece of program-wide state back as the program found it,
// and nothing registers without a case here.
class StaticStateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    void cleanup() {
        // Reset runs while the kept widgets still exist, and the widgets are freed only
        // afterwards.
        TestState::reset();
        kept().clear();
    }

    // Fails both when state is registered without a case here and when a case names something that
    // is no longer registered.
    void everyRegisteredStateHasACase() {
        QStringList registered = StaticState::names();
        QStringList known;
        for (const StaticCase& entry : cases()) {
            known << entry.name;
        }
        registered.sort();
        known.sort();
        QCOMPARE(registered, known);
    }

    void resetAllPutsEachStateBack_data() {
        QTest::addColumn<QString>("name");
        for (const StaticCase& entry : cases()) {
            // The row is named after the state, so a failure report says which state leaked.
            QTest::newRow(qPrintable(entry.name)) << entry.name;
        }
    }
    void resetAllPutsEachStateBack() {
        QFETCH(QString, name);
        const StaticCase* entry = findCase(name);
        QVERIFY(entry);
        // Resets first, because earlier rows or test functions may have left this state changed.
        StaticState::resetAll();
        QVERIFY2(entry->clean(), "not clean before the case");
        entry->dirty();
        QVERIFY2(!entry->clean(), "the case did not change it");
        StaticState::resetAll();
        QVERIFY2(entry->clean(), "resetAll left it changed");
    }

    // A second resetAll() on already clean state must not change anything. Every entry is checked,
    // not only those dirtied earlier.
    void resettingTwiceIsHarmless() {
        StaticState::resetAll();
        StaticState::resetAll();
        for (const StaticCase& entry : cases()) {
            QVERIFY2(entry.clean(), qPrintable(entry.name));
        }
    }
};

QTEST_MAIN(StaticStateTest)
#include "static_state_test.moc"
