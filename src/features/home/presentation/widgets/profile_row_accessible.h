#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>

class ProfileRow;

// How assistive technology sees a profile row: a button named by its label whose press action
// does what a click does. Hidden (its screen covered by another), it cannot take the focus.
class ProfileRowAccessible : public QAccessibleWidget {
public:
    explicit ProfileRowAccessible(ProfileRow* row);

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& action) override;

    // Registers the factory once; every row calls it when it is made.
    static void install();
};
