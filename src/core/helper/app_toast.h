#pragma once

#include "core/shared/widgets/toast_host.h"

#include <QColor>
#include <QPointer>
#include <QString>

// Short notices at the top right of the window, above every screen and dialog. They close by
// themselves after 3 s or through their close button. The message is shown as given.
class AppToast {
public:
    AppToast() = delete;

    static void error(const QString& message);
    static void success(const QString& message);

    static void attach(ToastHost* host);
    static ToastHost* host() { return s_host.data(); }
    static void resetForTests();

private:
    static void show(const QString& message, const QColor& background);

    static inline QPointer<ToastHost> s_host;
};
