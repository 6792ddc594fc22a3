#pragma once

#include <QString>

// Paths of the SVG drawings.
class AppSvg {
public:
    AppSvg() = delete;

    static inline const QString empty = QStringLiteral("assets/svg/empty.svg");
    static inline const QString error = QStringLiteral("assets/svg/error.svg");
};
