#pragma once

#include <QAccessibleWidget>

class MyApp;

// How assistive technology sees the application window: a frame (a top-level window of its
// own) named by the window title, rather than the plain panel a widget would be.
class MyAppAccessible : public QAccessibleWidget {
public:
    explicit MyAppAccessible(MyApp* app);

    // Registers the factory once; the application root calls it when it is made.
    static void install();
};
