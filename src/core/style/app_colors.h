#pragma once

#include <QColor>

// The named colours of both looks. Each read asks the settings store for `theme`, so a change of
// the stored value shows at the next read; nothing is cached.
class AppColors {
public:
    AppColors() = delete;

    // True exactly when the stored `theme` is the text "dark".
    static bool isDark();

    static QColor primary();
    static QColor buttonPrimary();
    static QColor buttonLabel();
    static QColor inputPlaceholder();
    static QColor typographyHeading();
    static QColor typographySubtitle();
    static QColor iconPrimary();

    // Fixed colours of the kit, the same in both looks.
    static QColor white() { return QColor::fromRgba(0xFFFFFFFF); }
    static QColor error() { return QColor::fromRgba(0xFFF44336); }
    static QColor success() { return QColor::fromRgba(0xFF2E7D32); }
    static QColor appBarForeground() { return QColor::fromRgba(0xFF100B0B); }
    static QColor fieldLabel() { return QColor::fromRgba(0xFF292D32); }
    static QColor fieldText() { return QColor::fromRgba(0xFF1E1E1E); }
    static QColor fieldHint() { return QColor::fromRgba(0xFF81818F); }
    static QColor fieldFill() { return QColor::fromRgba(0xB8F6F6F6); }
    static QColor fieldIcon() { return QColor::fromRgba(0xFF8F8F8F); }
    static QColor dialogText() { return QColor::fromRgba(0xFF30303D); }
    static QColor skeletonBase() { return QColor::fromRgba(0xFFEBEBEB); }
    static QColor skeletonHighlight() { return QColor::fromRgba(0xFFF5F5F5); }
    static QColor descriptionGrey() { return QColor::fromRgba(0xFF9E9E9E); }
    // The dimmed area around a dialog (black at 54 %).
    static QColor barrier() { return QColor::fromRgba(0x8A000000); }

private:
    static QColor pick(QRgb light, QRgb dark);
};
