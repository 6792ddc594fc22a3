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

    // Builds the window content: the application root inside the localisation frame, or a plain
    // error panel when the display locale's texts cannot be loaded.
    static std::unique_ptr<QWidget> makeWindow();
};
