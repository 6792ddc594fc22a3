/*
 * Defines the program's logging categories and a message handler placed in front of the previous
 * one. Lines from categories with the program's prefix are passed on as if they came from the
 * "default" category, so Qt's default format adds no category prefix. All other lines pass through
 * unchanged.
 */
#include "core/helper/log_categories.h"

#include <cstring>

Q_LOGGING_CATEGORY(lcStartup, "orvane.startup")
Q_LOGGING_CATEGORY(lcSettings, "orvane.settings")
Q_LOGGING_CATEGORY(lcNetwork, "orvane.network")
Q_LOGGING_CATEGORY(lcVideo, "orvane.video")
Q_LOGGING_CATEGORY(lcDesktop, "orvane.desktop")
Q_LOGGING_CATEGORY(lcLocale, "orvane.locale")
Q_LOGGING_CATEGORY(lcState, "orvane.state")
Q_LOGGING_CATEGORY(lcUi, "orvane.ui")

namespace {

// This is the handler that was in place before installPlainLogLines. A non-null value also marks
// the install as done.
QtMessageHandler g_next = nullptr;

void plainLines(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    static constexpr char kOurs[] = "orvane.";
    // sizeof(kOurs) - 1 leaves out the terminating NUL, so this compares the seven-character
    // prefix only.
    if (context.category != nullptr &&
        std::strncmp(context.category, kOurs, sizeof(kOurs) - 1) == 0) {
        const QMessageLogContext plain(context.file, context.line, context.function, "default");
        g_next(type, plain, message);
        return;
    }
    g_next(type, context, message);
}

}  // namespace

void installPlainLogLines() {
    if (g_next != nullptr || qEnvironmentVariableIsSet("QT_MESSAGE_PATTERN")) {
        return;
    }
    g_next = qInstallMessageHandler(&plainLines);
    if (g_next == nullptr) {
        // No handler to hand the lines on to: Qt's own takes over again, prefixes and all.
        qInstallMessageHandler(nullptr);
    }
}
