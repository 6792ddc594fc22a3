#pragma once

#include <QLoggingCategory>

// One logging category per area of the program, so that an area can be silenced or widened on
// its own, e.g. QT_LOGGING_RULES="orvane.desktop.info=false;orvane.network.debug=true". Every
// level of each is on unless such a rule says otherwise.
Q_DECLARE_LOGGING_CATEGORY(lcStartup)   // orvane.startup: start-up, first routing, version check
Q_DECLARE_LOGGING_CATEGORY(lcSettings)  // orvane.settings: the settings file and the session token
Q_DECLARE_LOGGING_CATEGORY(lcNetwork)   // orvane.network: connectivity, pictures from the service
Q_DECLARE_LOGGING_CATEGORY(lcVideo)     // orvane.video: the media backend and the player panel
Q_DECLARE_LOGGING_CATEGORY(lcDesktop)   // orvane.desktop: one copy, signals, D-Bus services, window
Q_DECLARE_LOGGING_CATEGORY(lcLocale)    // orvane.locale: translation tables and Qt's translations
Q_DECLARE_LOGGING_CATEGORY(lcState)     // orvane.state: state holders
Q_DECLARE_LOGGING_CATEGORY(lcUi)        // orvane.ui: toasts without a window, screen pictures

// Qt's default format puts "<category>: " in front of a line of any named category. The
// program's own lines keep the plain form people and tools read ("getDeviceInfo null"); Qt's
// lines keep their prefix. A developer who sets QT_MESSAGE_PATTERN sees the real categories.
// Call once, at the top of main().
void installPlainLogLines();
