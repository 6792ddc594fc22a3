/*
 * Tracks whether the latest input was a key press. One application-wide event filter sets a static
 * flag on each key press and clears it on each mouse press or touch; the other methods only read
 * or reset that flag.
 */
#include "core/helper/keyboard_use.h"

#include "core/helper/static_state.h"

#include <QCoreApplication>
#include <QEvent>

void KeyboardUse::install() {
    static KeyboardUse* watcher = nullptr;
    // If the application object does not exist yet, the call does nothing, so a later call can
    // still install the watcher.
    if (watcher == nullptr && QCoreApplication::instance() != nullptr) {
        // Owned by the application object and gone with it.
        watcher = new KeyboardUse(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watcher);
    }
}

bool KeyboardUse::active() {
    return s_keyboard;
}

Qt::FocusReason KeyboardUse::focusReason() {
    return s_keyboard ? Qt::ShortcutFocusReason : Qt::OtherFocusReason;
}

void KeyboardUse::resetForTests() {
    s_keyboard = false;
}

[[maybe_unused]] const bool kKeyboardUseResetRegistered =
    StaticState::add("KeyboardUse", &KeyboardUse::resetForTests);

bool KeyboardUse::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            s_keyboard = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
            s_keyboard = false;
            break;
        default:
            break;
    }
    // The filter only observes. Handing the event on unchanged lets every event reach its target.
    return QObject::eventFilter(watched, event);
}
