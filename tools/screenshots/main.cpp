// Renders each screen of the program at a fixed window size, in both locales, into PNG files:
//   orvane-screenshots OUTPUT_DIR [video-faults]
// With "video-faults" only the lesson video over a failing network is shot: a slow stream, a cut
// stream that comes back, and one that never does, then Try again.
// It runs offscreen with a scratch settings folder, so it never touches the user's settings.
// Later screens add a shot to shootLocale().

#include "core/desktop/window_geometry.h"
#include "core/helper/app_locales.h"
#include "core/helper/app_navigator.h"
#include "core/helper/app_toast.h"
#include "core/helper/connectivity_monitor.h"
#include "core/helper/localization.h"
#include "core/media/lesson_playback.h"
#include "core/media/media_facility.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/network/remote/apis/dio_helper.h"
#include "core/shared/dialogs/custom_dialog.h"
#include "core/shared/widgets/circular_progress.h"
#include "core/shared/widgets/custom_button.h"
#include "core/shared/widgets/custom_error.h"
#include "core/shared/widgets/custom_field_text.h"
#include "core/shared/widgets/navigator.h"
#include "core/shared/widgets/page_controller.h"
#include "core/style/app_colors.h"
#include "core/style/app_size.h"
#include "core/style/app_theme.h"
#include "features/auth/presentation/controllers/auth_cubit.h"
#include "features/auth/presentation/screens/sign_in/forms/sign_in_form.h"
#include "features/auth/presentation/screens/sign_in/screens/sign_in_screen.h"
#include "features/home/data/repo/lesson_downloads.h"
#include "features/home/presentation/controllers/home_cubit.h"
#include "features/home/presentation/dialogs/logout_dialog.h"
#include "features/home/presentation/screens/courses_screen.h"
#include "features/home/presentation/screens/downloads_screen.h"
#include "features/home/presentation/screens/home_screen.h"
#include "features/home/presentation/screens/lessons_screen.h"
#include "features/home/presentation/screens/profile_data_screen.h"
#include "features/home/presentation/screens/profile_screen.h"
#include "features/home/presentation/screens/units_screen.h"
#include "features/home/presentation/screens/windows_video_screen.h"
#include "features/home/presentation/widgets/catalogue_list.h"
#include "features/home/presentation/widgets/my_screen.h"
#include "features/intro/presentation/onboarding/controllers/onboarding_cubit.h"
#include "features/intro/presentation/onboarding/screens/onboarding_screen.h"
#include "learning_service.h"
#include "my_app.h"

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <functional>

using namespace std::chrono_literals;

namespace {

// The window every shot is taken at, in logical pixels: the first window on a 1280 x 800 desktop.
const QSize kWindow = WindowGeometry::firstPlacement(QRect(0, 0, 1280, 800)).size();
// The lesson video in its tall layout: a narrow window, as when docked beside another.
const QSize kTall(420, 840);

struct Shooter {
    QDir out;
    int failures = 0;

    void save(QWidget* window, const QString& name) {
        const QString path = out.filePath(name + QStringLiteral(".png"));
        if (window->grab().save(path)) {
            std::printf("%s\n", qPrintable(path));
        } else {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            ++failures;
        }
    }
};

// A connection the tool switches off and on, in place of the machine's.
class SwitchedConnection : public ConnectivityMonitor {
public:
    QCoro::Task<ConnectionKinds> checkConnectivity() override { co_return current(); }

    static void set(bool connected) {
        s_connected = connected;
        for (const QPointer<SwitchedConnection>& monitor : s_monitors) {
            if (monitor) {
                Q_EMIT monitor->connectivityChanged(current());
            }
        }
    }
    static std::unique_ptr<ConnectivityMonitor> make() {
        auto monitor = std::make_unique<SwitchedConnection>();
        s_monitors << QPointer<SwitchedConnection>(monitor.get());
        return monitor;
    }

private:
    static ConnectionKinds current() {
        return s_connected ? ConnectionKinds{ConnectionKind::Wired} : ConnectionKinds{};
    }
    static inline bool s_connected = true;
    static inline QList<QPointer<SwitchedConnection>> s_monitors;
};

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The demo catalogue, served in-process over TLS with the build's development certificate.
std::unique_ptr<LearningService> startDemoService() {
    const QString folder = QStringLiteral(ORVANE_CERT_DIR "/");
    const QSslCertificate pem(readFile(folder + QStringLiteral("localhost.pem")), QSsl::Pem);
    const QSslKey key(readFile(folder + QStringLiteral("localhost.key")), QSsl::Rsa, QSsl::Pem);
    auto service = std::make_unique<LearningService>(
        ServiceCatalogue::load(QStringLiteral(ORVANE_DEMO_DATA_FILE)));
    const quint16 port = service->start(pem, key, QHostAddress::LocalHost, 0);
    if (port == 0) {
        return nullptr;
    }
    service->setOrigin(QStringLiteral("https://127.0.0.1:%1").arg(port));
    return service;
}

HomeCubit* cubitOnTop(MyApp& app) {
    auto* list = app.navigator()->currentScreen()->findChild<CatalogueList*>();
    return list != nullptr ? list->cubit() : nullptr;
}

QCoro::Task<> openStore(QString locale) {
    CacheHelper::resetForTests();
    Localization::resetForTests();
    AppLocales::resetForTests();
    AppNavigator::resetForTests();
    AppToast::resetForTests();
    QFile::remove(CacheHelper::settingsFilePath());
    co_await CacheHelper::init();
    co_await CacheHelper::save(QStringLiteral("locale"), locale);
    co_await CacheHelper::save(QStringLiteral("lang"), locale.left(2));
    Localization::ready(locale);
    co_await AppLocales::init();
    Localization::loadTable();
    Localization::installToolkitTranslations();
    QGuiApplication::setLayoutDirection(Localization::isRightToLeft() ? Qt::RightToLeft
                                                                      : Qt::LeftToRight);
}

std::unique_ptr<QWidget> sampleDialog() {
    auto dialog = std::make_unique<CustomDialog>();
    auto title = std::make_unique<QLabel>(Localization::text(QStringLiteral("core.error_title")));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setFont(AppTheme::font(AppTheme::light().dialogTitleSize(), QFont::Bold));
    auto text = std::make_unique<QLabel>(Localization::text(QStringLiteral("core.error_desc")));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setFont(AppTheme::font(AppTheme::light().dialogContentSize()));
    dialog->addChild(std::move(title));
    dialog->addSpacing(AppSize::height(12));
    dialog->addChild(std::move(text));
    dialog->addSpacing(AppSize::height(24));
    dialog->addChild(
        std::make_unique<CustomButton>(Localization::text(QStringLiteral("core.reload"))));
    return dialog;
}

// A text field's own context menu (the toolkit's texts, translated), drawn over the window.
QCoro::Task<> shootContextMenu(Shooter& shooter, QWidget* window, QLineEdit* field, QString name) {
    field->setFocus();
    field->selectAll();
    std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
    menu->popup(field->mapToGlobal(field->rect().center()));
    co_await QCoro::sleepFor(300ms);
    QPixmap shot = window->grab();
    {
        QPainter painter(&shot);
        painter.drawPixmap(menu->geometry().topLeft() - window->geometry().topLeft(), menu->grab());
    }
    menu->close();
    const QString path = shooter.out.filePath(name + QStringLiteral(".png"));
    if (shot.save(path)) {
        std::printf("%s\n", qPrintable(path));
    } else {
        ++shooter.failures;
    }
    field->deselect();
}

// The catalogue screens against the demo service, signed in as its student.
QCoro::Task<> shootCatalogue(Shooter& shooter, MyApp& app, LearningService& service, QString tag) {
    DioHelper::setBaseUrlForTests(QUrl(service.origin() + QStringLiteral("/api/v1/")));
    DioHelper::init();
    QString token = service.issueToken(QStringLiteral("student"));
    co_await CacheHelper::save(QStringLiteral("token"), token);
    QString name = QStringLiteral("ليان أحمد");
    co_await CacheHelper::save(QStringLiteral("name"), name);

    ScriptedReply slow;
    slow.delay = std::chrono::milliseconds(3000);
    service.script(QStringLiteral("subjects/user"), slow);
    AppNavigator::remove(std::make_unique<HomeScreen>());
    co_await QCoro::sleepFor(600ms);
    shooter.save(&app, QStringLiteral("home_loading_") + tag);
    service.clearScripts();
    co_await QCoro::sleepFor(3000ms);
    shooter.save(&app, QStringLiteral("home_") + tag);

    HomeCubit* home = cubitOnTop(app);
    if (home == nullptr || home->subjects().isEmpty()) {
        ++shooter.failures;
        co_return;
    }
    AppNavigator::push(std::make_unique<CoursesScreen>(home->subjects().first()));
    co_await QCoro::sleepFor(1500ms);
    shooter.save(&app, QStringLiteral("courses_") + tag);
    HomeCubit* courses = cubitOnTop(app);
    if (courses == nullptr || courses->courses().isEmpty()) {
        ++shooter.failures;
        co_return;
    }
    // A copy: going offline below rebuilds every screen's content, holders included.
    const CourseModel course = courses->courses().first();
    AppNavigator::push(std::make_unique<UnitsScreen>(course));
    co_await QCoro::sleepFor(1000ms);
    shooter.save(&app, QStringLiteral("units_") + tag);
    HomeCubit* units = cubitOnTop(app);
    if (units == nullptr || units->units().isEmpty()) {
        ++shooter.failures;
        co_return;
    }
    AppNavigator::push(std::make_unique<LessonsScreen>(units->units().first()));
    co_await QCoro::sleepFor(1000ms);
    shooter.save(&app, QStringLiteral("lessons_") + tag);

    SwitchedConnection::set(false);
    co_await QCoro::sleepFor(200ms);
    shooter.save(&app, QStringLiteral("lessons_offline_") + tag);
    SwitchedConnection::set(true);

    // A failed fetch: the error panel under the title bar (the toast has closed by then).
    ScriptedReply broken;
    broken.status = 500;
    broken.body = "{}";
    service.script(QStringLiteral("units/course"), broken);
    AppNavigator::push(std::make_unique<UnitsScreen>(course));
    co_await QCoro::sleepFor(3800ms);
    shooter.save(&app, QStringLiteral("units_error_") + tag);
    service.clearScripts();
}

// The client signed in to `service`, as start-up leaves it.
QCoro::Task<> signInTo(LearningService* service) {
    DioHelper::resetForTests();
    DioHelper::init();
    DioHelper::setBaseUrlForTests(QUrl(service->origin() + QStringLiteral("/api/v1/")));
    QString token = service->issueToken(QStringLiteral("student"));
    co_await CacheHelper::save(QStringLiteral("token"), std::move(token));
}

LessonModel demoLesson() {
    LessonModel lesson;
    lesson.id = qint64(1001);
    lesson.name = QStringLiteral("مقدمة في المعادلات");
    return lesson;
}

// The lesson video screen, playing the demo video: tall, wide with its controls, wide with the
// sliding title bar, and its error panel.
QCoro::Task<> shootVideo(Shooter& shooter, MyApp* app, QString tag, LearningService* service) {
    co_await signInTo(service);
    const LessonModel lesson = demoLesson();
    app->setFixedSize(kTall);
    AppNavigator::push(std::make_unique<WindowsVideoScreen>(lesson));
    co_await QCoro::sleepFor(2500ms);
    shooter.save(app, QStringLiteral("video_tall_") + tag);

    app->setFixedSize(1280, 720);
    co_await QCoro::sleepFor(800ms);
    shooter.save(app, QStringLiteral("video_wide_") + tag);
    // The pointer near the top edge brings the title bar in.
    const QPointF near(640, 20);
    QMouseEvent move(QEvent::MouseMove, near, app->mapToGlobal(near), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(app->windowHandle(), &move);
    co_await QCoro::sleepFor(600ms);
    shooter.save(app, QStringLiteral("video_wide_title_bar_") + tag);
    app->setFixedSize(kWindow);
    AppNavigator::pop();
    co_await QCoro::sleepFor(500ms);

    ScriptedReply failure;
    failure.status = 500;
    failure.body = "{}";
    service->script(QStringLiteral("materials/lesson/video"), failure);
    AppNavigator::push(std::make_unique<WindowsVideoScreen>(lesson));
    co_await QCoro::sleepFor(3800ms);  // the error notice has closed by then
    shooter.save(app, QStringLiteral("video_error_") + tag);
    service->clearScripts();
    AppNavigator::pop();
    co_await QCoro::sleepFor(500ms);
}

// Waits until `ready` holds, up to `limitMs`.
QCoro::Task<bool> waitUntil(std::function<bool()> ready, int limitMs) {
    for (int waited = 0; !ready(); waited += 50) {
        if (waited > limitMs) {
            co_return false;
        }
        co_await QCoro::sleepFor(50ms);
    }
    co_return true;
}

// The lesson video over a network that fails: slow (12 kB/s), cut a third of the way in and back
// 5 s later, and cut for good, then Try again once the service answers.
QCoro::Task<> shootVideoFaults(Shooter& shooter, MyApp* app, QString tag,
                               LearningService* service) {
    co_await signInTo(service);
    const LessonModel lesson = demoLesson();
    const auto panel = [app] { return app->findChild<MyScreen*>(); };
    app->setFixedSize(1280, 720);

    ScriptedReply slow;
    slow.bytesPerSecond = 12000;
    service->script(QStringLiteral("storage"), slow);
    AppNavigator::push(std::make_unique<WindowsVideoScreen>(lesson));
    co_await QCoro::sleepFor(1500ms);
    shooter.save(app, QStringLiteral("video_slow_") + tag);
    AppNavigator::pop();
    co_await QCoro::sleepFor(800ms);

    // A little faster than the lesson plays, so most of it is still to come at the cut.
    ScriptedReply paced;
    paced.bytesPerSecond = 48000;
    // Cut a third of the way into the file.
    ScriptedReply cut = paced;
    cut.closeAfterBodyBytes = 80000;
    service->script(QStringLiteral("storage"), cut);
    AppNavigator::push(std::make_unique<WindowsVideoScreen>(lesson));
    co_await QCoro::sleepFor(2500ms);
    service->refuseConnections(5s);
    service->script(QStringLiteral("storage"), paced);
    co_await waitUntil([panel] { return panel()->loadingIndicator()->isVisible(); }, 10000);
    co_await QCoro::sleepFor(300ms);
    shooter.save(app, QStringLiteral("video_cut_waiting_") + tag);
    co_await waitUntil([panel] { return !panel()->playback()->isReconnecting(); }, 20000);
    co_await QCoro::sleepFor(800ms);
    shooter.save(app, QStringLiteral("video_cut_restored_") + tag);
    AppNavigator::pop();
    co_await QCoro::sleepFor(800ms);

    // Given up after a short minute, so the shot does not wait a real one.
    LessonPlayback::setScheduleForTests({1s, 6s, 4s});
    service->script(QStringLiteral("storage"), cut);
    AppNavigator::push(std::make_unique<WindowsVideoScreen>(lesson));
    co_await QCoro::sleepFor(2500ms);
    ScriptedReply dropped;
    dropped.dropConnection = true;
    service->script(QStringLiteral("storage"), dropped);
    service->refuseConnections(100ms);
    co_await waitUntil([panel] { return panel()->playback()->hasFailed(); }, 30000);
    panel()->tryAgainButton()->setFocus();
    co_await QCoro::sleepFor(300ms);
    shooter.save(app, QStringLiteral("video_cut_failed_") + tag);
    service->unscript(QStringLiteral("storage"));
    panel()->tryAgainButton()->click();
    co_await waitUntil([panel] { return panel()->playback()->position() >= 3500; }, 15000);
    shooter.save(app, QStringLiteral("video_try_again_playing_") + tag);
    LessonPlayback::resetForTests();
    AppNavigator::pop();
    co_await QCoro::sleepFor(800ms);
    app->setFixedSize(kWindow);
}

bool g_onlyVideoFaults = false;

QCoro::Task<> shootLocale(Shooter& shooter, QString locale, QString tag, LearningService* service) {
    co_await openStore(locale);
    auto app = std::make_unique<MyApp>();
    app->setFixedSize(kWindow);
    app->show();
    co_await QCoro::sleepFor(1200ms);
    if (g_onlyVideoFaults) {
        if (service != nullptr) {
            co_await shootVideoFaults(shooter, app.get(), tag, service);
        }
        co_return;
    }
    shooter.save(app.get(), QStringLiteral("splash_") + tag);

    AppNavigator::remove(std::make_unique<OnboardingScreen>());
    co_await QCoro::sleepFor(600ms);
    auto* onboarding = qobject_cast<OnboardingScreen*>(app->navigator()->currentScreen());
    for (int page = 0; page < 3; ++page) {
        onboarding->cubit()->pageController()->jumpTo(page);
        co_await QCoro::sleepFor(100ms);
        shooter.save(app.get(), QStringLiteral("onboarding_%1_").arg(page + 1) + tag);
    }

    AppNavigator::dialog(sampleDialog());
    AppToast::error(Localization::text(QStringLiteral("failure.no_internet")));
    AppToast::success(Localization::text(QStringLiteral("welcome")));
    co_await QCoro::sleepFor(300ms);
    shooter.save(app.get(), QStringLiteral("toast_over_dialog_") + tag);
    AppNavigator::pop();

    // A pushed screen, with its title bar, once the notices have closed.
    auto error = std::make_unique<CustomError>();
    error->setWindowTitle(Localization::text(QStringLiteral("core.error_title")));
    AppNavigator::push(std::move(error));
    co_await QCoro::sleepFor(3500ms);
    shooter.save(app.get(), QStringLiteral("error_panel_") + tag);

    // The sign-in screen: empty, with the required-field messages, and busy.
    AppNavigator::remove(std::make_unique<SignInScreen>());
    co_await QCoro::sleepFor(600ms);
    auto* signIn = qobject_cast<SignInScreen*>(app->navigator()->currentScreen());
    auto* form = signIn->findChild<SignInForm*>();
    shooter.save(app.get(), QStringLiteral("sign_in_empty_") + tag);
    signIn->cubit()->signIn();  // empty fields: only validates
    co_await QCoro::sleepFor(100ms);
    shooter.save(app.get(), QStringLiteral("sign_in_errors_") + tag);
    form->userNameField()->setText(QStringLiteral("student"));
    co_await shootContextMenu(shooter, app.get(), form->userNameField()->lineEdit(),
                              QStringLiteral("sign_in_context_menu_") + tag);
    form->passwordField()->setText(QStringLiteral("secret"));
    form->userNameField()->validate();
    form->passwordField()->validate();
    // Drawn busy as during a request (no service is reached from here).
    form->loginButton()->setLoading(true);
    co_await QCoro::sleepFor(200ms);
    shooter.save(app.get(), QStringLiteral("sign_in_busy_") + tag);

    if (service != nullptr) {
        co_await shootCatalogue(shooter, *app, *service, tag);
    }
    // The profile screens of a signed-in student, one without an e-mail address.
    co_await CacheHelper::save(QStringLiteral("name"), QStringLiteral("سارة أحمد محمود"));
    co_await CacheHelper::save(QStringLiteral("username"), QStringLiteral("sara.ahmed"));
    co_await CacheHelper::save(QStringLiteral("email"),
                               QStringLiteral("sara.ahmed.mahmoud@school.example"));
    co_await CacheHelper::save(QStringLiteral("grade_room"), QStringLiteral("الصف الثالث / ب"));
    co_await CacheHelper::save(QStringLiteral("user_code"), QStringLiteral("ST-2024-0117"));
    AppNavigator::remove(std::make_unique<QWidget>());
    AppNavigator::push(std::make_unique<ProfileScreen>());
    co_await QCoro::sleepFor(600ms);
    shooter.save(app.get(), QStringLiteral("profile_") + tag);
    AppNavigator::push(std::make_unique<ProfileDataScreen>());
    co_await QCoro::sleepFor(600ms);
    shooter.save(app.get(), QStringLiteral("profile_data_") + tag);
    AppNavigator::pop();
    co_await QCoro::sleepFor(600ms);

    AppNavigator::dialog(std::make_unique<LogoutDialog>());
    co_await QCoro::sleepFor(200ms);
    shooter.save(app.get(), QStringLiteral("logout_dialog_") + tag);
    // Drawn busy as during the request (no service is reached from here).
    auto* logout = qobject_cast<LogoutDialog*>(app->navigator()->topContent());
    logout->yesButton()->setLoading(true);
    co_await QCoro::sleepFor(200ms);
    shooter.save(app.get(), QStringLiteral("logout_dialog_busy_") + tag);
    AppNavigator::pop();

    // The downloaded lessons, with one lesson kept whole.
    if (service != nullptr && LessonDownloads::current() != nullptr) {
        LessonModel kept;
        kept.id = JsonNumber(qint64(1001));
        kept.name = QStringLiteral("مقدمة في المعادلات");
        VideoModel video;
        video.path = service->origin() + QStringLiteral("/storage/videos/lesson.webm");
        LessonDownload* download = LessonDownloads::current()->download(
            kept, video,
            {QStringLiteral("الرياضيات"), QStringLiteral("الجبر"),
             QStringLiteral("الوحدة الأولى")});
        for (int i = 0; i < 100 && download != nullptr && !download->isComplete(); ++i) {
            co_await QCoro::sleepFor(100ms);
        }
    }
    AppNavigator::push(std::make_unique<DownloadsScreen>());
    co_await QCoro::sleepFor(600ms);
    shooter.save(app.get(), QStringLiteral("downloads_") + tag);
    AppNavigator::pop();
    co_await QCoro::sleepFor(600ms);

    co_await CacheHelper::save(QStringLiteral("email"), QString());
    AppNavigator::remove(std::make_unique<QWidget>());
    AppNavigator::push(std::make_unique<ProfileScreen>());
    co_await QCoro::sleepFor(600ms);
    shooter.save(app.get(), QStringLiteral("profile_no_email_") + tag);
    if (service != nullptr) {
        co_await shootVideo(shooter, app.get(), tag, service);
    }
}

QCoro::Task<> shootAll(QString folder) {
    Shooter shooter{QDir(folder)};
    ConnectivityMonitor::setFactoryForTests(&SwitchedConnection::make);
    std::unique_ptr<LearningService> service = startDemoService();
    if (!service) {
        std::fprintf(stderr, "the demo service could not start; no catalogue shots\n");
        ++shooter.failures;
    }
    co_await shootLocale(shooter, QStringLiteral("ar_EG"), QStringLiteral("ar"), service.get());
    co_await shootLocale(shooter, QStringLiteral("en_US"), QStringLiteral("en"), service.get());
    QCoreApplication::exit(shooter.failures == 0 ? 0 : 1);
}

}  // namespace

int main(int argc, char* argv[]) {
    g_onlyVideoFaults = argc == 3 && qstrcmp(argv[2], "video-faults") == 0;
    if (argc != 2 && !g_onlyVideoFaults) {
        std::fprintf(stderr, "usage: orvane-screenshots OUTPUT_DIR [video-faults]\n");
        return 2;
    }
    // A scratch home for the settings store and the picture cache.
    QTemporaryDir scratch;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.filePath(QStringLiteral("config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(scratch.filePath(QStringLiteral("cache"))));
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvane"));
    // One window per locale: closing the first must not end the run.
    QApplication::setQuitOnLastWindowClosed(false);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    AppSize::captureWindowSize(kWindow);
    MediaFacility::ready();
    // The offscreen pointer rests at (10, 10), inside the back control of a left-to-right title
    // bar, which then looked hovered in every English shot. No pointer is over the window.
    QCursor::setPos(QPoint(-1000, -1000));
    QMetaObject::invokeMethod(
        &app, [folder] { shootAll(folder); }, Qt::QueuedConnection);
    return QApplication::exec();
}
