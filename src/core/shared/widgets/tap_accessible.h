#pragma once

#include <QAccessibleWidget>
#include <functional>

class QKeyEvent;

// How assistive technology sees the tap targets that are not Qt buttons (a tappable CustomIcon,
// a TapLabel, the CustomError panel, the home header) and CustomButton, whose press action must
// be refused while it is busy: a button whose press action does what a tap does. A widget opts
// in with the property "tapTarget" set to true and a slot "activate()"; its accessible name is
// the widget's accessibleName, else its text. A busy CustomButton reports the busy state.
class TapAccessible : public QAccessibleWidget {
public:
    explicit TapAccessible(QWidget* widget);

    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& action) override;

    // Registers the factory once; every tap target calls it when it is made.
    static void install();
    // Marks `widget` as a tap target.
    static void markTapTarget(QWidget* widget);
    // Space, Return and Enter tap a focused tap target, as they press a button. True when `event`
    // is one of them (it is then accepted); `tap` runs unless the key repeats.
    static bool takeTapKey(QKeyEvent* event, const std::function<void()>& tap);
};
