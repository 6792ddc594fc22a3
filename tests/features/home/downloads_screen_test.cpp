/*
 * Drives the downloads screen inside a TestWindow with the real navigator, covering three cases.
 * The first follows the offline path from the no-internet notice to a downloaded lesson that plays
 * to its end. The second deletes a lesson by keyboard, through a confirmation step. The third
 * checks the downloaded mark in the lessons list. init starts the client with the en_US locale,
 * which the English labels and accessible names asserted here depend on; it also stores a token
 * and builds a fresh window. cleanup destroys the window before client state and the service.
 * downloadLesson fetches lesson 1001 and waits for completion, and current() returns whichever
 * screen the navigator shows.
 */
#include "features/home/presentation/screens/downloads_screen.h"
#include "core/helper/app_navigator.h"
#include "core/helper/app_route.h"
#include "core/helper/connection_kind.h"
#include "core/helper/localization.h"
#include "core/media/lesson_playback.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/shared/widgets/custom_button.h"
#include "core/shared/widgets/navigator.h"
#include "features/home/data/repo/lesson_downloads.h"
#include "features/home/data/repo/progress_outbox.h"
#include "features/home/presentation/screens/home_screen.h"
#include "features/home/presentation/screens/lessons_screen.h"
#include "features/home/presentation/screens/profile_screen.h"
#include "features/home/presentation/screens/windows_video_screen.h"
#include "features/home/presentation/widgets/catalogue_grid.h"
#include "features/home/presentation/widgets/catalogue_list.h"
#include "features/home/presentation/widgets/download_row.h"
#include "features/home/presentation/widgets/profile_row.h"
#include "support/await_task.h"
#include "support/fake_connectivity_monitor.h"
#include "support/fake_service.h"
#include "support/lesson_video_fixture.h"
#include "support/test_state.h"
#include "support/test_window.h"
#include "support/wait_until.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <memory>

using test_support::waitUntil;

// The downloaded lessons screen in the application's window, over the fake service (stopped
// where the test says so) and the real player.
class DownloadsScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    void init() {
        m_fake = std::make_unique<FakeService>();
        TestState::startClient(m_fake->baseUrl(), TestState::json("{'id':5,'locale':'en_US'}"));
        QString token = m_fake->service().issueToken(FakeService::kUsername);
        awaitTask(CacheHelper::save(QStringLiteral("token"), std::move(token)));
        m_window = std::make_unique<TestWindow>();
    }
    void cleanup() {
        m_window.reset();
        TestState::reset();
        m_fake.reset();
    }

    // With no network: the no-internet notice → Downloaded lessons → play by keyboard, to the
    // end; the progress report of a lesson not yet watched waits to be sent.
    void offlineTheNoticeLeadsToADownloadedLessonThatPlaysToItsEnd() {
        // Only this test needs the real player; the others run without one.
        if (!LessonVideoFixture::mediaAvailable()) {
            QSKIP("No media backend on this machine");
        }
        downloadLesson();
        m_fake.reset();
        FakeConnectivityMonitor::install(ConnectionKinds{ConnectionKind::None});
        // The home screen becomes current while no connection is reported, so it shows the
        // no-internet notice.
        AppNavigator::remove(std::make_unique<HomeScreen>());
        QWidget* button = nullptr;
        QVERIFY(waitUntil(
            [&] {
                // The notice's button is found by its object name and must also be visible before
                // it is clicked.
                button = current()->findChild<CustomButton*>(QStringLiteral("noInternetDownloads"));
                return button != nullptr && button->isVisible();
            },
            5000));
        QCOMPARE(button->accessibleName(), QStringLiteral("Downloaded lessons"));
        QTest::mouseClick(button, Qt::LeftButton);
        DownloadsScreen* screen = nullptr;
        QVERIFY(
            waitUntil([&] { return (screen = qobject_cast<DownloadsScreen*>(current())); }, 5000));
        QCOMPARE(screen->rows().size(), 1);
        DownloadRow* row = screen->rows().first();
        QVERIFY(row->stateLabel()->text().contains(QStringLiteral("Downloaded")));
        // The play button takes focus on its own, and keys then go to whatever widget has focus.
        QVERIFY(waitUntil([&] { return row->playButton()->hasFocus(); }, 5000));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        WindowsVideoScreen* video = nullptr;
        QVERIFY(waitUntil(
            [&] {
                video = qobject_cast<WindowsVideoScreen*>(current());
                return video != nullptr && video->playback() != nullptr;
            },
            15000));
        LessonPlayback* playback = video->playback();
        QVERIFY(waitUntil([&] { return playback->hasEnded() || playback->hasFailed(); }, 30000));
        QVERIFY(!playback->hasFailed());
        // The lesson was stored with progress false and the service is gone, so its progress
        // report is left waiting under its id.
        QVERIFY(waitUntil(
            [&] { return ProgressOutbox::waiting().contains(QStringLiteral("1001")); }, 5000));
    }

    // The profile leads here; by keyboard a lesson is deleted after the screen asked again, and
    // its files go.
    void theKeyboardDeletesALessonAfterAskingAgain() {
        downloadLesson();
        AppNavigator::remove(std::make_unique<ProfileScreen>());
        auto* profile = qobject_cast<ProfileScreen*>(current());
        QVERIFY(profile != nullptr);
        QTest::mouseClick(profile->downloadsRow(), Qt::LeftButton);
        DownloadsScreen* screen = nullptr;
        QVERIFY(
            waitUntil([&] { return (screen = qobject_cast<DownloadsScreen*>(current())); }, 5000));
        // The totals label starts with the Used prefix once a download exists, and the empty
        // notice is hidden.
        QVERIFY(screen->totalsLabel()->text().startsWith(QStringLiteral("Used: ")));
        QVERIFY(screen->emptyLabel()->isHidden());
        DownloadRow* row = screen->rows().first();
        QCOMPARE(row->playButton()->accessibleName(), QStringLiteral("Play, Fractions"));
        QCOMPARE(row->deleteButton()->accessibleName(), QStringLiteral("Delete, Fractions"));
        const QString folder = LessonDownloads::current()->find(QStringLiteral("1001"))->folder();

        QVERIFY(waitUntil([&] { return row->playButton()->hasFocus(); }, 5000));
        // Tab order runs from the play button to the delete button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(row->deleteButton()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // Asked again: keeping it is where the keyboard lands.
        QVERIFY(row->keepButton()->hasFocus());
        QVERIFY(row->confirmButton()->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // Space on keep cancels, focus returns to delete, and the files are still there.
        QVERIFY(row->deleteButton()->hasFocus());
        QVERIFY(QFileInfo::exists(folder));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // Asked again, Backtab from keep reaches confirm, so confirm comes just before keep in tab
        // order.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(row->confirmButton()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The folder is checked immediately after Return, so the files are gone by the time the
        // key press returns.
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(waitUntil([&] { return screen->rows().isEmpty(); }, 2000));
        // isVisibleTo checks visibility relative to the screen itself, not to the window.
        QVERIFY(screen->emptyLabel()->isVisibleTo(screen));
    }

    // The lessons list marks a lesson that is kept on this computer, and no other.
    void theLessonsListMarksADownloadedLesson() {
        downloadLesson();
        UnitModel unit;
        // The lessons screen is opened for unit 101 of the fake service's catalogue.
        unit.id = JsonNumber(qint64(101));
        AppNavigator::remove(std::make_unique<LessonsScreen>(unit));
        CatalogueList* list = nullptr;
        QVERIFY(waitUntil(
            [&] {
                list = current()->findChild<CatalogueList*>();
                return list != nullptr && list->panel() == CatalogueList::Panel::List;
            },
            10000));
        QAbstractItemModel* model = list->grid()->model();
        // At least two rows are needed so one is marked and another is not.
        QVERIFY(model->rowCount() > 1);
        const QString first = model->index(0, 0).data(Qt::AccessibleTextRole).toString();
        const QString second = model->index(1, 0).data(Qt::AccessibleTextRole).toString();
        // Only the first row should end with the Downloaded mark; the message shows the actual
        // text if it does not.
        QVERIFY2(first.endsWith(QStringLiteral("Downloaded")), qPrintable(first));
        QVERIFY2(!second.contains(QStringLiteral("Downloaded")), qPrintable(second));
    }

private:
    // Returns whichever screen the window's navigator shows, which changes as the tests navigate.
    QWidget* current() const { return m_window->navigator()->currentScreen(); }

    void downloadLesson() {
        LessonModel lesson;
        lesson.id = JsonNumber(qint64(1001));
        lesson.name = QStringLiteral("Fractions");
        // Marked as not yet watched; the offline test relies on this to see a progress report
        // queued.
        lesson.progress = false;
        VideoModel video;
        video.path = m_fake->service().origin() + QStringLiteral("/storage/videos/lesson.webm");
        LessonDownload* download =
            LessonDownloads::current()->download(lesson, video, {QStringLiteral("Maths"), {}, {}});
        QVERIFY(download != nullptr);
        QVERIFY(waitUntil([&] { return download->isComplete(); }, 15000));
    }

    std::unique_ptr<FakeService> m_fake;
    std::unique_ptr<TestWindow> m_window;
};

QTEST_MAIN(DownloadsScreenTest)
#include "downloads_screen_test.moc"
