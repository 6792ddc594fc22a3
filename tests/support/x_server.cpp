/*
 * Starts an Xvfb server that picks its own free display and reports which one it took. External
 * tools are then run against that display by setting DISPLAY in their environment. The window
 * lookup and geometry parse those tools' text output. start must succeed first, because m_display
 * stays empty until then.
 */
#include "support/x_server.h"

#include <QDebug>
#include <QRegularExpression>

// "-displayfd 1" has Xvfb choose the display and write its number to standard output. The screen
// argument is width x height x depth, 1280x1024x24 by default.
XServer::XServer(QSize screen)
    : m_process(QStringLiteral("Xvfb"),
                {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                 QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                 QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height())}) {}

QString XServer::start() {
    // Xvfb writes the display it took on a line of its own, after any complaints about displays
    // that are taken (another X server, or another test's).
    static const QRegularExpression number(QStringLiteral("^(\\d+)\\s*$"),
                                           QRegularExpression::MultilineOption);
    if (m_process.start()) {
        // Waits up to ten seconds for a line holding only the number. On success, the display name
        // becomes, for example, ":99".
        const auto match = m_process.waitForMatch(number, 10000);
        if (match.hasMatch()) {
            m_display = QLatin1Char(':') + match.captured(1);
            return m_display;
        }
    }
    qWarning().noquote() << "Xvfb did not start:" << m_process.output();
    return {};
}

// The program inherits the test's whole environment, with only DISPLAY replaced. Surrounding
// whitespace and the trailing newline are trimmed from its output.
QString XServer::run(const QString& program, const QStringList& arguments) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    return AppProcess::run(program, arguments, env).trimmed();
}

QString XServer::xdotool(const QStringList& arguments) const {
    return run(QStringLiteral("xdotool"), arguments);
}

QString XServer::xprop(const QStringList& arguments) const {
    return run(QStringLiteral("xprop"), arguments);
}

// "--sync" makes xdotool wait until a visible window with exactly that title exists. When several
// match, only the first listed id is kept.
QString XServer::findWindow() const {
    return xdotool({QStringLiteral("search"), QStringLiteral("--sync"),
                    QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    QStringLiteral("^Orvane$")})
        .section(QLatin1Char('\n'), 0, 0);
}

// For example, "Position: -5,20" and "Geometry: 800x600" give QRect(-5, 20, 800, 600). If either
// line is absent, the result is an empty rect.
QRect XServer::windowGeometry(const QString& window) const {
    const QString text = xdotool({QStringLiteral("getwindowgeometry"), window});
    static const QRegularExpression position(QStringLiteral("Position: (-?\\d+),(-?\\d+)"));
    static const QRegularExpression geometry(QStringLiteral("Geometry: (\\d+)x(\\d+)"));
    const auto at = position.match(text);
    const auto size = geometry.match(text);
    if (!at.hasMatch() || !size.hasMatch()) {
        return {};
    }
    return QRect(at.captured(1).toInt(), at.captured(2).toInt(), size.captured(1).toInt(),
                 size.captured(2).toInt());
}

void XServer::startOrvane(AppProcess& app) const {
    app.setEnv(QStringLiteral("DISPLAY"), m_display);
    // Forces the X11 platform plugin, so the program does not pick another platform from the
    // inherited environment.
    app.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    app.start();
}
