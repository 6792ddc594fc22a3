#pragma once

#include <QAccessibleWidget>

class TapTarget;

// How assistive technology sees a TapTarget: a button whose press action does what a tap does,
// named by the accessible name, else by its text, and busy while the target is. A target that
// cannot be tapped now is a plain widget to it.
class TapAccessible : public QAccessibleWidget {
public:
    explicit TapAccessible(TapTarget* target);

    QAccessible::Role role() const override;
    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& action) override;

    // Registers the factory once; every tap target calls it when it is made.
    static void install();

private:
    TapTarget* target() const;
};
