#pragma once

#include <QAccessibleWidget>

class ToastNotice;

// A toast notice as assistive technology sees it: an alert named by its message, which screen
// readers speak as soon as it shows, wherever the focus is.
class ToastNoticeAccessible : public QAccessibleWidget {
public:
    explicit ToastNoticeAccessible(ToastNotice* notice);

    QString text(QAccessible::Text kind) const override;

    // Registers the factory once; every notice calls it when it is made.
    static void install();
};
