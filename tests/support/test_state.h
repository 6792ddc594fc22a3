#pragma once

#include <QString>
#include <QUrl>

// Puts the program's static services back to their unstarted state between tests.
class TestState {
public:
    TestState() = delete;

    // Sets the application name the settings path is derived from; call once per test program.
    static void prepareApplication();
    // Forgets every static service (all that registered with StaticState) and deletes the settings
    // file, the session file kept without a keychain, the documents folder, and what was kept
    // for students in the data folder.
    static void reset();
    static QString settingsFile();
    // Writes raw text as the settings file.
    static void writeSettingsFile(const QByteArray& text);
    static QByteArray readSettingsFile();
    // Starts what a screen needs short of the HTTP client (settings, texts, locales), as start-up
    // does, from a fresh settings file holding `settings` (a JSON object text; empty for none).
    static void startLocal(const QByteArray& settings = {});
    // Starts the services a request needs, as start-up does, from a fresh settings file holding
    // `settings` (a JSON object text; empty for none), with DioHelper pointed at `baseUrl`.
    static void startClient(const QUrl& baseUrl, const QByteArray& settings = {});
    // JSON text written with single quotes in place of double quotes.
    static QByteArray json(const char* singleQuoted);
};
