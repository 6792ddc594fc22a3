#pragma once

#include <QObject>
#include <QString>
#include <memory>

// Keeps the display from dimming, blanking or locking while it is active, through the desktop's
// standard services on the session bus: the desktop portal's Inhibit (idle) where the portal
// answers, otherwise the freedesktop ScreenSaver. Where neither answers, nothing is kept awake
// and the developer log says so once.
//
// The desktop is asked asynchronously and at most once at a time; a request still under way
// when the inhibitor is deactivated or destroyed is given back as soon as it is granted.
class DisplayInhibitor : public QObject {
    Q_OBJECT

public:
    // `reason` is what the desktop shows as the cause (for instance in a log-out dialog).
    explicit DisplayInhibitor(QString reason, QObject* parent = nullptr);
    // Lets the display sleep again.
    ~DisplayInhibitor() override;

    // Asks for the display to stay awake (true) or lets it sleep (false). Repeating the current
    // value changes nothing.
    void setActive(bool active);
    bool isActive() const;
    // Whether a desktop service holds the display awake for this inhibitor now.
    bool isHeld() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};
