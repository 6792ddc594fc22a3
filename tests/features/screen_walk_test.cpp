#include "core/helper/app_navigator.h"
#include "core/helper/localization.h"
#include "core/media/lesson_playback.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/shared/widgets/custom_button.h"
#include "core/shared/widgets/custom_error.h"
#include "core/shared/widgets/navigator.h"
#include "features/auth/presentation/screens/sign_in/screens/sign_in_screen.h"
#include "features/home/data/repo/lesson_downloads.h"
#include "features/home/presentation/controllers/home_cubit.h"
#include "features/home/presentation/dialogs/logout_dialog.h"
#include "features/home/presentation/screens/downloads_screen.h"
#include "features/home/presentation/screens/home_screen.h"
#include "features/home/presentation/screens/profile_data_screen.h"
#include "features/home/presentation/screens/profile_screen.h"
#include "features/home/presentation/screens/windows_video_screen.h"
#include "features/home/presentation/widgets/catalogue_grid.h"
#include "features/home/presentation/widgets/catalogue_list.h"
#include "features/home/presentation/widgets/home_header.h"
#include "features/home/presentation/widgets/my_screen.h"
#include "features/home/presentation/widgets/profile_row.h"
#include "features/home/presentation/widgets/video_control_bar.h"
#include "features/home/presentation/widgets/video_seek_bar.h"
#include "features/intro/presentation/onboarding/screens/onboarding_screen.h"
#include "my_app.h"
#include "support/await_task.h"
#include "support/fake_connectivity_monitor.h"
#include "support/fake_service.h"
#include "support/log_capture.h"
#include "support/test_state.h"
#include "support/test_window.h"

#include <QAccessible>
#include <QApplication>
#include <QMediaPlayer>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <optional>

namespace {

QString describe(const QWidget* widget) {
    return QStringLiteral("%1 (%2)").arg(widget->metaObject()->className(), widget->objectName());
}

QAccessibleInterface* accessibleOf(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget);
}

// The name assistive technology gives the control with the focus (for a grid, its current card).
QString focusedName(QWidget* widget) {
    QAccessibleInterface* face = accessibleOf(widget);
    if (face == nullptr) {
        return {};
    }
    if (QAccessibleInterface* child = face->focusChild()) {
        return child->text(QAccessible::Name);
    }
    return face->text(QAccessible::Name);
}

// Every node below `face`, depth first.
void collect(QAccessibleInterface* face, QList<QAccessibleInterface*>& nodes, int depth = 0) {
    if (face == nullptr || depth > 60) {
        return;
    }
    nodes << face;
    for (int i = 0; i < face->childCount(); ++i) {
        collect(face->child(i), nodes, depth + 1);
    }
}

bool acts(QAccessibleInterface* face) {
    QAccessibleActionInterface* actions = face->actionInterface();
    if (actions == nullptr) {
        return false;
    }
    // Giving the focus is what every focusable widget offers; it is counted as focusable.
    QStringList names = actions->actionNames();
    names.removeAll(QAccessibleActionInterface::setFocusAction());
    return !names.isEmpty();
}

}  // namespace

// Every screen and dialog, walked with the Tab key and read through the accessibility tree, in
// both locales: each stop is a visible, named control that shows the focus, in reading order
// (a pushed screen's back control first);
// each shown control has a name; the screens underneath are not shown to assistive technology;
// and going back gives the focus to the control that opened the screen.
class ScreenWalkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        TestState::prepareApplication();
        // The caret of a focused field is always drawn, so that a grab never misses it.
        QApplication::setCursorFlashTime(0);
        QAccessible::setActive(true);
    }
    void cleanup() {
        m_window.reset();
        QTest::qWait(300);
        FakeConnectivityMonitor::uninstall();
        m_fake.reset();
        TestState::reset();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    void everyScreenWalksAndReads_data() {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar-EG") << "ar_EG";
        QTest::newRow("en-US") << "en_US";
    }
    void everyScreenWalksAndReads() {
        QFETCH(QString, locale);
        start(locale);

        AppNavigator::remove(std::make_unique<OnboardingScreen>());
        settle();
        check(QStringLiteral("onboarding"), 2);

        AppNavigator::remove(std::make_unique<SignInScreen>());
        settle();
        check(QStringLiteral("sign-in"), 4);

        AppNavigator::remove(std::make_unique<HomeScreen>());
        CatalogueGrid* subjects = waitForGrid();
        QVERIFY(subjects);
        check(QStringLiteral("home"), 2);

        // Down the catalogue with the keyboard alone: Enter on the focused card opens it.
        const QStringList levels{QStringLiteral("courses"), QStringLiteral("units"),
                                 QStringLiteral("lessons")};
        QList<CatalogueGrid*> grids{subjects};
        for (const QString& level : levels) {
            CatalogueGrid* grid = grids.last();
            grid->setFocus(Qt::TabFocusReason);
            QTest::keyClick(grid, Qt::Key_Return);
            CatalogueGrid* next = waitForGrid(grid);
            QVERIFY2(next, qPrintable(level));
            grids << next;
            check(level, 2);  // the back control and the grid
        }
        grids.last()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(grids.last(), Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<WindowsVideoScreen*>(m_navigator->currentScreen()));
        auto* video = qobject_cast<WindowsVideoScreen*>(m_navigator->currentScreen());
        QTRY_VERIFY(video->playerPanel() != nullptr);
        settle();
        // The back control, the seek bar and the player's buttons (not the next one, which has
        // nothing to go to), and the download action under the video; the video box reads left
        // to right in every language.
        check(QStringLiteral("video"), 8, Qt::LeftToRight, false);
        const QWidget* seekBar = video->playerPanel()->controlBar()->seekBar();
        QAccessibleInterface* slider = accessibleOf(const_cast<QWidget*>(seekBar));
        QCOMPARE(slider->role(), QAccessible::Slider);
        QVERIFY(slider->valueInterface() != nullptr);
        QVERIFY(!slider->text(QAccessible::Value).isEmpty());

        // Back up with Escape: each time the card that opened the screen has the focus again.
        for (qsizetype level = grids.size() - 1; level >= 0; --level) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTRY_COMPARE(QApplication::focusWidget(), grids[level]);
            QVERIFY(grids[level]->showsKeyboardFocus());
            QCOMPARE(grids[level]->currentIndex().row(), 0);
            QVERIFY(!focusedName(grids[level]).isEmpty());
        }

        // A lesson kept for offline use, for the downloaded lessons screen.
        LessonModel kept;
        kept.id = JsonNumber(qint64(1001));
        kept.name = QStringLiteral("Fractions");
        VideoModel keptVideo;
        keptVideo.path = m_fake->service().origin() + QStringLiteral("/storage/videos/lesson.webm");
        LessonDownload* download = LessonDownloads::current()->download(kept, keptVideo, {});
        QVERIFY(download != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(download->isComplete(), 15000);

        // The header opens the profile; the profile's rows open the details, the downloaded
        // lessons and the dialog.
        auto* header = m_navigator->currentScreen()->findChild<HomeHeader*>();
        QVERIFY(header);
        header->setFocus(Qt::TabFocusReason);
        QTest::keyClick(header, Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<ProfileScreen*>(m_navigator->currentScreen()));
        settle();
        check(QStringLiteral("profile"), 4);
        auto* profile = qobject_cast<ProfileScreen*>(m_navigator->currentScreen());
        profile->detailsRow()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(profile->detailsRow(), Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<ProfileDataScreen*>(m_navigator->currentScreen()));
        settle();
        check(QStringLiteral("profile details"), 6);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(QApplication::focusWidget(), profile->detailsRow());

        profile->downloadsRow()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(profile->downloadsRow(), Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<DownloadsScreen*>(m_navigator->currentScreen()));
        settle();
        check(QStringLiteral("downloaded lessons"), 3);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(QApplication::focusWidget(), profile->downloadsRow());

        profile->logoutRow()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(profile->logoutRow(), Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<LogoutDialog*>(m_navigator->topContent()));
        settle();
        check(QStringLiteral("logout dialog"), 2);
        auto* dialog = qobject_cast<LogoutDialog*>(m_navigator->topContent());
        dialog->noButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(dialog->noButton(), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), profile->logoutRow());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(QApplication::focusWidget(), header);

        // A failed fetch: the error panel is one named stop.
        auto error = std::make_unique<CustomError>();
        error->setWindowTitle(Localization::text(QStringLiteral("core.error_title")));
        AppNavigator::push(std::move(error));
        settle();
        check(QStringLiteral("error panel"), 2);
    }

    // On every pushed screen the title bar's back control is a Tab stop, and Alt+Left, the
    // keyboard's Back key, the mouse's back button and the control itself go back, one screen at
    // a time, to the control that opened it.
    void everyPushedScreenGoesBack_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("locale");
        QTest::newRow("alt+left, ar-EG") << "alt+left"
                                         << "ar_EG";
        QTest::newRow("alt+left, en-US") << "alt+left"
                                         << "en_US";
        QTest::newRow("back key") << "back key"
                                  << "en_US";
        QTest::newRow("mouse back button") << "mouse"
                                           << "ar_EG";
        QTest::newRow("back control by keyboard") << "control"
                                                  << "en_US";
    }
    void everyPushedScreenGoesBack() {
        QFETCH(QString, way);
        QFETCH(QString, locale);
        start(locale);
        AppNavigator::remove(std::make_unique<HomeScreen>());
        QList<CatalogueGrid*> grids{waitForGrid()};
        QVERIFY(grids.first());
        QList<QWidget*> openers;
        QStringList opened;
        for (const QString& level : {QStringLiteral("courses"), QStringLiteral("units"),
                                     QStringLiteral("lessons"), QStringLiteral("video")}) {
            CatalogueGrid* grid = grids.last();
            grid->setFocus(Qt::TabFocusReason);
            QTest::keyClick(grid, Qt::Key_Return);
            openers << grid;
            opened << level;
            if (level == QLatin1String("video")) {
                QTRY_VERIFY(qobject_cast<WindowsVideoScreen*>(m_navigator->currentScreen()));
                settle();
            } else {
                grids << waitForGrid(grid);
                QVERIFY2(grids.last(), qPrintable(level));
            }
        }
        goBackThrough(way, openers, opened);

        auto* header = m_navigator->currentScreen()->findChild<HomeHeader*>();
        header->setFocus(Qt::TabFocusReason);
        QTest::keyClick(header, Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<ProfileScreen*>(m_navigator->currentScreen()));
        settle();
        auto* profile = qobject_cast<ProfileScreen*>(m_navigator->currentScreen());
        profile->detailsRow()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(profile->detailsRow(), Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<ProfileDataScreen*>(m_navigator->currentScreen()));
        settle();
        goBackThrough(way, {header, profile->detailsRow()},
                      {QStringLiteral("profile"), QStringLiteral("profile details")});
        // The first screen has no back action: nothing happens.
        QWidget* home = m_navigator->currentScreen();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Back);
        QCOMPARE(m_navigator->currentScreen(), home);
        QCOMPARE(m_navigator->routeCount(), 1);
    }

    // A grid reports its cards and nothing else: no empty cells, a press action that opens the
    // card, and no card while its screen is covered.
    void gridReportsOnlyItsCards() {
        LogCapture log;
        start(QStringLiteral("ar_EG"));
        m_fake->service().script(
            QStringLiteral("subjects/user"),
            FakeService::answer(200, TestState::json("{'data':[{'id':1,'name':'الرياضيات'},"
                                                     "{'id':2,'name':'العلوم'},"
                                                     "{'id':3,'name':'Art'}]}")));
        AppNavigator::remove(std::make_unique<HomeScreen>());
        CatalogueGrid* grid = waitForGrid();
        QVERIFY(grid);
        QCOMPARE(grid->model()->rowCount() * grid->model()->columnCount(), 4);
        QAccessibleInterface* list = accessibleOf(grid);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->childCount(), 3);
        const QStringList names{QStringLiteral("الرياضيات"), QStringLiteral("العلوم"),
                                QStringLiteral("Art")};
        for (int i = 0; i < 3; ++i) {
            QAccessibleInterface* card = list->child(i);
            QVERIFY(card);
            QCOMPARE(card->role(), QAccessible::ListItem);
            QCOMPARE(card->text(QAccessible::Name), names[i]);
            QCOMPARE(list->indexOfChild(card), i);
            QCOMPARE(card->parent(), list);
            QVERIFY(!card->state().invisible);
            QVERIFY(card->state().focusable);
            QCOMPARE(card->actionInterface()->actionNames(),
                     QStringList{QAccessibleActionInterface::pressAction()});
            QVERIFY(card->rect().isValid());
            QCOMPARE(list->childAt(card->rect().center().x(), card->rect().center().y()), card);
        }
        QCOMPARE(list->child(3), nullptr);

        // The keyboard's place is the focused card.
        grid->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->focusChild() != nullptr);
        QCOMPARE(list->focusChild()->text(QAccessible::Name), names[0]);
        QVERIFY(list->focusChild()->state().focused);
        // Moving the keyboard's place reports cards by the list's own numbers: no event names a
        // child the list does not have.
        QTest::keyClick(grid, Qt::Key_Down);
        QTRY_COMPARE(list->focusChild()->text(QAccessible::Name), names[2]);
        QTest::keyClick(grid, Qt::Key_Up);
        QTRY_COMPARE(list->focusChild()->text(QAccessible::Name), names[0]);
        QVERIFY2(!log.mentions(QStringLiteral("Cannot create accessible child")),
                 qPrintable(log.lines().join(QLatin1Char('\n'))));

        // Pressing the third card opens its courses; the covered grid shows no card then.
        list->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(m_navigator->currentScreen()->windowTitle(), names[2]);
        settle();
        for (int i = 0; i < 3; ++i) {
            QVERIFY(list->child(i)->state().invisible);
        }
    }

    // After a logout the screens that follow (the splash, then the onboarding pages) leave the
    // keyboard on a control of the onboarding page, not on nothing.
    void theScreenAfterALogoutHasTheFocus_data() {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar-EG") << "ar_EG";
        QTest::newRow("en-US") << "en_US";
    }
    void theScreenAfterALogoutHasTheFocus() {
        QFETCH(QString, locale);
        start(locale);
        AppNavigator::remove(std::make_unique<ProfileScreen>());
        settle();
        auto* profile = qobject_cast<ProfileScreen*>(m_navigator->currentScreen());
        QVERIFY(profile);
        checkArrival(QStringLiteral("profile"));
        QCOMPARE(QApplication::focusWidget(), profile->detailsRow());
        QTest::keyClick(profile->logoutRow(), Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<LogoutDialog*>(m_navigator->topContent()));
        auto* dialog = qobject_cast<LogoutDialog*>(m_navigator->topContent());
        QTest::keyClick(dialog->yesButton(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<OnboardingScreen*>(m_navigator->currentScreen()),
                                 10000);
        settle();
        checkArrival(QStringLiteral("onboarding after a logout"));
    }

    // Going back from the video screen at the end of a lesson played at half speed, with the focus
    // on Full screen, by Alt+Left: the screen and its player go after the key has been handled,
    // and the focus is back on the screen underneath (the sanitizer build checks nothing freed is
    // touched).
    void goingBackFromTheEndOfALessonByKeyboard() {
        start(QStringLiteral("ar_EG"));
        m_window->host()->resize(1280, 720);
        auto opener = std::make_unique<QWidget>();
        QPointer<QWidget> under = opener.get();
        AppNavigator::remove(std::move(opener));
        LessonModel lesson;
        lesson.id = qint64(1001);
        lesson.name = QStringLiteral("مقدمة في المعادلات");
        AppNavigator::push(std::make_unique<WindowsVideoScreen>(lesson));
        QTRY_VERIFY(qobject_cast<WindowsVideoScreen*>(m_navigator->currentScreen()));
        QPointer<WindowsVideoScreen> video =
            qobject_cast<WindowsVideoScreen*>(m_navigator->currentScreen());
        QTRY_VERIFY_WITH_TIMEOUT(video->playerPanel() != nullptr, 10000);
        QVERIFY(video->isWideLayout());
        QPointer<MyScreen> panel = video->playerPanel();
        LessonPlayback* playback = panel->playback();
        QTRY_VERIFY_WITH_TIMEOUT(playback->duration() > 0, 20000);
        playback->setSpeed(0.5);
        playback->seekTo(playback->duration() - 300);
        QTRY_VERIFY_WITH_TIMEOUT(playback->hasEnded(), 20000);

        QToolButton* fullScreen = panel->controlBar()->fullScreenButton();
        panel->revealControls(true);
        fullScreen->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), fullScreen);
        QTest::keyClick(fullScreen, Qt::Key_Left, Qt::AltModifier);
        QTRY_VERIFY(!m_navigator->contains(video));
        QTRY_VERIFY(panel.isNull());
        QTRY_VERIFY_WITH_TIMEOUT(video.isNull(), 3000);
        QVERIFY(under);
        QVERIFY(QApplication::focusWidget() == under ||
                under->isAncestorOf(QApplication::focusWidget()));
    }

    // The application window is a frame to assistive technology, named as its title says.
    void theWindowIsAFrame() {
        TestState::startLocal(QByteArrayLiteral("{\"first_use\":false}"));
        MyApp app;
        QAccessibleInterface* window = accessibleOf(&app);
        QVERIFY(window);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Orvane"));
        QVERIFY(window->childCount() > 0);
    }

private:
    void start(const QString& locale) {
        m_fake = std::make_unique<FakeService>();
        const QByteArray settings = QStringLiteral(
                                        "{\"lang\":\"%1\",\"first_use\":false,\"locale\":\"%2\","
                                        "\"name\":\"ليان أحمد\",\"email\":\"layan@school.example\","
                                        "\"username\":\"layan\"}")
                                        .arg(locale.left(2), locale)
                                        .toUtf8();
        TestState::startClient(m_fake->baseUrl(), settings);
        awaitTask(CacheHelper::save(QStringLiteral("token"),
                                    m_fake->service().issueToken(FakeService::kUsername)));
        QGuiApplication::setLayoutDirection(Localization::isRightToLeft() ? Qt::RightToLeft
                                                                          : Qt::LeftToRight);
        FakeConnectivityMonitor::install({ConnectionKind::Wired});
        m_window = std::make_unique<TestWindow>();
        m_navigator = m_window->navigator();
        m_window->host()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window->host()));
    }

    // Once nothing slides: only the top route (and the screen under a dialog) is shown.
    void settle() {
        QTest::qWait(Navigator::kSlideMs);
        QVERIFY(QTest::qWaitFor(
            [this] {
                int shown = 0;
                for (QObject* child : m_navigator->children()) {
                    auto* page = qobject_cast<QWidget*>(child);
                    shown += page != nullptr && page->isVisible() ? 1 : 0;
                }
                return shown <= (m_navigator->hasDialog() ? 2 : 1);
            },
            5000));
    }

    // The grid of a list screen on top once its cards are there (other than `previous`).
    CatalogueGrid* waitForGrid(CatalogueGrid* previous = nullptr) {
        CatalogueGrid* grid = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                QWidget* screen = m_navigator->currentScreen();
                grid = screen != nullptr ? screen->findChild<CatalogueGrid*>() : nullptr;
                return grid != nullptr && grid != previous && grid->isVisible() &&
                       grid->gridModel() != nullptr && grid->model()->rowCount() > 0;
            },
            5000);
        settle();
        return grid;
    }

    // From the screen on top back to the first, one screen per step: `openers[i]` opened the
    // screen `names[i]`.
    void goBackThrough(const QString& way, const QList<QWidget*>& openers,
                       const QStringList& names) {
        for (qsizetype i = openers.size() - 1; i >= 0; --i) {
            QWidget* screen = m_navigator->currentScreen();
            const QString what = names[i] + QStringLiteral(", ") + way;
            auto* back =
                screen->parentWidget()->findChild<QToolButton*>(QStringLiteral("navigatorBack"));
            QVERIFY2(back && back->isVisible(), qPrintable(what + ": no back control shown"));
            QVERIFY2(back->focusPolicy() & Qt::TabFocus, qPrintable(what));
            if (way == QLatin1String("alt+left")) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
            } else if (way == QLatin1String("back key")) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Back);
            } else if (way == QLatin1String("mouse")) {
                // Over the middle of the screen, whatever control is there.
                const QPoint middle = screen->rect().center();
                QWidget* under = screen->childAt(middle);
                QWidget* target = under != nullptr ? under : screen;
                QTest::mouseClick(target, Qt::BackButton, {}, target->mapFrom(screen, middle));
            } else {
                back->setFocus(Qt::TabFocusReason);
                QVERIFY2(showsFocus(back), qPrintable(what + ": no focus ring"));
                QTest::keyClick(back, Qt::Key_Space);
            }
            QTRY_VERIFY2(!m_navigator->contains(screen), qPrintable(what + ": still open"));
            QTRY_COMPARE(QApplication::focusWidget(), openers[i]);
            settle();
        }
    }

    // Walks the screen on top with Tab and reads its accessibility tree. Its rows read in the
    // display language's direction unless `reading` says otherwise.
    void check(const QString& screen, int expectedStops,
               std::optional<Qt::LayoutDirection> reading = std::nullopt,
               bool focusOnArrival = true) {
        if (focusOnArrival) {
            checkArrival(screen);
        }
        walkTab(
            screen, expectedStops,
            reading.value_or(Localization::isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight));
        readTree(screen);
    }

    // The screen (or dialog) on top gave the focus to one of its own controls when it arrived:
    // the keyboard starts there, not on nothing or on the screen itself.
    void checkArrival(const QString& screen) {
        QWidget* top = m_navigator->topContent();
        QWidget* arrival = QApplication::focusWidget();
        QVERIFY2(arrival != nullptr,
                 qPrintable(screen + QStringLiteral(": nothing has the focus")));
        QVERIFY2(arrival == top || top->isAncestorOf(arrival),
                 qPrintable(screen + QStringLiteral(": the focus is outside it, on ") +
                            describe(arrival)));
        QVERIFY2((arrival->focusPolicy() & Qt::TabFocus) && arrival->isVisible(),
                 qPrintable(screen + QStringLiteral(": the focus is on no control but ") +
                            describe(arrival)));
    }

    // True when the window looks different with the focus taken away from `stop`; the focus is
    // given back with a Tab's reason.
    bool showsFocus(QWidget* stop) {
        QWidget* window = m_window->host();
        const QImage focused = window->grab().toImage();
        stop->clearFocus();
        const QImage unfocused = window->grab().toImage();
        stop->setFocus(Qt::TabFocusReason);
        return focused != unfocused;
    }

    void checkStop(const QString& screen, QWidget* stop) {
        const QString what = screen + QStringLiteral(": ") + describe(stop);
        QVERIFY2(stop->isVisible() && stop->isEnabled(), qPrintable(what));
        QVERIFY2(stop->focusPolicy() & Qt::TabFocus, qPrintable(what));
        QVERIFY2(!focusedName(stop).trimmed().isEmpty(), qPrintable(what + " has no name"));
        QVERIFY2(showsFocus(stop), qPrintable(what + " shows no focus"));
    }

    void walkTab(const QString& screen, int expectedStops, Qt::LayoutDirection reading) {
        const bool rtl = reading == Qt::RightToLeft;
        QList<QWidget*> stops;
        // Where the screen put the focus when it opened (after a key press) shows it already.
        QWidget* first = QApplication::focusWidget();
        if (first != nullptr && (first->focusPolicy() & Qt::TabFocus)) {
            // Given by the program before any key was pressed, it shows no ring yet; as a Tab
            // stop it must.
            first->clearFocus();
            first->setFocus(Qt::TabFocusReason);
            checkStop(screen, first);
            stops << first;
        }
        for (int press = 0; press < 30; ++press) {
            QWidget* from = QApplication::focusWidget();
            QTest::keyClick(from != nullptr ? from : m_window->host(), Qt::Key_Tab);
            QWidget* stop = QApplication::focusWidget();
            if (stop == nullptr || stop == from || stops.contains(stop)) {
                break;
            }
            checkStop(screen, stop);
            stops << stop;
        }
        QVERIFY2(stops.size() == expectedStops,
                 qPrintable(QStringLiteral("%1: %2 stops, expected %3")
                                .arg(screen)
                                .arg(stops.size())
                                .arg(expectedStops)));
        if (stops.isEmpty()) {
            return;
        }
        // The stops form a ring; it is read from its first stop in reading order.
        const auto place = [rtl](QWidget* w) {
            const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
            return std::make_pair(r.top(), rtl ? -r.right() : r.left());
        };
        const auto firstInReading =
            std::min_element(stops.begin(), stops.end(),
                             [&](QWidget* a, QWidget* b) { return place(a) < place(b); });
        std::rotate(stops.begin(), firstInReading, stops.end());
        // Reading order: down the screen, and along a row from its start side.
        for (qsizetype i = 1; i < stops.size(); ++i) {
            const QRect a(stops[i - 1]->mapToGlobal(QPoint(0, 0)), stops[i - 1]->size());
            const QRect b(stops[i]->mapToGlobal(QPoint(0, 0)), stops[i]->size());
            const bool sameRow =
                qAbs(a.center().y() - b.center().y()) < qMin(a.height(), b.height()) / 2;
            const bool inOrder =
                sameRow ? (rtl ? b.center().x() < a.center().x() : b.center().x() > a.center().x())
                        : b.center().y() > a.center().y();
            QVERIFY2(inOrder, qPrintable(screen + QStringLiteral(": ") + describe(stops[i - 1]) +
                                         QStringLiteral(" then ") + describe(stops[i])));
        }
    }

    // The route page (a direct child of the navigator) that holds `widget`, or null.
    QWidget* pageOf(QWidget* widget) const {
        for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
            if (w->parentWidget() == m_navigator) {
                return w;
            }
        }
        return nullptr;
    }

    void readTree(const QString& screen) {
        QList<QAccessibleInterface*> nodes;
        collect(accessibleOf(m_window->host()), nodes);
        // What may be shown: the top route only. The screen under a dialog is dimmed in sight,
        // but out of reach: a screen reader neither shows it nor offers its controls.
        const QList<QWidget*> shownPages{pageOf(m_navigator->topContent())};
        if (m_navigator->hasDialog()) {
            QWidget* covered = m_navigator->currentScreen();
            for (QAccessibleInterface* node : nodes) {
                auto* widget = qobject_cast<QWidget*>(node->object());
                QVERIFY2(widget == nullptr || !covered->isAncestorOf(widget),
                         qPrintable(screen + QStringLiteral(": ") + describe(widget) +
                                    QStringLiteral(" under the dialog is in reach")));
            }
        }
        for (QAccessibleInterface* node : nodes) {
            const QAccessible::State state = node->state();
            auto* widget = qobject_cast<QWidget*>(node->object());
            if (widget == nullptr && node->parent() != nullptr) {
                widget = qobject_cast<QWidget*>(node->parent()->object());
            }
            const QString what = screen + QStringLiteral(": ") +
                                 (widget != nullptr ? describe(widget) : QStringLiteral("?")) +
                                 QStringLiteral(" role %1").arg(node->role());
            QWidget* page = widget != nullptr ? pageOf(widget) : nullptr;
            if (page != nullptr && !shownPages.contains(page)) {
                QVERIFY2(state.invisible, qPrintable(what + " of a covered screen is shown"));
                QVERIFY2(!state.focusable,
                         qPrintable(what + " of a covered screen can take the focus"));
            }
            if (state.invisible) {
                continue;
            }
            if (state.focusable || acts(node)) {
                QVERIFY2(!node->text(QAccessible::Name).trimmed().isEmpty(),
                         qPrintable(what + " has no name"));
            }
            // Spaces around a name are read as pauses; in Arabic the comma is "،".
            const QString name = node->text(QAccessible::Name);
            QVERIFY2(name == name.trimmed(), qPrintable(what + " name \"" + name + "\""));
            QVERIFY2(!Localization::isRightToLeft() || !name.contains(QStringLiteral(", ")),
                     qPrintable(what + " name \"" + name + "\""));
        }
    }

    std::unique_ptr<FakeService> m_fake;
    std::unique_ptr<TestWindow> m_window;
    Navigator* m_navigator = nullptr;
};

QTEST_MAIN(ScreenWalkTest)
#include "screen_walk_test.moc"
