#include "app_startup.h"
#include "core/desktop/window_geometry.h"
#include "core/helper/app_navigator.h"
#include "core/media/lesson_playback.h"
#include "core/network/remote/apis/dio_helper.h"
#include "core/shared/widgets/custom_button.h"
#include "core/shared/widgets/custom_field_text.h"
#include "core/shared/widgets/navigator.h"
#include "features/auth/presentation/screens/sign_in/forms/sign_in_form.h"
#include "features/home/presentation/screens/windows_video_screen.h"
#include "features/home/presentation/widgets/catalogue_grid.h"
#include "features/home/presentation/widgets/catalogue_list.h"
#include "features/home/presentation/widgets/my_screen.h"
#include "features/home/presentation/widgets/video_surface.h"
#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/lesson_video_fixture.h"
#include "support/log_capture.h"
#include "support/test_state.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

#include <dlfcn.h>

// The whole program, from start-up to a playing lesson, on the Wayland platform of a headless
// Weston compositor (tests/support/run_test.sh wayland): what a student on Debian's default
// desktop session goes through.
class WaylandSessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        TestState::prepareApplication();
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        QVERIFY(!WindowGeometry::platformPlacesWindows());
        if (!LessonVideoFixture::mediaAvailable()) {
            QSKIP("No media backend: GStreamer and Qt's GStreamer plugin are not installed here.");
        }
    }
    void cleanupTestCase() {
        TestState::reset();
        // Qt's Wayland platform draws through Mesa's EGL where a desktop has it, and EGL unloads
        // its software rasterizer at exit. What the driver keeps for its whole life is then
        // referenced from nowhere, and the leak checker, which runs after the unload, reports it
        // under an unknown module that no suppression by library name can match. Kept loaded (as
        // the driver of a program that never unloads it), that memory stays referenced from the
        // driver's own data, and every leak of ours is still reported. RTLD_NOLOAD: a driver that
        // was not loaded stays so.
        dlopen(ORVANE_MESA_SOFTWARE_DRIVER, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }

    void fromStartUpToAPlayingLessonInFullScreen() {
        FakeService fake;
        TestState::reset();
        TestState::writeSettingsFile(TestState::json("{'first_use':false,'lang':'ar'}"));
        // A placement saved by an X11 session: its size comes back, its position is left to the
        // compositor, and nothing complains.
        QVERIFY(WindowGeometry::write(WindowGeometry::defaultFilePath(),
                                      {QRect(300, 120, 1000, 700), false}));
        LogCapture log;

        std::unique_ptr<QWidget> window = awaitTask(AppStartup::run());
        DioHelper::setBaseUrlForTests(fake.baseUrl());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->size(), QSize(1000, 700));
        Navigator* navigator = AppNavigator::context();

        // The splash hands over to the sign-in screen.
        SignInForm* form = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                form = navigator->currentScreen()
                           ? navigator->currentScreen()->findChild<SignInForm*>()
                           : nullptr;
                return form != nullptr && form->isVisible();
            },
            8000));
        QTest::qWait(400);  // the page slide
        QTest::keyClicks(form->userNameField()->lineEdit(), FakeService::kUsername);
        QTest::keyClicks(form->passwordField()->lineEdit(), FakeService::kPassword);
        QCOMPARE(form->userNameField()->text(), FakeService::kUsername);
        QTest::mouseClick(form->loginButton(), Qt::LeftButton);
        QTRY_COMPARE(fake.requestsTo(QStringLiteral("/api/v1/login")).size(), 1);

        // Subject, course, unit, lesson: the first card of each list.
        for (int level = 0; level < 4; ++level) {
            CatalogueList* list = nullptr;
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             QWidget* screen = navigator->currentScreen();
                             list = screen ? screen->findChild<CatalogueList*>() : nullptr;
                             return list != nullptr &&
                                    list->panel() == CatalogueList::Panel::List &&
                                    list->isVisible();
                         },
                         8000),
                     qPrintable(QStringLiteral("catalogue level %1 on %2, panel %3")
                                    .arg(level)
                                    .arg(navigator->currentScreen()
                                             ? navigator->currentScreen()->metaObject()->className()
                                             : "nothing")
                                    .arg(list ? int(list->panel()) : -1)));
            QTest::qWait(400);  // the page slide
            QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {},
                              list->grid()->cardRect(0).center());
        }

        WindowsVideoScreen* video = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            video = qobject_cast<WindowsVideoScreen*>(navigator->currentScreen());
            return video != nullptr && video->playerPanel() != nullptr;
        }));
        MyScreen* panel = video->playerPanel();
        const PlayerBackend* player = panel->playback()->backend();
        QTRY_COMPARE_WITH_TIMEOUT(player->state(), PlayerBackend::State::Playing, 8000);
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 500, 8000);
        QVERIFY(panel->surface()->framesReceived() > 0);
        QVERIFY(!panel->playback()->hasFailed());

        // The sliding title bar follows the pointer in the wide layout. (A Wayland client cannot
        // move the pointer: the movement is delivered to the window as the compositor would.)
        QVERIFY(video->isWideLayout());
        const QPoint near = video->mapTo(window.get(), QPoint(300, 20));
        QTest::mouseMove(window->windowHandle(), near + QPoint(1, 0));
        QTest::mouseMove(window->windowHandle(), near);
        QTRY_COMPARE(video->appBarSlideValue(), 1.0);

        // Full screen, granted by the compositor, and back.
        panel->toggleFullScreen();
        QTRY_VERIFY(window->isFullScreen());
        QTRY_VERIFY(window->width() > 1000);
        QCOMPARE(player->state(), PlayerBackend::State::Playing);
        panel->toggleFullScreen();
        QTRY_VERIFY(!window->isFullScreen());
        // Back to a window of about its size (Qt's own decorations may take a few pixels of it).
        QTRY_VERIFY(window->width() <= 1000 && window->width() > 900);

        for (const QString& line : log.lines()) {
            QVERIFY2(!line.contains(QStringLiteral("does not support"), Qt::CaseInsensitive),
                     qPrintable(line));
        }
        window.reset();
    }
};

QTEST_MAIN(WaylandSessionTest)
#include "wayland_session_test.moc"
