#pragma once

#include "core/style/app_insets.h"

#include <QSizeF>
#include <optional>

// Scales lengths written against the 375 x 768 design frame to the application window. The
// window's logical size is taken once, at the first scaling, and kept for the whole run, so every
// stored length stays consistent after a resize.
class AppSize {
public:
    AppSize() = delete;

    static constexpr double kDesignWidth = 375;
    static constexpr double kDesignHeight = 768;

    static double getWidth(double x);
    static double getHeight(double x);
    // The smaller of the two scalings, truncated to a whole number (the width on a tie).
    static double getSize(double x);

    // Rounded to whole logical pixels, for Qt calls that take int.
    static int width(double x);
    static int height(double x);
    static int size(double x);

    struct PaddingArgs {
        std::optional<double> all = std::nullopt;
        std::optional<double> horizontal = std::nullopt;
        std::optional<double> vertical = std::nullopt;
        std::optional<double> top = std::nullopt;
        std::optional<double> bottom = std::nullopt;
    };
    // vertical overrides all, top and bottom; all overrides top and bottom; horizontal overrides
    // all for the two sides.
    static AppInsets padding(const PaddingArgs& args);
    // Four zeros.
    static AppInsets padding();
    static AppInsets margin();

    // The size the application window is about to have. Only the first call before any scaling
    // counts; later ones are ignored, like a resize.
    static void captureWindowSize(const QSizeF& logicalSize);

    // Test hooks: force the window size, and forget it.
    static void setWindowSizeForTests(const QSizeF& logicalSize);
    static void resetForTests();

private:
    static QSizeF windowSize();

    static inline std::optional<QSizeF> s_size;
};
