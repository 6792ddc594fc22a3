#pragma once

#include <QString>

// Asset paths stay as the screens write them ("assets/icons/user.svg"); this maps them to the
// compiled-in resources.
class AppAssets {
public:
    AppAssets() = delete;

    static QString resource(const QString& assetPath) { return QStringLiteral(":/") + assetPath; }
};
