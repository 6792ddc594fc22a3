/*
 * Checks that each tappable control of the widget kit behaves as a button for the keyboard and for
 * assistive technology. make() builds one control per data row from its kind string and spies on
 * the signal that reports its taps. tapTargets drives it with Space, Return, Enter and a letter,
 * then through its accessible press action, counting taps against the row's acts flag.
 * emptiedLabelGivesUpTheFocus checks that a focused label whose text is cleared passes the focus
 * on and stops taking it.
 */
#include "core/constant/app_icons.h"
#include "core/helper/localization.h"
#include "core/shared/widgets/custom_button.h"
#include "core/shared/widgets/custom_error.h"
#include "core/shared/widgets/custom_icon.h"
#include "core/shared/widgets/tap_label.h"
#include "core/style/app_size.h"
#include "support/test_state.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// One kit control that acts on a tap, and the signal that reports the tap.
struct Tappable {
    // Owns the control; the spy below was made on the same object before the pointer was moved
    // here, and moving a unique_ptr keeps the object's address.
    std::unique_ptr<QWidget> widget;
    // Declared after the widget, so it is destroyed first and never outlives the object it spies
    // on.
    std::unique_ptr<QSignalSpy> taps;
};

// The order of the tests matters: "busy button" is matched before any suffix test, "tappable icon"
// and "plain icon" share the icon branch, "label" and "emptied label" share the label branch, and
// any other kind, here "error panel", gives a CustomError.
Tappable make(const QString& kind) {
    Tappable target;
    if (kind == QLatin1String("button")) {
        auto button = std::make_unique<CustomButton>(QStringLiteral("Next"));
        target.taps = std::make_unique<QSignalSpy>(button.get(), &CustomButton::clicked);
        target.widget = std::move(button);
    } else if (kind == QLatin1String("busy button")) {
        auto button = std::make_unique<CustomButton>(QStringLiteral("Next"));
        // Loading is set before the spy exists, so the spy counts only taps made while busy.
        button->setLoading(true);
        target.taps = std::make_unique<QSignalSpy>(button.get(), &CustomButton::clicked);
        target.widget = std::move(button);
    } else if (kind.endsWith(QLatin1String("icon"))) {
        auto icon = std::make_unique<CustomIcon>(AppIcons::eyeOpen, 50);
        // Only "tappable icon" can be tapped; "plain icon" is the same icon with tapping off.
        icon->setTappable(kind == QLatin1String("tappable icon"));
        icon->setAccessibleName(QStringLiteral("Show password"));
        target.taps = std::make_unique<QSignalSpy>(icon.get(), &CustomIcon::tapped);
        target.widget = std::move(icon);
    } else if (kind.endsWith(QLatin1String("label"))) {
        auto label = std::make_unique<TapLabel>(QStringLiteral("Skip"));
        if (kind == QLatin1String("emptied label")) {
            label->setText(QString());
        }
        target.taps = std::make_unique<QSignalSpy>(label.get(), &TapLabel::tapped);
        target.widget = std::move(label);
    } else {
        auto panel = std::make_unique<CustomError>();
        target.taps = std::make_unique<QSignalSpy>(panel.get(), &CustomError::reloadRequested);
        target.widget = std::move(panel);
    }
    return target;
}

}  // namespace

// Every tap target of the kit is reachable with Tab, acts on Space, Enter and Return, and is a
// named button with a press action to assistive technology; one that cannot be tapped is none
// of these.
class KitKeyboardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Sets the window size AppSize scales by before any control is made.
    void initTestCase() {
        TestState::prepareApplication();
        AppSize::setWindowSizeForTests(QSizeF(375, 768));
    }

    void tapTargets_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("acts");
        QTest::addColumn<QString>("name");
        QTest::newRow("button") << "button" << true << "Next";
        QTest::newRow("busy button") << "busy button" << false << "Next";
        QTest::newRow("tappable icon") << "tappable icon" << true << "Show password";
        QTest::newRow("plain icon") << "plain icon" << false << "Show password";
        QTest::newRow("label") << "label" << true << "Skip";
        QTest::newRow("emptied label") << "emptied label" << false << "";
        // The panel's expected name is the localized text for "core.reload", not a literal.
        QTest::newRow("error panel")
            << "error panel" << true << Localization::text(QStringLiteral("core.reload"));
    }

    void tapTargets() {
        QFETCH(QString, kind);
        QFETCH(bool, acts);
        QFETCH(QString, name);
        Tappable target = make(kind);
        QWidget* widget = target.widget.get();
        const bool busy = kind == QLatin1String("busy button");
        // A busy button keeps Tab focus though it does not act. For example, "busy button" has
        // acts false and busy true, so focus is expected; "plain icon" has both false, so none is.
        QCOMPARE(bool(widget->focusPolicy() & Qt::TabFocus), acts || busy);

        // Grows by one per key only for controls that act: after Space, Return and Enter an acting
        // control has 3 taps, others 0.
        int expected = 0;
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(widget, key);
            expected += acts ? 1 : 0;
            QCOMPARE(target.taps->count(), expected);
        }
        // Other keys pass through.
        QTest::keyClick(widget, Qt::Key_A);
        QCOMPARE(target.taps->count(), expected);

        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(face);
        // A plain icon must not present itself as a button; the name and action checks below do
        // not apply to it.
        if (kind == QLatin1String("plain icon")) {
            QVERIFY(face->role() != QAccessible::Button);
            return;
        }
        // An emptied label has no text to be named by, so its role, name and action are not
        // checked.
        if (kind == QLatin1String("emptied label")) {
            return;
        }
        QCOMPARE(face->role(), QAccessible::Button);
        QCOMPARE(face->text(QAccessible::Name), name);
        // The accessible busy state follows setLoading, and is false for every other kind.
        QCOMPARE(bool(face->state().busy), busy);
        QVERIFY(face->actionInterface());
        QVERIFY(face->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The press action adds a tap only where keys did; a busy button still lists the action,
        // but pressing it adds nothing.
        QCOMPARE(target.taps->count(), expected + (acts ? 1 : 0));
    }

    void emptiedLabelGivesUpTheFocus() {
        QWidget window;
        // The label is made before the button, so the button follows it in the window's tab order
        // and is where the focus should go.
        auto* label = new TapLabel(QStringLiteral("Skip"), &window);
        auto* after = new CustomButton(QStringLiteral("Next"), &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        label->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(label->hasFocus());
        label->setText(QString());
        QTRY_VERIFY(after->hasFocus());
        // Besides moving the focus away, an emptied label must refuse it from now on.
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    }
};

QTEST_MAIN(KitKeyboardTest)
#include "kit_keyboard_test.moc"
