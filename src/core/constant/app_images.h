#pragma once

#include <QString>

// Paths of the raster pictures.
class AppImages {
public:
    AppImages() = delete;

    static inline const QString logo = QStringLiteral("assets/images/logo.png");
};
