/*
 * Sends error and success notices to the attached ToastHost, with the background colour taken from
 * AppColors. The host sits in a QPointer, so a host that has been destroyed reads as null and the
 * notice goes to the log.
 */
#include "core/helper/app_toast.h"

#include "core/helper/log_categories.h"
#include "core/helper/static_state.h"
#include "core/shared/widgets/toast_host.h"
#include "core/style/app_colors.h"

#include <QDebug>

void AppToast::error(const QString& message) {
    show(message, AppColors::error());
}

void AppToast::success(const QString& message) {
    show(message, AppColors::success());
}

void AppToast::show(const QString& message, const QColor& background) {
    if (!s_host) {
        // No window to show it in (a headless test); the developer log still gets it.
        qCInfo(lcUi).noquote() << QStringLiteral("toast: ") + message;
        return;
    }
    s_host->showNotice(message, background);
}

void AppToast::attach(ToastHost* host) {
    s_host = host;
}

void AppToast::resetForTests() {
    s_host = nullptr;
}

// Registers resetForTests with StaticState during static initialisation.
[[maybe_unused]] const bool kAppToastResetRegistered =
    StaticState::add("AppToast", &AppToast::resetForTests);
