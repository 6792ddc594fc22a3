#pragma once

#include <QAccessibleWidget>

class Navigator;

// The navigator as assistive technology sees it: its route pages, except that while a dialog is
// open only the dialog is there. The screens under it are dimmed but out of reach, so a screen
// reader must neither show them nor offer their controls, as for any modal dialog.
class NavigatorAccessible : public QAccessibleWidget {
public:
    explicit NavigatorAccessible(Navigator* navigator);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    // Registers the factory once; every navigator calls it when it is made.
    static void install();

private:
    // The pages in reach, bottom first.
    QList<QWidget*> reachable() const;
};
