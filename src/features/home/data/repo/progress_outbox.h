#pragma once

#include "core/helper/connection_kind.h"

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class ConnectivityMonitor;

// Progress reports that failed for a network reason, kept on disk for the signed-in student
// (`waiting-progress.json` in their UserDataFolder, mode 0600, written whole) and sent again by
// themselves: when the connectivity monitor says the machine is online, and whenever the service
// answers a request. Each waiting report goes once per pass, oldest first; it leaves the file
// when the service has answered it (2xx) or refused it (4xx), and stays, with every report
// after it, when the service still cannot be reached. The service records progress without
// counting repeats, so a report whose answer was lost is simply sent again.
class ProgressOutbox : public QObject {
    Q_OBJECT

public:
    ~ProgressOutbox() override;

    // Start-up step: from now on, the machine coming online and every answer of the service send
    // what is waiting.
    static void start();
    static bool listening() { return s_listener != nullptr; }

    // Keeps a report of `lessonId` for the signed-in student, after those already waiting (a
    // lesson already waiting keeps its place). False when nobody is signed in, the identifier is
    // not a decimal number, or the file cannot be written.
    static bool keep(const QString& lessonId);
    // The signed-in student's waiting reports, oldest first.
    static QStringList waiting();
    // Sends each waiting report once, in order, and gives how many still wait afterwards. A pass
    // already under way is waited for first, so no report goes twice at once.
    static QCoro::Task<int> sendWaiting();
    // Removes the signed-in student's waiting reports.
    static bool forget();
    // The signed-in student's file; empty when nobody is signed in.
    static QString filePath();

    static void resetForTests();

private:
    ProgressOutbox();
    void connectivityChanged(const ConnectionKinds& kinds);
    // Starts a pass unless one is under way.
    static void sendSoon();
    static QCoro::Task<> sendSoonTask();

    static QStringList read(const QString& path);
    static bool write(const QString& path, const QStringList& lessonIds);
    static bool isLessonId(const QString& text);

    std::unique_ptr<ConnectivityMonitor> m_monitor;

    static inline std::unique_ptr<ProgressOutbox> s_listener;
    static inline bool s_sending = false;
};
