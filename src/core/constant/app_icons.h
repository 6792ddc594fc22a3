/*
 * Holds the icon paths as shared string constants in a class that cannot be instantiated; inline
 * statics give one object per path across translation units.
 */
#pragma once

#include <QString>

// Paths of the SVG icons, as the screens write them (AppAssets::resource maps them).
class AppIcons {
public:
    AppIcons() = delete;

    static inline const QString eyeClosed = QStringLiteral("assets/icons/eye_closed.svg");
    static inline const QString eyeOpen = QStringLiteral("assets/icons/eye_open.svg");
    static inline const QString lock = QStringLiteral("assets/icons/lock.svg");
    static inline const QString user = QStringLiteral("assets/icons/user.svg");
    // The path must match the asset's file name exactly as written.
    static inline const QString noInternet = QStringLiteral("assets/icons/noInternet.svg");
    static inline const QString signOut = QStringLiteral("assets/icons/sign_out.svg");
    static inline const QString download = QStringLiteral("assets/icons/download.svg");
};
