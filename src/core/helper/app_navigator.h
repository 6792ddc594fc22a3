#pragma once

#include "core/shared/widgets/navigator.h"

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>
#include <memory>

// Reaches the application frame's one navigator from anywhere (screens, state holders, the HTTP
// interceptor). Before a navigator is attached push, remove and pop do nothing.
class AppNavigator {
public:
    AppNavigator() = delete;

    // Pushes `screen`; completes when that route has been popped (or dropped by remove, or the
    // navigator has gone). Callers usually discard the task.
    static QCoro::Task<> push(std::unique_ptr<QWidget> screen);
    // Pushes `screen` and drops every other route, dialogs included; completes like push.
    static QCoro::Task<> remove(std::unique_ptr<QWidget> screen);
    // Pops the topmost route, a dialog or a screen.
    static void pop();
    // Shows `content` as a modal dialog over a dimmed barrier that ignores taps; pop() closes it.
    static void dialog(std::unique_ptr<QWidget> content);

    // Throws std::logic_error("Context is not available") when no navigator is attached.
    static Navigator* context();

    static void attach(Navigator* navigator);
    static void resetForTests();

private:
    static inline QPointer<Navigator> s_navigator;
};
