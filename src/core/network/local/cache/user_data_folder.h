#pragma once

#include <QString>

// The folder in the app's data location that holds what the program keeps for one signed-in
// student on this computer (progress reports waiting to be sent; later downloads and positions).
// Its name is a digest of the account's identity, so nothing the service sends can steer the path.
class UserDataFolder {
public:
    UserDataFolder() = delete;

    // The signed-in student's folder (from the stored `id`, else `username`); empty when the
    // settings name no student. The folder may not exist yet.
    static QString current();
    static QString forIdentity(const QString& identity);
};
