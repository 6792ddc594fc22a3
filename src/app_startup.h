#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>
#include <memory>

// The start-up sequence: readies every shared service in a fixed order, each step waiting for the
// one before, and gives back the window to show. A failed step throws; nothing after it runs.
class AppStartup {
public:
    AppStartup() = delete;

    static QCoro::Task<std::unique_ptr<QWidget>> run();

    // A stored token with none of the signed-in user's fields in the settings store is left over
    // from a settings folder that was removed or from another install: the keychain outlives
    // both. It is removed, so that routing goes on as if none were stored (the home screen would
    // greet nobody and the onboarding would be skipped).
    static QCoro::Task<> forgetStaleToken();

    // Builds the window content: the application root inside the localisation frame, or a plain
    // error panel when the display locale's texts cannot be loaded.
    static std::unique_ptr<QWidget> makeWindow();

    // At exit, while the application object still exists: ends the network clients, whose
    // encrypted connections need it to close cleanly (gone, Qt's TLS backend warns on each).
    static void closeNetwork();
};
