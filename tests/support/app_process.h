#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// A program started as a user would start it (the real Orvane executable, Xvfb, xdotool), with
// what it writes to its terminal collected. A process still running when this goes is killed.
class AppProcess {
public:
    explicit AppProcess(QString program = QStringLiteral(ORVANE_EXECUTABLE),
                        QStringList arguments = {});
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    // Sets a variable for the process (before start()); an empty value removes it.
    void setEnv(const QString& name, const QString& value);
    bool start();
    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }

    // Waits until `text` appears in its output; false when it exits or the time runs out first.
    bool waitForOutput(const QString& text, int timeoutMs = 30000);
    // Waits until `pattern` matches its output; no match when it exits or the time runs out first.
    QRegularExpressionMatch waitForMatch(const QRegularExpression& pattern, int timeoutMs = 30000);
    // Waits for it to end; false when the time runs out first.
    bool waitForExit(int timeoutMs = 30000);
    int exitCode() const { return m_process.exitCode(); }
    bool crashed() const { return m_process.exitStatus() == QProcess::CrashExit; }
    QString output();

    // Runs a short command to its end and gives its standard output ("" on failure).
    static QString run(const QString& program, const QStringList& arguments,
                       const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

private:
    void collect();

    QProcess m_process;
    QProcessEnvironment m_env;
    QString m_output;
};
