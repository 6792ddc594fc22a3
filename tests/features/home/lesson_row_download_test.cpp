/*
 * Drives the lessons list and the wide video screen in a test window against a fake service, and
 * checks that a lesson's download action starts, reports, cancels and finishes downloads by mouse
 * and keyboard. init builds a fresh fake service and starts the client with a stored user record.
 * It then saves a token issued by that service, and only after that creates the window, so screens
 * opened later can send requests with the session. cleanup tears these down in reverse.
 * openLessons replaces the navigator's stack with a lessons screen for one unit, and actionOf
 * reaches a row's action through the accessibility tree, so the checks read names and states as
 * assistive tools would.
 */
#include "core/helper/app_navigator.h"
#include "core/media/lesson_cache.h"
#include "core/media/lesson_cache_file.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/shared/widgets/navigator.h"
#include "features/home/data/repo/lesson_downloads.h"
#include "features/home/presentation/screens/lessons_screen.h"
#include "features/home/presentation/screens/windows_video_screen.h"
#include "features/home/presentation/widgets/catalogue_grid.h"
#include "features/home/presentation/widgets/catalogue_grid_model.h"
#include "features/home/presentation/widgets/catalogue_list.h"
#include "features/home/presentation/widgets/download_button.h"
#include "features/home/presentation/widgets/video_app_bar.h"
#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/lesson_video_fixture.h"
#include "support/test_state.h"
#include "support/test_window.h"
#include "support/wait_until.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <memory>

using test_support::waitUntil;

namespace {

// Reads the lesson video the fake service keeps in its storage folder, which sits beside the demo
// data file, so a finished download can be compared with it byte for byte.
QByteArray serviceLesson() {
    QFile file(QFileInfo(QStringLiteral(ORVANE_DEMO_DATA_FILE))
                   .dir()
                   .filePath(QStringLiteral("storage/videos/lesson.webm")));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

}  // namespace

// The download action on the rows of the lessons list and in the wide video layout, in the
// application's window over the fake service.
class LessonRowDownloadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestState::prepareApplication(); }
    void init() {
        m_fake = std::make_unique<FakeService>();
        // The client starts with an English locale, which the English action names asserted in
        // these tests rely on.
        TestState::startClient(m_fake->baseUrl(), TestState::json("{'id':5,'locale':'en_US'}"));
        QString token = m_fake->service().issueToken(FakeService::kUsername);
        // The token is stored, and the save awaited, before the window exists, so requests from
        // screens opened afterwards can carry it.
        awaitTask(CacheHelper::save(QStringLiteral("token"), std::move(token)));
        m_window = std::make_unique<TestWindow>();
    }
    void cleanup() {
        // The window goes first, while the client state and service it may still use are alive;
        // the layout direction is reset because the Arabic case sets it for the whole application.
        m_window.reset();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        TestState::reset();
        m_fake.reset();
    }

    // By keyboard alone: Tab to the list, the action key on the first lesson; the row's action
    // reads its percentage while the lesson comes and "Downloaded" once every byte is kept.
    void theKeyboardDownloadsALessonFromItsRow() {
        // Throttling storage replies to 200000 bytes per second keeps the download under way long
        // enough to read its percentage before it completes.
        ScriptedReply slow;
        slow.bytesPerSecond = 200000;
        m_fake->service().script(QStringLiteral("storage"), slow);
        CatalogueGrid* grid = openLessons();
        // At most ten Tab presses; the bound ends the loop if focus never reaches the grid, and
        // the QVERIFY below then fails.
        for (int press = 0; press < 10 && !grid->hasFocus(); ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QVERIFY(grid->hasFocus());
        // Focus arriving by Tab must select record 0, so the action key below acts on the first
        // lesson.
        QCOMPARE(grid->gridModel()->recordAt(grid->currentIndex()), qsizetype(0));
        const QString name = grid->gridModel()->cardAt(0).title;
        QAccessibleInterface* action = actionOf(grid, 0);
        QVERIFY(action != nullptr);
        QCOMPARE(action->role(), QAccessible::Button);
        QCOMPARE(action->text(QAccessible::Name), QStringLiteral("Download ") + name);

        QTest::keyClick(grid, CatalogueGrid::kActionKey);
        LessonDownload* download = nullptr;
        // Polls for up to 5 s until the download registry holds an entry, and leaves the first one
        // in download for the checks that follow.
        QVERIFY(waitUntil(
            [&] {
                const auto all = LessonDownloads::current()->downloads();
                download = all.isEmpty() ? nullptr : all.first();
                return download != nullptr;
            },
            5000));
        QCOMPARE(download->name(), name);
        // The place is the subject and course handed to the lessons screen, with the unit filled
        // from the unit's name, Numbers, since openLessons passes an empty third field.
        QCOMPARE(download->place().subject, QStringLiteral("Mathematics"));
        QCOMPARE(download->place().course, QStringLiteral("Algebra"));
        QCOMPARE(download->place().unit, QStringLiteral("Numbers"));
        // Still the list: the action opens nothing.
        QVERIFY(qobject_cast<LessonsScreen*>(m_window->navigator()->currentScreen()));
        // While bytes arrive, the name reads "Cancel the download of <name>" followed by a
        // percentage, so it must also end in '%'.
        QVERIFY(waitUntil(
            [&] {
                return action->text(QAccessible::Name)
                    .startsWith(QStringLiteral("Cancel the download of ") + name);
            },
            5000));
        QVERIFY(action->text(QAccessible::Name).endsWith(QLatin1Char('%')));
        // Up to 20 s for the whole file, which at the scripted rate covers up to 4,000,000 bytes.
        QVERIFY(waitUntil([&] { return download->isComplete(); }, 20000));
        QVERIFY(waitUntil(
            [&] {
                return action->text(QAccessible::Name) == name + QStringLiteral(", Downloaded");
            },
            2000));
        // A kept lesson's action is disabled and offers no accessible actions, so nothing on the
        // row can restart or cancel it.
        QVERIFY(action->state().disabled);
        QVERIFY(action->actionInterface()->actionNames().isEmpty());

        // The cached data file lives in the download's folder under the key derived from its
        // source URL, and must hold exactly what the service serves.
        QFile file(
            LessonCacheFile::dataPath(download->folder(), LessonCache::keyFor(download->source())));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), serviceLesson());
        // A kept lesson has nothing to do on its row: the key changes nothing.
        QTest::keyClick(grid, CatalogueGrid::kActionKey);
        // A short pause lets any reaction to the key happen before checking that the same download
        // object is still registered.
        QTest::qWait(200);
        QVERIFY(LessonDownloads::current()->find(download->lessonId()) == download);
    }

    // A click on the row's action starts the download without opening the lesson; the key on
    // the row cancels it under way, and its files go.
    void theRowCancelsADownloadUnderWay() {
        ScriptedReply slow;
        // At 30000 bytes per second the download is still running when the cancel key arrives.
        slow.bytesPerSecond = 30000;
        m_fake->service().script(QStringLiteral("storage"), slow);
        CatalogueGrid* grid = openLessons();
        const QString name = grid->gridModel()->cardAt(0).title;
        // The action's area must be real and lie inside the first card, or the click below would
        // miss it.
        const QRect area = grid->actionRect(0);
        QVERIFY(!area.isEmpty());
        QVERIFY(grid->cardRect(0).contains(area));
        // At the reading end: the right in English.
        QVERIFY(area.center().x() > grid->cardRect(0).center().x());
        // The click lands on the viewport at the action's centre; the checks after it confirm it
        // starts a download and leaves the list open.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, area.center());
        LessonDownload* download = nullptr;
        // Waiting for at least one byte means the folder exists and the cancel meets a download
        // under way, not one still starting.
        QVERIFY(waitUntil(
            [&] {
                const auto all = LessonDownloads::current()->downloads();
                download = all.isEmpty() ? nullptr : all.first();
                return download != nullptr && download->bytes() > 0;
            },
            10000));
        QVERIFY(qobject_cast<LessonsScreen*>(m_window->navigator()->currentScreen()));
        const QString lessonId = download->lessonId();
        const QString folder = download->folder();
        QVERIFY(QFileInfo::exists(folder));

        // The grid needs focus for the action key to reach its current row.
        grid->setFocus(Qt::TabFocusReason);
        QTest::keyClick(grid, CatalogueGrid::kActionKey);
        // The cancel is checked with no wait: the registry entry and the folder must already be
        // gone once the key press returns.
        QVERIFY(LessonDownloads::current()->find(lessonId) == nullptr);
        QVERIFY(!QFileInfo::exists(folder));
        QAccessibleInterface* action = actionOf(grid, 0);
        // After the cancel, the action is named "Download <name>" again and is enabled, so the
        // lesson can be fetched anew.
        QVERIFY(waitUntil(
            [&] { return action->text(QAccessible::Name) == QStringLiteral("Download ") + name; },
            2000));
        QVERIFY(!action->state().disabled);
    }

    // In Arabic the action sits at the card's left, the reading end, and is named in Arabic.
    void theRowActionReadsRightToLeftInArabic() {
        // Tears down what init built and rebuilds it with an Arabic language and locale in place
        // of init's English one.
        cleanup();
        m_fake = std::make_unique<FakeService>();
        TestState::startClient(m_fake->baseUrl(),
                               TestState::json("{'id':5,'lang':'ar','locale':'ar_EG'}"));
        QString token = m_fake->service().issueToken(FakeService::kUsername);
        awaitTask(CacheHelper::save(QStringLiteral("token"), std::move(token)));
        // As the application does at start for the display language.
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        m_window = std::make_unique<TestWindow>();
        CatalogueGrid* grid = openLessons();
        QVERIFY(grid != nullptr);
        const QRect card = grid->cardRect(0);
        const QRect area = grid->actionRect(0);
        QVERIFY(card.contains(area));
        // Right to left, the action's centre lies left of the card's centre, mirroring the English
        // case.
        QVERIFY(area.center().x() < card.center().x());
        // The expected name is an Arabic prefix followed by the lesson title, in the same order as
        // the English "Download <title>".
        QCOMPARE(actionOf(grid, 0)->text(QAccessible::Name),
                 QString::fromUtf8("تحميل ") + grid->gridModel()->cardAt(0).title);
    }

    // In the wide layout the download rides in the sliding bar: Tab reaches it, which brings the
    // bar in, and Space starts the download.
    void theWideLayoutOffersTheDownloadToTheKeyboard() {
        // The video screen needs a media backend, so the test is skipped on machines without one.
        if (!LessonVideoFixture::mediaAvailable()) {
            QSKIP("No media backend on this machine");
        }
        // The window is made 1280 by 720 so the screen picks its wide layout, which isWideLayout
        // confirms below.
        m_window->navigator()->window()->resize(1280, 720);
        LessonModel lesson;
        lesson.id = JsonNumber(qint64(1001));
        lesson.name = QStringLiteral("Fractions");
        AppNavigator::push(std::make_unique<WindowsVideoScreen>(lesson));
        WindowsVideoScreen* screen = nullptr;
        // Polls for up to 10 s until the video screen is current and its bar's download button has
        // been created.
        QVERIFY(waitUntil(
            [&] {
                screen = qobject_cast<WindowsVideoScreen*>(m_window->navigator()->currentScreen());
                return screen != nullptr && screen->barDownloadButton() != nullptr;
            },
            10000));
        QVERIFY(screen->isWideLayout());
        DownloadButton* button = screen->barDownloadButton();
        // Before any keyboard use, the inline download button is hidden in the wide layout, and
        // the bar's button is hidden while the bar is out of view.
        QVERIFY(!screen->downloadButton()->isVisible());
        QVERIFY(!button->isVisible());
        screen->setFocus(Qt::OtherFocusReason);
        // At most 16 Tab presses from the screen to reach the bar's button; the QCOMPARE below
        // fails if it is never reached.
        for (int press = 0; press < 16 && QApplication::focusWidget() != button; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), button);
        // Reaching the button by Tab must itself have brought the bar in.
        QVERIFY(button->isVisible());
        QVERIFY(screen->isAppBarVisible());
        QCOMPARE(button->accessibleName(), QStringLiteral("Download, Fractions"));
        // Its label whole, not cut.
        QCOMPARE(button->shownText(), button->text());
        QTest::keyClick(button, Qt::Key_Space);
        // Space on the focused button must register a download under lesson id "1001" within 5 s.
        QVERIFY(waitUntil(
            [&] { return LessonDownloads::current()->find(QStringLiteral("1001")) != nullptr; },
            5000));
        // The bar stays while its action holds the keyboard.
        QTest::qWait(WindowsVideoScreen::kHideDelayMs + 400);
        // The wait is the hide delay plus a 400 ms margin, so an auto-hide timer would already
        // have fired.
        QVERIFY(screen->isAppBarVisible());
    }

private:
    // Returns the grid of a lessons screen for unit 101, Numbers, once its list panel is shown, or
    // nullptr if that takes longer than 10 s; AppNavigator::remove leaves this screen as the
    // current one.
    CatalogueGrid* openLessons() {
        UnitModel unit;
        unit.id = JsonNumber(qint64(101));
        unit.name = QStringLiteral("Numbers");
        // Where the unit sits, as the screens on the way down pass it on.
        AppNavigator::remove(std::make_unique<LessonsScreen>(
            unit,
            LessonDownload::Place{QStringLiteral("Mathematics"), QStringLiteral("Algebra"), {}}));
        CatalogueList* list = nullptr;
        const bool shown = waitUntil(
            [&] {
                list = m_window->navigator()->currentScreen()->findChild<CatalogueList*>();
                return list != nullptr && list->panel() == CatalogueList::Panel::List;
            },
            10000);
        return shown ? list->grid() : nullptr;
    }

    // A row's card is the grid's accessible child at the record's index; its action is accepted
    // only when it is the card's single child, otherwise nullptr.
    static QAccessibleInterface* actionOf(CatalogueGrid* grid, int record) {
        QAccessibleInterface* card = QAccessible::queryAccessibleInterface(grid)->child(record);
        return card != nullptr && card->childCount() == 1 ? card->child(0) : nullptr;
    }

    std::unique_ptr<FakeService> m_fake;
    std::unique_ptr<TestWindow> m_window;
};

// Creates the application object and runs every private slot as a test.
QTEST_MAIN(LessonRowDownloadTest)
#include "lesson_row_download_test.moc"
