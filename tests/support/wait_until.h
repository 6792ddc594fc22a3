#pragma once

#include <QElapsedTimer>
#include <QTest>

namespace test_support {

// Waits until the condition holds, running the event loop in short full slices. QTest::qWaitFor
// runs one pass of the loop and then sleeps; while a video plays in the slow sanitizer build that
// lets the player's own events pile up, so what the widgets report lags the media by seconds.
template <typename Condition>
bool waitUntil(Condition condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() >= timeoutMs) {
            return condition();
        }
        QTest::qWait(10);
    }
    return true;
}

}  // namespace test_support
