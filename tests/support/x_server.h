#pragma once

#include "support/app_process.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// An X server of the test's own (Xvfb, no window manager), and the tools a user's desktop would
// use on it: xdotool to find, move and type into windows, xprop to read their properties.
class XServer {
public:
    explicit XServer(QSize screen = QSize(1280, 1024));

    // The display's name (":N"), or nothing when the server did not start.
    QString start();
    QString display() const { return m_display; }

    QString xdotool(const QStringList& arguments) const;
    QString xprop(const QStringList& arguments) const;
    // The visible Orvane window's id once it is shown, or nothing.
    QString findWindow() const;
    // Where a window is and how large, as the X server sees it.
    QRect windowGeometry(const QString& window) const;

    // Starts the real executable on this display.
    void startOrvane(AppProcess& app) const;

private:
    QString run(const QString& program, const QStringList& arguments) const;

    AppProcess m_process;
    QString m_display;
};
