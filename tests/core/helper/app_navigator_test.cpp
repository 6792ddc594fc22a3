/*
 * Drives AppNavigator's free functions against the Navigator of a fresh TestWindow in each test.
 * remove replaces every route with a new screen, push covers the current screen, dialog opens a
 * screen over a barrier, and pop goes back. push and remove return tasks that become ready once
 * their screen leaves the stack. The tests check the route count, the top screen and which tasks
 * are ready. QPointer and QTRY_VERIFY check that the widgets of closed screens get deleted, which
 * can happen after the call returns.
 */
#include "core/helper/app_navigator.h"
#include "core/shared/widgets/dialog_barrier.h"
#include "core/shared/widgets/navigator.h"
#include "core/style/app_size.h"
#include "support/test_state.h"
#include "support/test_window.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// A screen with state of its own: a text field the test types into.
std::unique_ptr<QWidget> screen(const QString& name) {
    // Each screen holds a QLineEdit named field, so a test can leave text in it and later find the
    // text unchanged, and key clicks have a child to go to.
    auto widget = std::make_unique<QWidget>();
    widget->setObjectName(name);
    widget->setWindowTitle(name);
    auto* field = new QLineEdit(widget.get());
    field->setObjectName(QStringLiteral("field"));
    auto* column = new QVBoxLayout(widget.get());
    column->addWidget(field);
    return widget;
}

// Gives an empty name when nothing is on top, instead of dereferencing null.
QString topName(const Navigator& navigator) {
    return navigator.topContent() ? navigator.topContent()->objectName() : QString();
}

}  // namespace

class AppNavigatorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        TestState::prepareApplication();
        // Set once for the whole case, before any TestWindow exists.
        AppSize::setWindowSizeForTests(QSizeF(375, 768));
    }

    // The state is reset and a new window is made before every test, so no route or dialog carries
    // over from the last one.
    void init() {
        TestState::reset();
        m_window = std::make_unique<TestWindow>();
        m_navigator = m_window->navigator();
    }

    // Destroying the window also destroys its navigator; m_navigator then dangles until the next
    // init.
    void cleanup() { m_window.reset(); }

    void backReturnsToTheCoveredScreenWithItsState_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("back control") << "button";
        QTest::newRow("escape") << "escape";
        QTest::newRow("alt+left") << "alt+left";
    }
    // The rows reach the same back action three ways.
    void backReturnsToTheCoveredScreenWithItsState() {
        QFETCH(QString, how);
        auto first = AppNavigator::remove(screen(QStringLiteral("first")));
        // A QPointer turns null when its widget is destroyed, which is how the test sees the
        // closed screen go.
        QPointer<QWidget> firstScreen = m_navigator->currentScreen();
        firstScreen->findChild<QLineEdit*>(QStringLiteral("field"))
            ->setText(QStringLiteral("kept"));
        QVERIFY(!m_navigator->canGoBack());

        auto second = AppNavigator::push(screen(QStringLiteral("second")));
        QPointer<QWidget> secondScreen = m_navigator->currentScreen();
        QCOMPARE(m_navigator->routeCount(), 2);
        QVERIFY(m_navigator->canGoBack());
        // The push task stays pending while its screen is on the stack.
        QVERIFY(!second.isReady());

        if (how == QLatin1String("button")) {
            // The back control sits on the screen widget's parent, not inside the screen itself.
            auto* back = secondScreen->parentWidget()->findChild<QToolButton*>(
                QStringLiteral("navigatorBack"));
            QVERIFY(back);
            QTest::mouseClick(back, Qt::LeftButton);
        } else if (how == QLatin1String("escape")) {
            QTest::keyClick(secondScreen->findChild<QLineEdit*>(), Qt::Key_Escape);
        } else {
            QTest::keyClick(secondScreen->findChild<QLineEdit*>(), Qt::Key_Left, Qt::AltModifier);
        }

        // Once the key or click has been handled: the screen is never closed inside it.
        QTRY_COMPARE(m_navigator->routeCount(), 1);
        QVERIFY(second.isReady());
        // The first screen is still on the stack, so its remove task stays pending.
        QVERIFY(!first.isReady());
        QCOMPARE(m_navigator->currentScreen(), firstScreen.data());
        QCOMPARE(firstScreen->findChild<QLineEdit*>(QStringLiteral("field"))->text(),
                 QStringLiteral("kept"));
        // The widget is deleted later than the pop itself, hence QTRY.
        QTRY_VERIFY(secondScreen.isNull());
        QTRY_VERIFY(firstScreen->isVisible());
    }

    void theOnlyScreenHasNoBackAction() {
        auto only = AppNavigator::remove(screen(QStringLiteral("only")));
        // Neither Escape nor pop has anything to go back to: the only route stays, and its task
        // stays pending.
        QTest::keyClick(m_navigator->currentScreen()->findChild<QLineEdit*>(), Qt::Key_Escape);
        AppNavigator::pop();
        QCOMPARE(m_navigator->routeCount(), 1);
        QCOMPARE(topName(*m_navigator), QStringLiteral("only"));
        QVERIFY(!only.isReady());
    }

    void removeWithAnOpenDialogLeavesOnlyTheNewScreen() {
        auto first = AppNavigator::remove(screen(QStringLiteral("first")));
        auto second = AppNavigator::push(screen(QStringLiteral("second")));
        AppNavigator::dialog(screen(QStringLiteral("dialog")));
        QPointer<QWidget> dialog = m_navigator->topContent();
        QVERIFY(m_navigator->hasDialog());
        QCOMPARE(m_navigator->routeCount(), 3);

        // This one remove clears the dialog and both screens below it.
        auto last = AppNavigator::remove(screen(QStringLiteral("last")));

        QCOMPARE(m_navigator->routeCount(), 1);
        QVERIFY(!m_navigator->hasDialog());
        QCOMPARE(topName(*m_navigator), QStringLiteral("last"));
        QVERIFY(!m_navigator->canGoBack());
        QVERIFY(first.isReady());
        QVERIFY(second.isReady());
        QVERIFY(!last.isReady());
        QTRY_VERIFY(dialog.isNull());
    }

    // Three removes in a row, with no event loop between them; both covered screens get deleted
    // and the last one is shown.
    void twoQuickRemovesLeaveTheLaterScreen() {
        AppNavigator::remove(screen(QStringLiteral("start")));
        QPointer<QWidget> start = m_navigator->currentScreen();
        AppNavigator::remove(screen(QStringLiteral("earlier")));
        QPointer<QWidget> earlier = m_navigator->currentScreen();
        AppNavigator::remove(screen(QStringLiteral("later")));

        QCOMPARE(m_navigator->routeCount(), 1);
        QCOMPARE(topName(*m_navigator), QStringLiteral("later"));
        QTRY_VERIFY(start.isNull() && earlier.isNull());
        QVERIFY(m_navigator->currentScreen()->isVisible());
    }

    void tapsOnTheBarrierKeepTheDialogOpen() {
        AppNavigator::remove(screen(QStringLiteral("below")));
        AppNavigator::dialog(screen(QStringLiteral("dialog")));
        auto* barrier = m_navigator->findChild<DialogBarrier*>();
        QVERIFY(barrier);
        // Clicks near two opposite corners of the barrier and Escape inside the dialog all leave
        // it open; only pop closes it.
        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseClick(barrier, Qt::LeftButton, {},
                          QPoint(barrier->width() - 3, barrier->height() - 3));
        QTest::keyClick(barrier->content()->findChild<QLineEdit*>(), Qt::Key_Escape);
        QVERIFY(m_navigator->hasDialog());
        QCOMPARE(topName(*m_navigator), QStringLiteral("dialog"));

        AppNavigator::pop();
        QVERIFY(!m_navigator->hasDialog());
        QCOMPARE(topName(*m_navigator), QStringLiteral("below"));
    }

    void destroyingTheNavigatorCompletesEveryWaiter() {
        auto first = AppNavigator::remove(screen(QStringLiteral("first")));
        auto second = AppNavigator::push(screen(QStringLiteral("second")));
        // Discarded tasks too: their frames must be freed (the sanitizer build checks for leaks).
        AppNavigator::push(screen(QStringLiteral("discarded")));
        // Destroying the window with three routes on the stack makes both kept tasks ready.
        m_window.reset();
        QVERIFY(first.isReady());
        QVERIFY(second.isReady());
    }

    void withoutANavigatorNothingHappens() {
        m_window.reset();
        // With no navigator, push and remove return tasks that are already ready, and pop does
        // nothing.
        auto pushed = AppNavigator::push(screen(QStringLiteral("orphan")));
        QVERIFY(pushed.isReady());
        QVERIFY(AppNavigator::remove(screen(QStringLiteral("orphan"))).isReady());
        AppNavigator::pop();
        try {
            // context() must throw std::logic_error; if it returns, QFAIL fails the test.
            AppNavigator::context();
            QFAIL("context() answered without a navigator");
        } catch (const std::logic_error& error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Context is not available"));
        }
    }

private:
    // Owns the window for one test; m_navigator points into it and is valid only between init and
    // cleanup.
    std::unique_ptr<TestWindow> m_window;
    Navigator* m_navigator = nullptr;
};

QTEST_MAIN(AppNavigatorTest)
#include "app_navigator_test.moc"
