#pragma once

#include <QString>

// What signing out leaves behind on a shared computer: nothing of the student. The one place that
// removes what the program keeps for the signed-in student outside the settings store: their
// waiting progress reports and, with them, everything else in their UserDataFolder (downloads and
// kept positions live there too). Call it before the settings are cleared: the settings name the
// student.
class SignOutCleanup {
public:
    SignOutCleanup() = delete;

    // Removes the signed-in student's local data; true when nothing of it is left.
    static bool removeLocalData();
};
