/*
 * Turns lines read from a file descriptor into changes to the running service's scripted faults,
 * answering each line with one line on standard output. The notifier calls readAvailable()
 * whenever the descriptor is readable. That method buffers bytes until a newline, then hands each
 * non-blank line to apply(), which parses the words and calls the service's scripting methods.
 * apply() is static, so commands can also be given without a descriptor.
 */
#include "service_control.h"

#include "learning_service.h"

#include <unistd.h>
#include <QSocketNotifier>
#include <QStringList>
#include <cstdio>

ServiceControl::ServiceControl(LearningService& service, int fd, QObject* parent)
    : QObject(parent),
      m_service(service),
      m_fd(fd),
      m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this)) {
    connect(m_notifier, &QSocketNotifier::activated, this, &ServiceControl::readAvailable);
}

void ServiceControl::readAvailable() {
    char buffer[4096];
    const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
    // End of input and read errors both disable the notifier for good, since a closed descriptor
    // would otherwise keep reporting readable.
    if (count <= 0) {
        // The writer went away (or there never was one): nothing more will come.
        m_notifier->setEnabled(false);
        return;
    }
    // A read may end mid-line; the tail waits in m_pending, so "cut sto" then "rage 5\n" make one
    // command.
    m_pending.append(buffer, count);
    qsizetype end = 0;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pending.left(end)).trimmed();
        m_pending.remove(0, end + 1);
        // Each non-blank line gets exactly one answer, flushed at once so a reader on a pipe sees
        // it immediately.
        if (!line.isEmpty()) {
            std::printf("%s\n", qPrintable(apply(m_service, line)));
            std::fflush(stdout);
        }
    }
}

QString ServiceControl::apply(LearningService& service, const QString& line) {
    // Runs of spaces collapse; missing words read as empty, and a missing or non-numeric third
    // word leaves numberOk false.
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString command = words.value(0);
    const QString route = words.value(1);
    bool numberOk = false;
    const qint64 number = words.value(2).toLongLong(&numberOk);
    if (command == QLatin1String("length") && words.size() == 3) {
        if (!numberOk || number < 0 || !service.resizeFile(route, number)) {
            return QStringLiteral(
                "length: give a file's path under /storage/ and a length, e.g. "
                "\"length /storage/videos/lesson.webm 100000\"");
        }
        return QStringLiteral("length %1: a new version of %2 bytes").arg(route).arg(number);
    }
    // The route is checked before the command is recognised, so "foo bar" answers about the
    // unknown route "bar". refuse is exempt because its second word is the seconds.
    const bool takesRoute = command != QLatin1String("refuse") && !route.isEmpty();
    if (takesRoute && !LearningService::routeNames().contains(route)) {
        return QStringLiteral("%1: no route \"%2\" (routes: %3)")
            .arg(command, route, LearningService::routeNames().join(QStringLiteral(", ")));
    }
    // stall, stall-body, throttle and cut change a copy of the route's current script, so its
    // other faults are kept.
    ScriptedReply script = service.scriptFor(route);

    if (command == QLatin1String("normal") && words.size() <= 2) {
        // With no route, the resized files are restored as well as every script cleared.
        if (route.isEmpty()) {
            service.clearScripts();
            service.restoreFiles();
            return QStringLiteral("normal: every route answers normally, every file as it is");
        }
        service.unscript(route);
        return QStringLiteral("normal %1: answers normally").arg(route);
    }
    if (command == QLatin1String("refuse") && words.size() == 2) {
        // The seconds come from the second word.
        const qint64 seconds = route.toLongLong(&numberOk);
        if (!numberOk || seconds <= 0) {
            return QStringLiteral("refuse: give the seconds, e.g. \"refuse 3\"");
        }
        service.refuseConnections(std::chrono::seconds(seconds));
        return QStringLiteral("refuse: connections closed and refused for %1 s").arg(seconds);
    }
    if ((command == QLatin1String("stall") || command == QLatin1String("stall-body")) &&
        words.size() == 2) {
        if (command == QLatin1String("stall")) {
            script.neverAnswer = true;
        } else {
            script.stallAfterHeaders = true;
        }
        service.script(route, script);
        return command == QLatin1String("stall")
                   ? QStringLiteral("stall %1: requests are taken and never answered").arg(route)
                   : QStringLiteral("stall-body %1: headers are sent, then no body").arg(route);
    }
    if (command == QLatin1String("status") && words.size() == 3) {
        if (!numberOk || number < 100 || number > 599) {
            return QStringLiteral("status: give a route and a status, e.g. \"status storage 404\"");
        }
        // A fresh reply: "throttle storage 30000" followed by "status storage 503" leaves only the
        // 503, with no shaping on the wire.
        ScriptedReply answer;
        answer.status = int(number);
        answer.body = "{\"message\":\"scripted\"}";
        service.script(route, answer);
        return QStringLiteral("status %1: answers %2").arg(route).arg(number);
    }
    if ((command == QLatin1String("throttle") || command == QLatin1String("cut")) &&
        words.size() == 3) {
        if (!numberOk || number <= 0) {
            return QStringLiteral("%1: give a route and a number of bytes above 0").arg(command);
        }
        if (command == QLatin1String("throttle")) {
            script.bytesPerSecond = number;
        } else {
            script.closeAfterBodyBytes = number;
        }
        service.script(route, script);
        return command == QLatin1String("throttle")
                   ? QStringLiteral("throttle %1: bodies at %2 bytes a second")
                         .arg(route)
                         .arg(number)
                   : QStringLiteral("cut %1: closed after %2 body bytes").arg(route).arg(number);
    }
    return QStringLiteral(
               "not understood: \"%1\" (stall <route>, stall-body <route>, throttle <route> "
               "<bytes-per-second>, cut <route> <bytes>, status <route> <code>, length <path> "
               "<bytes>, "
               "refuse <seconds>, normal [<route>])")
        .arg(line);
}
