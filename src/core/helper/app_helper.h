#pragma once

#include <QMap>
#include <QString>

// Small helpers that start-up, sign-in and the profile screens share.
class AppHelper {
public:
    AppHelper() = delete;

    using DeviceInfo = QMap<QString, QString>;

    // Facts about the device; the desktop gathers none, so the map is empty.
    static DeviceInfo getDeviceInfo();

    // Takes the input focus away from the control that holds it, if any.
    static void closeKeyboard();

    // Up to two initials in upper case: the first two characters (UTF-16 code units) of a single
    // word, else the first characters of the first and the last word; empty for a blank name.
    static QString getInitialsFromName(const QString& name);

    // `text` with a zero-width non-joiner between its letters, for drawing initials: each letter
    // keeps its own isolated form, so Arabic initials never join into a word or a ligature
    // ("ل" and "أ" would otherwise read as the word "لأ").
    static QString separateLetters(const QString& text);
};
