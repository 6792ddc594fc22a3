#include "core/shared/widgets/tap_target.h"
#include "core/shared/widgets/tap_label.h"
#include "core/style/app_colors.h"
#include "core/style/app_size.h"
#include "core/style/app_theme.h"
#include "support/test_state.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

// A bare tap target that draws its focus ring, and can be made untappable or busy.
class Target : public TapTarget {
public:
    explicit Target(QWidget* parent = nullptr) : TapTarget(parent) {
        setFocusPolicy(Qt::StrongFocus);
        resize(60, 40);
    }
    bool tappable = true;
    bool busy = false;
    bool isTappable() const override { return tappable; }
    bool isBusy() const override { return busy; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintFocusRing(painter, 6, AppColors::primary());
    }
};

// Sends one event as the window system would and tells whether some widget took it.
bool taken(QWidget* widget, QEvent* event) {
    QApplication::sendEvent(widget, event);
    return event->isAccepted();
}

bool mouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, QPointF at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? button : Qt::NoButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    return taken(widget, &event);
}

}  // namespace

// What makes a tap on any tap target (keys, pointer, assistive technology), and that the text
// target draws and measures exactly as a focusable QLabel does (what it was before).
class TapTargetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        TestState::prepareApplication();
        AppTheme::loadFonts();
        AppSize::setWindowSizeForTests(QSizeF(375, 768));
    }

    void keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("taps");
        QTest::addColumn<bool>("kept");
        QTest::newRow("space") << int(Qt::Key_Space) << false << true << true;
        QTest::newRow("return") << int(Qt::Key_Return) << false << true << true;
        QTest::newRow("enter") << int(Qt::Key_Enter) << false << true << true;
        // Held down: taken, so that nothing else acts on it, but no further tap.
        QTest::newRow("space repeating") << int(Qt::Key_Space) << true << false << true;
        QTest::newRow("return repeating") << int(Qt::Key_Return) << true << false << true;
        // A button of Qt's would move the focus on an arrow; a tap target passes it on.
        QTest::newRow("left") << int(Qt::Key_Left) << false << false << false;
        QTest::newRow("down") << int(Qt::Key_Down) << false << false << false;
        QTest::newRow("letter") << int(Qt::Key_A) << false << false << false;
        QTest::newRow("escape") << int(Qt::Key_Escape) << false << false << false;
    }
    void keys() {
        QFETCH(int, key);
        QFETCH(bool, repeat);
        QFETCH(bool, taps);
        QFETCH(bool, kept);
        Target target;
        QSignalSpy tapped(&target, &TapTarget::tapped);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
        QCOMPARE(taken(&target, &press), kept);
        QCOMPARE(tapped.count(), taps ? 1 : 0);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), repeat);
        (void)taken(&target, &release);
        QCOMPARE(tapped.count(), taps ? 1 : 0);
    }

    void pointer_data() {
        QTest::addColumn<int>("pressed");
        QTest::addColumn<int>("released");
        QTest::addColumn<QPointF>("releasedAt");
        QTest::addColumn<bool>("taps");
        const auto left = int(Qt::LeftButton);
        const auto right = int(Qt::RightButton);
        QTest::newRow("inside") << left << left << QPointF(50, 30) << true;
        QTest::newRow("released outside") << left << left << QPointF(70, 30) << false;
        QTest::newRow("released above") << left << left << QPointF(10, -1) << false;
        QTest::newRow("right button") << right << right << QPointF(10, 10) << false;
        QTest::newRow("right released") << left << right << QPointF(10, 10) << false;
        QTest::newRow("no press") << 0 << left << QPointF(10, 10) << false;
    }
    void pointer() {
        QFETCH(int, pressed);
        QFETCH(int, released);
        QFETCH(QPointF, releasedAt);
        QFETCH(bool, taps);
        Target target;
        QSignalSpy tapped(&target, &TapTarget::tapped);
        // Every press and release on the target stays with it, whatever the button.
        if (pressed != 0) {
            QVERIFY(mouse(&target, QEvent::MouseButtonPress, Qt::MouseButton(pressed),
                          QPointF(10, 10)));
        }
        QCOMPARE(tapped.count(), 0);
        QVERIFY(mouse(&target, QEvent::MouseButtonRelease, Qt::MouseButton(released), releasedAt));
        QCOMPARE(tapped.count(), taps ? 1 : 0);
        // A release ends the press: a second one makes no tap.
        QVERIFY(mouse(&target, QEvent::MouseButtonRelease, Qt::MouseButton(released), releasedAt));
        QCOMPARE(tapped.count(), taps ? 1 : 0);
    }

    void assistiveTechnologySeesAButton() {
        Target target;
        target.setText(QStringLiteral("Reload"));
        QSignalSpy tapped(&target, &TapTarget::tapped);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&target);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::Button);
        // Named by its text, unless it has an accessible name.
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Reload"));
        target.setAccessibleName(QStringLiteral("Reload the list"));
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Reload the list"));
        QVERIFY(face->actionInterface());
        QCOMPARE(face->actionInterface()->actionNames(),
                 QStringList{QAccessibleActionInterface::pressAction()});
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(tapped.count(), 1);
        QVERIFY(!face->state().busy);
        target.busy = true;
        QVERIFY(face->state().busy);
    }

    void untappableTargetLetsEverythingPass() {
        Target target;
        target.tappable = false;
        QSignalSpy tapped(&target, &TapTarget::tapped);
        QVERIFY(!mouse(&target, QEvent::MouseButtonPress, Qt::LeftButton, QPointF(10, 10)));
        QVERIFY(!mouse(&target, QEvent::MouseButtonRelease, Qt::LeftButton, QPointF(10, 10)));
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
        QVERIFY(!taken(&target, &space));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&target);
        QVERIFY(face->role() != QAccessible::Button);
        QVERIFY(!face->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        target.activate();
        QCOMPARE(tapped.count(), 0);
    }

    // The ring shows when the keyboard brings the focus, not after a click.
    void focusRingOnlyFromTheKeyboard() {
        QWidget window;
        window.resize(100, 60);
        auto* target = new Target(&window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QImage plain = target->grab().toImage();
        target->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(target->hasFocus());
        QCOMPARE(target->grab().toImage(), plain);
        target->clearFocus();
        target->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(target->hasFocus());
        QVERIFY(target->grab().toImage() != plain);
        target->clearFocus();
        QCOMPARE(target->grab().toImage(), plain);
    }

    void labelLooksLikeAQLabel_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("latin") << QStringLiteral("Skip");
        QTest::newRow("arabic") << QStringLiteral("تخطي");
        QTest::newRow("ampersand") << QStringLiteral("Q&A");
        QTest::newRow("two words") << QStringLiteral("Skip this");
    }
    void labelLooksLikeAQLabel() {
        QFETCH(QString, text);
        QPalette ink = QApplication::palette();
        ink.setColor(QPalette::WindowText, Qt::black);
        const QFont font = AppTheme::font(AppSize::getSize(14), QFont::Medium);
        TapLabel tapLabel(text);
        QLabel label(text);
        // A QLabel that takes the focus lays its text out as a document.
        label.setFocusPolicy(Qt::TabFocus);
        for (QWidget* widget : {static_cast<QWidget*>(&tapLabel), static_cast<QWidget*>(&label)}) {
            widget->setFont(font);
            widget->setPalette(ink);
        }
        QCOMPARE(tapLabel.sizeHint(), label.sizeHint());
        QCOMPARE(tapLabel.minimumSizeHint(), label.minimumSizeHint());
        // As large as the text, then wider and taller: placed the same way inside.
        for (const QSize extra : {QSize(0, 0), QSize(30, 41), QSize(7, 52)}) {
            tapLabel.resize(label.sizeHint() + extra);
            label.resize(label.sizeHint() + extra);
            QCOMPARE(tapLabel.grab().toImage(), label.grab().toImage());
        }
        // An '&' is shown, not made a shortcut.
        QVERIFY(tapLabel.shortcut().isEmpty());

        tapLabel.setText(QString());
        label.setText(QString());
        QCOMPARE(tapLabel.sizeHint(), label.sizeHint());
        QCOMPARE(tapLabel.focusPolicy(), Qt::NoFocus);
    }
};

QTEST_MAIN(TapTargetTest)
#include "tap_target_test.moc"
