/*
 * Wraps one QProcess whose standard error is merged into its standard output, so everything the
 * child prints lands in one buffer, m_output. Variables gathered by setEnv() take effect only when
 * start() applies them. The buffer is filled by collect() whenever output(), waitForMatch() or
 * waitForExit() run, and both wait loops poll in 100 ms slices while also running this process's
 * own events. The static run() stands apart as a blocking one-shot command.
 */
#include "support/app_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>

AppProcess::AppProcess(QString program, QStringList arguments)
    : m_env(QProcessEnvironment::systemEnvironment()) {
    m_process.setProgram(std::move(program));
    m_process.setArguments(std::move(arguments));
    // Merging keeps Qt warnings written to stderr in the same text that output() gives and the
    // wait methods search.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

AppProcess::~AppProcess() {
    // A child still alive is killed and given up to 5 s to end, so the QProcess is not destroyed
    // with its process still running.
    if (running()) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void AppProcess::setEnv(const QString& name, const QString& value) {
    if (value.isEmpty()) {
        m_env.remove(name);
    } else {
        m_env.insert(name, value);
    }
}

bool AppProcess::start() {
    m_process.setProcessEnvironment(m_env);
    m_process.start();
    return m_process.waitForStarted(10000);
}

void AppProcess::collect() {
    // readAll() drains only what arrived since the last call, so text is appended and the buffer
    // always holds everything printed so far.
    m_output += QString::fromLocal8Bit(m_process.readAll());
}

QString AppProcess::output() {
    collect();
    return m_output;
}

bool AppProcess::waitForOutput(const QString& text, int timeoutMs) {
    return waitForMatch(QRegularExpression(QRegularExpression::escape(text)), timeoutMs).hasMatch();
}

QRegularExpressionMatch AppProcess::waitForMatch(const QRegularExpression& pattern, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        auto match = pattern.match(output());
        // Testing before waiting returns at once for text already printed; once the child has
        // exited, the last match, possibly empty, is returned.
        if (match.hasMatch() || !running() || deadline.hasExpired()) {
            return match;
        }
        m_process.waitForReadyRead(100);
        // Lets objects living in this test process, such as a fake service the child talks to,
        // keep answering while we wait.
        QCoreApplication::processEvents();
    }
}

bool AppProcess::waitForExit(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (running() && !deadline.hasExpired()) {
        m_process.waitForFinished(100);
        collect();
        QCoreApplication::processEvents();
    }
    // Picks up bytes written just before the exit that the loop's last pass missed.
    collect();
    return !running();
}

QString AppProcess::run(const QString& program, const QStringList& arguments,
                        const QProcessEnvironment& env) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    // A timeout and a nonzero exit both give an empty string.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}
