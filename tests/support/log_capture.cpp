/*
 * Collects log text through a Qt message handler installed for the capture's lifetime. All
 * captures share g_lines. The static handler cannot reach an instance, so it reaches the replaced
 * handler through g_previous and passes each message on.
 */
#include "support/log_capture.h"

namespace {
QStringList g_lines;
QtMessageHandler g_previous = nullptr;
}  // namespace

LogCapture::LogCapture() {
    g_lines.clear();
    // qInstallMessageHandler returns the handler it replaces, and the destructor puts that one
    // back.
    m_previous = qInstallMessageHandler(&LogCapture::handler);
    g_previous = m_previous;
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(m_previous);
    g_previous = nullptr;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    g_lines << message;
    if (g_previous != nullptr) {
        g_previous(type, context, message);
    }
}

QStringList LogCapture::lines() const {
    return g_lines;
}

bool LogCapture::mentions(const QString& text) const {
    for (const QString& line : g_lines) {
        if (line.contains(text)) {
            return true;
        }
    }
    return false;
}

void LogCapture::clear() {
    g_lines.clear();
}
