#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class LearningService;
class QSocketNotifier;

// Faults for the running demo service, given one command a line on a file descriptor (the demo
// reads its standard input), each answered with one line on standard output:
//
//   stall <route>                      take its requests and never answer
//   stall-body <route>                 send the headers, then no body
//   throttle <route> <bytes-per-second> send the body slowly
//   cut <route> <bytes>                close the connection after that many body bytes
//   refuse <seconds>                   close every connection and refuse new ones for a while
//   normal [<route>]                   answer normally again (every route, or that one)
//
// Routes are named as the service names them: "subjects/user", "materials/lesson/video",
// "storage" (the files under /storage/). Faults on one route add up: "throttle storage 30000"
// then "cut storage 150000" sends 150 kB at 30 kB/s and closes.
class ServiceControl : public QObject {
    Q_OBJECT

public:
    ServiceControl(LearningService& service, int fd, QObject* parent = nullptr);

    // Carries out one command line; gives what was done, or why nothing was.
    static QString apply(LearningService& service, const QString& line);

private:
    void readAvailable();

    LearningService& m_service;
    int m_fd;
    QSocketNotifier* m_notifier;
    QByteArray m_pending;
};
