#pragma once

#include <QObject>

// Whether the user is working with the keyboard: their latest press was a key rather than a click
// or a touch. Focus that the program moves by itself (a screen that opens, a list that arrives,
// going back) then gives a keyboard reason, so the control shows its focus ring as after a Tab;
// after a click it shows none.
class KeyboardUse : public QObject {
    Q_OBJECT

public:
    // Starts watching the application's input; later calls do nothing.
    static void install();
    static bool active();
    // The reason to give when the program moves the focus itself.
    static Qt::FocusReason focusReason();
    // Test hook: as before the first key press. The watcher stays with the application object.
    static void resetForTests();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;

    static inline bool s_keyboard = false;
};
