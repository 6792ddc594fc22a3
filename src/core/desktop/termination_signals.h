#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM (the desktop session ending), SIGHUP (the terminal going away) and SIGINT (Ctrl+C)
// into QCoreApplication::quit(), so that the normal way out runs: the window's place is saved,
// pending settings are written, the player is released. The handler only writes the signal's
// number into a socket pair; the event loop reads it. A second signal of the same kind, while the
// first is being handled, ends the program at once as it would by default.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    // Installs the handlers for the life of `parent` (the application object).
    explicit TerminationSignals(QObject* parent);
    ~TerminationSignals() override;

    // The last signal handled, or 0.
    int received() const { return m_received; }

private:
    static void handle(int signal);
    void onReadable();

    QSocketNotifier* m_notifier = nullptr;
    int m_received = 0;
};
